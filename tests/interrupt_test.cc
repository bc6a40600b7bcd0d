// The user interrupt on the real program: SIGINT while the program waits in
// the open of its control file (a FIFO that nobody writes yet). The open is
// restarted, not failed; the run goes on to its next console line, then
// ends with "^C" and exit code 255 before any screen file is written.
// Where the program waits is read from /proc/PID/syscall; where that cannot
// be read, the test is skipped and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "program_runner.h"

namespace talvero {
namespace {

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
int OpenWriterEnd(const std::string& fifo, RunningProcess& program) {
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

  RunningProcess program = p.Launch();
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.WaitForErr("Reading " + p.dir() + "TALVERO.CTL\r\n"));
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
    ProcessResult early = program.Finish();
    FAIL() << "cannot open the FIFO for writing (" << std::strerror(err) << "); exit "
           << early.ExitCode << ", console:\n"
           << early.Err << early.Out;
  }
  const std::string line = "BBS The Interrupted Board\r\n";
  EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  close(fd);

  ProcessResult r = program.Finish();
  EXPECT_EQ(r.ExitCode, 255) << r.Out;
  EXPECT_EQ(r.Out, "");
  std::vector<std::string> lines = r.lines();
  ASSERT_GE(lines.size(), 3u) << r.Err;
  // The BBS line writes nothing; the next console line says where the
  // screens would go, as no TEXTPATH line came.
  EXPECT_EQ(lines[lines.size() - 3], "Reading " + p.dir() + "TALVERO.CTL");
  EXPECT_EQ(lines[lines.size() - 2].rfind("\xE2\x96\xA0 WARNING no TEXTPATH line: ", 0), 0u)
      << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "^C");
  EXPECT_EQ(r.Err.substr(r.Err.size() - 4), "^C\r\n");
  for (const char* screen : {"TODAYS.BAK", "TODAYS.ASC", "YSTERDAY.ASC", "WELCOME1.ASC"}) {
    EXPECT_FALSE(p.Has(screen)) << screen;
  }
}

}  // namespace
}  // namespace talvero
