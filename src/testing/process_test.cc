#include "testing/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "testing/temp_dir.h"

namespace talvero {
namespace {

// A program that leaves a process behind holding its output open (as wine
// leaves its server and services): FinishAtExit gives what the program
// wrote and its exit code as soon as the program itself has gone, while the
// one left behind still runs.
TEST(ProcessTest, RunToExitDoesNotWaitForProcessesLeftBehind) {
  TempDir dir;
  const struct {
    const char* Script;
    int ExitCode;
    const char* Out;
    const char* Err;
  } kCases[] = {
      {"echo out; echo err >&2; sleep 120 & echo $! >pid; exit 3", 3, "out\n", "err\n"},
      // More than a pipe holds: read while the program runs.
      {"head -c 200000 /dev/zero | tr '\\0' x; sleep 120 & echo $! >pid", 0, nullptr, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Script);
    ProcessResult r = RunProcessToExit({"sh", "-c", c.Script}, dir.path());
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    if (c.Out != nullptr) {
      EXPECT_EQ(r.Out, c.Out);
    } else {
      EXPECT_EQ(r.Out, std::string(200000, 'x'));
    }
    EXPECT_EQ(r.Err, c.Err);
    const int left = std::atoi(GetFile(dir.Join("pid")).c_str());
    ASSERT_GT(left, 0);
    EXPECT_EQ(kill(left, 0), 0) << "the process left behind was waited for";
    kill(left, SIGKILL);
  }
}

}  // namespace
}  // namespace talvero
