// The user interrupt on the real program: SIGINT while the program waits in
// the open of its control file (a FIFO that nobody writes yet). The open is
// restarted, not failed; the run goes on to its next console line, then
// ends with "^C" and exit code 255 before any screen file is written.
// Where the program waits is read from /proc/PID/syscall; where that cannot
// be read, the test is skipped and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "program_runner.h"

namespace talvero {
namespace {

// A started program whose standard output and standard error are read by
// the test. Guards against a program that never ends: after the limit it is
// killed, and the test fails instead of hanging.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramDir& p) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(p.dir().c_str()) != 0) _exit(127);
      int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, 0);
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
      close(out_pipe[0]);
      close(err_pipe[0]);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      std::string binary = p.Path("talvero");
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
  }
  ~RunningProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }

  // Reads the console until it holds `text`; false when the program closed
  // it first or the limit passed.
  bool WaitForConsole(const std::string& text) {
    while (result_.err.find(text) == std::string::npos) {
      if (!Pump(true)) return false;
    }
    return true;
  }

  // Reads both streams to their end and waits for the exit.
  ProgramResult Finish() {
    while (out_fd_ >= 0 || err_fd_ >= 0) {
      if (!Pump(false)) break;
    }
    if (out_fd_ >= 0 || err_fd_ >= 0) kill(pid_, SIGKILL);  // it hung
    if (!reaped_) {
      int status = 0;
      waitpid(pid_, &status, 0);
      reaped_ = true;
      if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
    }
    return result_;
  }

  bool Exited() {
    if (reaped_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
      return true;
    }
    return false;
  }

 private:
  static constexpr int kLimitMs = 30000;

  // One poll over the open streams; false at the limit, or (err_only) when
  // standard error has ended.
  bool Pump(bool err_only) {
    struct pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (poll(fds, 2, kLimitMs) <= 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        (i == 0 ? out_fd_ : err_fd_) = -1;
      } else {
        (i == 0 ? result_.out : result_.err).append(buf, static_cast<size_t>(n));
      }
    }
    return !(err_only && err_fd_ < 0);
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int out_fd_ = -1;
  int err_fd_ = -1;
  ProgramResult result_;
};

// Whether the process is blocked in an open: the first field of
// /proc/PID/syscall is the number of the system call it waits in. Gives
// false with why set when that cannot be read.
bool BlockedInOpen(pid_t pid, std::string* why) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(in >> first)) {
    *why = "/proc/PID/syscall cannot be read";
    return false;
  }
  why->clear();
  if (first == std::to_string(SYS_openat)) return true;
#ifdef SYS_open
  if (first == std::to_string(SYS_open)) return true;
#endif
  return false;
}

// Opens the FIFO for writing once the program has opened it for reading.
int OpenWriterEnd(const std::string& fifo, RunningProgram& program) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
    if (errno != ENXIO || program.Exited()) return -1;  // ENXIO: no reader yet
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

TEST(InterruptTest, InterruptInTheControlFileOpenEndsAfterTheNextConsoleLine) {
  ProgramDir p;
  ASSERT_EQ(mkfifo(p.Path("TALVERO.CTL").c_str(), 0600), 0);

  RunningProgram program(p);
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.WaitForConsole("Reading " + p.dir() + "TALVERO.CTL\r\n"));
  // Wait until the program sits in the open of the FIFO, past its check for
  // an interrupt after the "Reading" line.
  std::string why;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!BlockedInOpen(program.pid(), &why)) {
    if (!why.empty()) GTEST_SKIP() << "cannot tell where the program waits: " << why;
    ASSERT_FALSE(program.Exited()) << "the program ended before it opened its control file";
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the program never waited in an open";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(kill(program.pid(), SIGINT), 0);

  int fd = OpenWriterEnd(p.Path("TALVERO.CTL"), program);
  if (fd < 0) {
    int err = errno;
    ProgramResult early = program.Finish();
    FAIL() << "cannot open the FIFO for writing (" << std::strerror(err) << "); exit "
           << early.exit_code << ", console:\n"
           << early.err << early.out;
  }
  const std::string line = "BBS The Interrupted Board\r\n";
  EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  close(fd);

  ProgramResult r = program.Finish();
  EXPECT_EQ(r.exit_code, 255) << r.out;
  EXPECT_EQ(r.out, "");
  std::vector<std::string> lines = r.lines();
  ASSERT_GE(lines.size(), 3u) << r.err;
  // The BBS line writes nothing; the next console line is the ordering's.
  EXPECT_EQ(lines[lines.size() - 3], "Reading " + p.dir() + "TALVERO.CTL");
  EXPECT_EQ(lines[lines.size() - 2], "Sorting (0 calls)");
  EXPECT_EQ(lines.back(), "^C");
  EXPECT_EQ(r.err.substr(r.err.size() - 4), "^C\r\n");
  for (const char* screen : {"TODAYS.BAK", "TODAYS.ASC", "YSTERDAY.ASC", "WELCOME1.ASC"}) {
    EXPECT_FALSE(p.Has(screen)) << screen;
  }
}

}  // namespace
}  // namespace talvero
