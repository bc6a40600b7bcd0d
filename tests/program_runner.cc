#include "program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talvero {

namespace fs = std::filesystem;

std::vector<std::string> ProgramResult::lines() const {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(err.substr(start));
      break;
    }
    out.push_back(err.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

ProgramDir::ProgramDir() {
  char templ[] = "/tmp/tvpXXXXXX";
  if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = std::string(templ) + "/";
  fs::copy_file(TALVERO_BINARY, dir_ + "talvero");
  fs::permissions(dir_ + "talvero", fs::perms::owner_all);
}

ProgramDir::~ProgramDir() {
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(dir_, ec)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir_, ec);
}

void ProgramDir::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ProgramDir::Get(const std::string& name) const {
  std::ifstream in(dir_ + name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ProgramDir::Has(const std::string& name) const {
  struct stat st;
  return lstat((dir_ + name).c_str(), &st) == 0;
}

void ProgramDir::MakeDir(const std::string& name) const { fs::create_directories(dir_ + name); }

void ProgramDir::MarkOld(const std::string& name) const {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 946728000;  // 2000-01-01 12:00 UTC
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, (dir_ + name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("cannot date " + name);
  }
}

void ProgramDir::WriteControl(const std::vector<std::string>& lines) const {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  Put("TALVERO.CTL", text);
}

ProgramResult ProgramDir::Run(int day, const std::vector<std::string>& args) const {
  std::string binary = dir_ + "talvero";
  std::vector<std::string> argv;
  if (day != 0) {
    char when[32];
    std::snprintf(when, sizeof when, "2026-12-%02d 12:00:00", day);
    argv = {"faketime", when, binary};
  } else {
    argv = {binary};
  }
  for (const auto& a : args) argv.push_back(a);
  return RunCommand(argv, dir_);
}

ProgramResult RunCommand(const std::vector<std::string>& argv_s, const std::string& cwd,
                         const std::vector<std::string>& env) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // A sanitized binary under faketime's preloaded library must not insist
    // on being first in the link order.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    for (const auto& e : env) {
      size_t eq = e.find('=');
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<std::string> copy = argv_s;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProgramResult r;
  // Drain both pipes together so neither can fill up and stall the child.
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  // A run that hangs (it should never) is ended after a generous time, so
  // that the test fails instead of waiting for ever.
  constexpr int kRunTimeLimitMs = 30000;
  while (open_count > 0) {
    int ready = poll(fds, 2, kRunTimeLimitMs);
    if (ready == 0) {
      kill(pid, SIGKILL);
      r.err += "<killed: the run did not end>";
    }
    if (ready < 0) break;
    for (auto& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(p.fd, buf, sizeof buf);
      if (n <= 0) {
        close(p.fd);
        p.fd = -1;
        --open_count;
      } else {
        (p.fd == fds[0].fd ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  return r;
}

int ProgramDir::Start() const {
  const std::string binary = dir_ + "talvero";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

int Finish(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TodayTwoDigits() {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", tm.tm_mday);
  return buf;
}

bool HaveFaketime() { return std::system("command -v faketime >/dev/null 2>&1") == 0; }

}  // namespace talvero
