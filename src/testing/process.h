// Test support: runs a program with given arguments, working directory and
// environment, standard input /dev/null, and captures its standard output,
// standard error and exit code: at once (RunProcess), or step by step while
// the test acts on it (RunningProcess), or with its output thrown away
// (StartDetached, then WaitForExit).
#ifndef TALVERO_TESTING_PROCESS_H_
#define TALVERO_TESTING_PROCESS_H_

#include <string>
#include <vector>

namespace talvero {

struct ProcessResult {
  int ExitCode = -1;  // -1 when it did not exit normally (a signal)
  int Signal = 0;     // the signal that ended it, 0 if none
  std::string Out;    // standard output
  std::string Err;    // standard error (the program's console)
  // The lines of standard error, CR LF removed, bytes as written.
  std::vector<std::string> lines() const;
};

// A started program whose standard output and standard error the test
// reads. argv[0] is looked up in PATH when it holds no "/"; an empty cwd
// keeps ours; env holds NAME=VALUE settings added to the environment. With
// an idle limit, a program that writes nothing for that long is killed and
// "<killed: the run did not end>" is added to its standard error, so that a
// hanging run fails its test instead of stalling it. A program still
// running when the object goes is killed.
class RunningProcess {
 public:
  explicit RunningProcess(const std::vector<std::string>& argv, const std::string& cwd = "",
                          const std::vector<std::string>& env = {}, int idle_limit_ms = -1);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  int pid() const { return pid_; }
  // Reads standard error until it holds `text`; false when the program
  // closed it first or the idle limit passed.
  bool WaitForErr(const std::string& text);
  // Whether the program has ended (it is then reaped).
  bool Exited();
  // Reads both streams to their end and waits for the exit.
  ProcessResult Finish();
  // Reads both streams until the program itself has exited, then takes what
  // it wrote that is still in them, without waiting for processes it left
  // behind that hold them open (wine's server and services do).
  ProcessResult FinishAtExit();

 private:
  // One wait for output, reading what came; false when nothing came within
  // the idle limit.
  bool Pump();
  void Reap(int status);

  int pid_ = -1;
  bool reaped_ = false;
  int fds_[2] = {-1, -1};  // standard output, standard error
  int idle_limit_ms_;
  ProcessResult result_;
};

// Runs the program to its end (see RunningProcess).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& cwd = "",
                         const std::vector<std::string>& env = {}, int idle_limit_ms = -1);

// Runs the program to its own exit (see RunningProcess::FinishAtExit).
ProcessResult RunProcessToExit(const std::vector<std::string>& argv, const std::string& cwd = "",
                               const std::vector<std::string>& env = {});

// Starts the program with its output thrown away; gives its process id for
// WaitForExit or a signal.
int StartDetached(const std::vector<std::string>& argv, const std::string& cwd = "",
                  const std::vector<std::string>& env = {});
// Waits for a child process: its exit code, or -1 when it did not exit
// normally (a signal ended it).
int WaitForExit(int pid);

// Whether a program of this name is in PATH.
bool HaveProgram(const std::string& name);

}  // namespace talvero

#endif  // TALVERO_TESTING_PROCESS_H_
