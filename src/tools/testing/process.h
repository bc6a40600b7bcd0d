// Test support: runs a program with given arguments, standard input and
// working directory, and captures its standard output, standard error and
// exit code.
#ifndef TALVERO_TOOLS_TESTING_PROCESS_H_
#define TALVERO_TOOLS_TESTING_PROCESS_H_

#include <string>
#include <vector>

namespace talvero::testing {

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally (a signal)
  int signal = 0;      // the signal that ended it, 0 if none
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up in PATH when it holds no "/"). stdin_bytes are fed
// to its standard input, which is then closed. An empty cwd keeps ours.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdin_bytes = "",
                         const std::string& cwd = "");

// Whether a program of this name is in PATH.
bool HaveProgram(const std::string& name);

}  // namespace talvero::testing

#endif  // TALVERO_TOOLS_TESTING_PROCESS_H_
