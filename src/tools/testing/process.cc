/*
 * Runs a child program with its standard streams on pipes, and looks programs up in PATH. One poll
 * loop feeds the input and drains both outputs together, so that neither process waits for ever on
 * a full pipe; the child is reaped only after that. SIGPIPE is ignored in the whole calling
 * process meanwhile and then set back.
 */
#include "tools/testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace talvero::testing {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdin_bytes,
                         const std::string& cwd) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A failed chdir or execvp ends as exit code 127, as in a shell; _exit keeps the forked copy
    // from running the parent's exit handlers.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Were in_pipe[1] left open here, the child would never see the end of its own input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // Our copies of the write ends must go, or the reads below would never meet end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A child that stops reading must not kill us with SIGPIPE.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);

  ProcessResult r;
  size_t fed = 0;
  int in_fd = in_pipe[1];
  if (stdin_bytes.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // A blocking write of more than the pipe holds would stop the draining of the outputs.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  // poll passes over a negative descriptor, so -1 marks a stream that is finished.
  struct pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 3, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[8192];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
      } else {
        sinks[i]->append(buf, static_cast<size_t>(got));
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(fds[2].fd, stdin_bytes.data() + fed, stdin_bytes.size() - fed);
      if (put > 0) fed += static_cast<size_t>(put);
      if (put < 0 || fed == stdin_bytes.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  // A child may close both outputs and still read; this gives it end of file before waitpid waits
  // for it.
  if (fds[2].fd >= 0) close(fds[2].fd);
  int status = 0;
  waitpid(pid, &status, 0);
  sigaction(SIGPIPE, &previous, nullptr);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Empty components are skipped: "/a::/b" tries /a and /b only.
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

}  // namespace talvero::testing
