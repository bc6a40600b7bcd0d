/*
 * Starts programs with fork and exec, sends their output to pipes or to /dev/null, and turns their
 * wait status into an exit code. A RunningProcess owns one child and the read ends of its two
 * pipes. Pump moves what has arrived from the pipes into the result, and WaitForErr and Finish
 * loop around it; FinishAtExit has its own loop because it also watches for the exit of the
 * program itself. Within the class reaped_ guards each waitpid, since a child can be waited for
 * only once.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace talvero {

namespace {

// In the child: moves to cwd, takes the given standard output and error
// (standard input is /dev/null), adds env and runs argv. Never returns.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::vector<std::string>& env, int out_fd, int err_fd) {
  // _exit, not exit: the forked child must not run the caller's exit handlers or flush its copied
  // stdio buffers. A cwd that cannot be entered gives 127, the same code as a program that cannot
  // be run.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  dup2(out_fd < 0 ? devnull : out_fd, 1);
  dup2(err_fd < 0 ? devnull : err_fd, 2);
  // None of the child's streams is the caller's terminal: the settings by
  // which a make at a terminal tells its children that theirs are (and
  // CMake then colours its lines) do not reach it.
  unsetenv("MAKE_TERMOUT");
  unsetenv("MAKE_TERMERR");
  for (const auto& e : env) {
    // Split at the first "=", so "A=b=c" sets A to "b=c"; the final 1 lets it replace an inherited
    // setting.
    size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  // execvp wants mutable char pointers ended by a null one. They point into this copy, which must
  // stay unchanged once they are taken.
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// An exit status is 0 to 255, so -1 cannot be mistaken for one.
int ExitCodeOfStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

// Splits at CR LF alone, so a lone LF stays inside its line. "a\r\n\r\nb" gives "a", "" and "b"; a
// CR LF at the very end starts no further line.
std::vector<std::string> ProcessResult::lines() const {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < Err.size()) {
    size_t end = Err.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(Err.substr(start));
      break;
    }
    out.push_back(Err.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Each failure path closes what was opened so far, because the destructor does not run for a
// constructor that throws.
RunningProcess::RunningProcess(const std::vector<std::string>& argv, const std::string& cwd,
                               const std::vector<std::string>& env, int idle_limit_ms)
    : idle_limit_ms_(idle_limit_ms) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  if (pipe(err_pipe) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    ExecChild(argv, cwd, env, out_pipe[1], err_pipe[1]);
  }
  // A pipe reports its end only when no write end is left open, so without these closes Finish
  // would not see the streams end.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid_ < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("fork failed");
  }
  fds_[0] = out_pipe[0];
  fds_[1] = err_pipe[0];
}

RunningProcess::~RunningProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

bool RunningProcess::Pump() {
  // poll skips negative descriptors, so a stream that has already ended needs no case of its own.
  struct pollfd fds[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
  int ready = poll(fds, 2, idle_limit_ms_);
  // An interrupted wait is not silence: the caller asks again, with a fresh idle limit.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  std::string* sinks[2] = {&result_.Out, &result_.Err};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buf[8192];
    ssize_t got = read(fds[i].fd, buf, sizeof buf);
    // The end of the stream or a read error; -1 marks the stream as finished for the loops of the
    // callers.
    if (got <= 0) {
      close(fds[i].fd);
      fds_[i] = -1;
    } else {
      sinks[i]->append(buf, static_cast<size_t>(got));
    }
  }
  return true;
}

// Searches all the text gathered so far, so a text split over two reads is found, and one that
// came earlier is found at once. Pump drains standard output meanwhile, which keeps the program
// from blocking on a full pipe.
bool RunningProcess::WaitForErr(const std::string& text) {
  while (result_.Err.find(text) == std::string::npos) {
    if (fds_[1] < 0 || !Pump()) return false;
  }
  return true;
}

void RunningProcess::Reap(int status) {
  reaped_ = true;
  result_.ExitCode = ExitCodeOfStatus(status);
  if (WIFSIGNALED(status)) result_.Signal = WTERMSIG(status);
}

bool RunningProcess::Exited() {
  if (reaped_) return true;
  int status = 0;
  // With WNOHANG waitpid gives 0 while the child still runs.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  Reap(status);
  return true;
}

ProcessResult RunningProcess::Finish() {
  bool killed = false;
  while (fds_[0] >= 0 || fds_[1] >= 0) {
    if (Pump()) continue;
    // After the kill the loop goes on, to collect what the pipes still hold. A second failed wait
    // ends it, as when a process left behind keeps them open.
    if (killed) break;
    // Nothing within the limit: the run hangs (it should never).
    kill(pid_, SIGKILL);
    killed = true;
    result_.Err += "<killed: the run did not end>";
  }
  if (!reaped_) {
    int status = 0;
    waitpid(pid_, &status, 0);
    Reap(status);
  }
  return result_;
}

ProcessResult RunningProcess::FinishAtExit() {
  // A descriptor that becomes readable when the program has exited.
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  // Without such a descriptor the exit cannot be polled for, so this falls back to waiting for the
  // streams to end.
  if (exited < 0) return Finish();
  bool done = false;
  while (!done) {
    struct pollfd fds[3] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}, {exited, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done = (fds[2].revents & POLLIN) != 0;
    std::string* sinks[2] = {&result_.Out, &result_.Err};
    for (int i = 0; i < 2; ++i) {
      if (fds_[i] < 0) continue;
      if (!done && !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // Once the program has gone, what it wrote is in the pipe already:
      // read without waiting until the pipe is empty.
      if (done) fcntl(fds_[i], F_SETFL, fcntl(fds_[i], F_GETFL) | O_NONBLOCK);
      while (true) {
        char buf[8192];
        ssize_t got = read(fds_[i], buf, sizeof buf);
        if (got > 0) {
          sinks[i]->append(buf, static_cast<size_t>(got));
          // The pipe still blocks while the program runs, so there is one read for each poll; a
          // second could wait without end.
          if (!done) break;
          continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN means an empty pipe that some process still holds open; the destructor closes
        // that one.
        if (got == 0 || errno != EAGAIN) {
          close(fds_[i]);
          fds_[i] = -1;
        }
        break;
      }
    }
  }
  close(exited);
  if (!reaped_) {
    int status = 0;
    waitpid(pid_, &status, 0);
    Reap(status);
  }
  return result_;
}

ProcessResult RunProcessToExit(const std::vector<std::string>& argv, const std::string& cwd,
                               const std::vector<std::string>& env) {
  RunningProcess process(argv, cwd, env);
  return process.FinishAtExit();
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env, int idle_limit_ms) {
  RunningProcess process(argv, cwd, env, idle_limit_ms);
  return process.Finish();
}

// No object owns this child: it runs until it ends or is signalled, and its status waits for
// WaitForExit.
int StartDetached(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) ExecChild(argv, cwd, env, -1, -1);
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

int WaitForExit(int pid) {
  int status = 0;
  // This fails for an id that is not a child of ours or was waited for before, which also gives
  // -1.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return ExitCodeOfStatus(status);
}

// Tries the parts of PATH in turn and skips empty ones. For "/bin:/opt" the colon is at 4, so the
// second part starts at 5 and, with no colon after it, is the last.
bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

}  // namespace talvero
