#include "app/run_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/dos_error.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// How a lock wait ended: -1 when TakeRunLock returned.
int Take(const ShortString& dir) {
  return ExitCodeOf([&] { TakeRunLock(dir); });
}

const char kWaiting[] = "\xFE WARNING waiting for another run, which holds the lock on /bbs/";
const char kGaveUp[] = "\xFE ERROR another run held the lock on /bbs/ for 60 s; giving up";

TEST(TakeRunLockTest, WaitsForAnotherRunAndGivesUpAfterTheLimit) {
  static const struct {
    const char* What;
    int64_t HeldUntilMs;    // by another run; 0: not held
    int64_t InterruptAtMs;  // 0: none
    int ExitCode;
    std::vector<std::string> Lines;
  } cases[] = {
      // clang-format off
      {"free: taken at once, nothing said", 0, 0, -1, {}},
      {"held for a moment: waited for without a word", 500, 0, -1, {}},
      {"held for longer than a second: the wait is told once", 5000, 0, -1, {kWaiting}},
      {"held just under the limit", kLockWaitLimitMs - 1, 0, -1, {kWaiting}},
      {"held for good: given up after the limit", INT64_MAX, 0, kErrAccessDenied.number(),
       {kWaiting, kGaveUp}},
      {"an interrupt while waiting ends the run", INT64_MAX, 3000, 255, {kWaiting, "^C"}},
      {"an interrupt in the first second", INT64_MAX, 200, 255, {"^C"}},
      // clang-format on
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    if (c.HeldUntilMs != 0) sys.HoldLockElsewhere("/bbs/", c.HeldUntilMs);
    if (c.InterruptAtMs != 0) sys.InterruptAtMilliseconds(c.InterruptAtMs);
    // The lock itself is taken on a real directory once the other run lets go.
    TempDir dir;
    const std::string name = dir.path() + "/bbs/";
    ASSERT_EQ(0, std::system(("mkdir " + name).c_str()));

    EXPECT_EQ(Take(name.c_str()), c.ExitCode) << c.What;

    std::vector<std::string> lines;
    for (const auto& l : sys.lines()) {
      std::string shown = l;
      for (size_t at = shown.find(dir.path()); at != std::string::npos; at = shown.find(dir.path()))
        shown.erase(at, dir.path().size());
      lines.push_back(shown);
    }
    EXPECT_EQ(lines, c.Lines) << c.What;
    if (c.ExitCode == kErrAccessDenied.number()) {
      EXPECT_EQ(sys.standard_output().substr(0, 18), "Error 005 at 0102:") << c.What;
      EXPECT_GE(sys.milliseconds(), kLockWaitLimitMs) << c.What;
      EXPECT_LT(sys.milliseconds(), kLockWaitLimitMs + 100) << c.What;
    }
    if (c.ExitCode == 255) {
      EXPECT_TRUE(sys.type_ahead_discarded()) << c.What;
    }
  }
}

TEST(TakeRunLockTest, WithoutLocksTheRunSaysSoAndGoesOn) {
  TestPlatform sys;
  sys.MakeLocksUnavailable();
  EXPECT_EQ(Take("/bbs/"), -1);
  EXPECT_EQ(sys.lines(), std::vector<std::string>{
                             "\xFE WARNING no lock can be had on /bbs/; running without it"});
}

TEST(TakeRunLockTest, AMissingDirectoryNeedsNoLock) {
  TestPlatform sys;
  TempDir dir;
  EXPECT_EQ(Take((dir.path() + "/missing/").c_str()), -1);
  EXPECT_TRUE(sys.lines().empty());
}

// The real lock: held by this process, a second take of the same directory
// (the text directory that is the program directory) is no wait; another
// process finds it held.
TEST(TakeRunLockTest, TheSameDirectoryIsLockedOnceAndOtherProcessesFindItHeld) {
  TempDir dir;
  TestPlatform sys;
  const ShortString name = (dir.path() + "/").c_str();
  ASSERT_EQ(Sys().TryLockDirectory(name), LockResult::kTaken);
  EXPECT_EQ(Sys().TryLockDirectory((dir.path() + "/.").c_str()), LockResult::kHeld);
  const std::string probe = "flock -n " + dir.path() + " true";
  if (std::system("command -v flock >/dev/null 2>&1") == 0) {
    EXPECT_NE(std::system(probe.c_str()), 0) << "another process took the lock";
  }
}

// A run that cannot get the lock of its installation reads nothing and
// writes nothing.
TEST(TakeRunLockTest, ARunThatGivesUpHasWrittenNothing) {
  TempDir dir;
  PutFile(dir.Join("TALVERO.CTL"), "TEXTPATH " + dir.path() + "\r\n");
  PutFile(dir.Join("TODAYS.ASC"), "the screen of the run that holds the lock");
  TestPlatform sys;
  sys.set_program_path(dir.Join("talvero"));
  sys.HoldLockElsewhere(dir.path());
  int code = ExitCodeOf(RunProgram);
  EXPECT_EQ(code, kErrAccessDenied.number());
  for (const auto& op : sys.operations()) {
    EXPECT_TRUE(op.rfind("ConsoleLine ", 0) == 0 || op.rfind("TryLockDirectory ", 0) == 0) << op;
  }
  EXPECT_EQ(ListDir(dir.path()), "TALVERO.CTL TODAYS.ASC");
  EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), "the screen of the run that holds the lock");
}

// An entry that is no file in the place of the lock file would keep every
// run waiting out the limit, for good: the run ends at once, naming it.
TEST(TakeRunLockTest, ALockNameThatIsNoFileEndsTheRunAtOnceNamingIt) {
  static const struct {
    const char* Dir;
    LockResult Result;
    const char* Line;
  } cases[] = {
      {"/bbs/", LockResult::kLockNameTaken,
       "\xFE ERROR /bbs/TALVERO.LCK is not a lock file, and no run can lock /bbs/ while it is "
       "there; remove it"},
      {"/bbs", LockResult::kTakeOverNameTaken,
       "\xFE ERROR /bbs/TALVERO.LKX is not a lock file, and no run can lock /bbs while it is "
       "there; remove it"},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    sys.GiveLockResult("bbs", c.Result);
    EXPECT_EQ(Take(c.Dir), kErrAccessDenied.number()) << c.Dir;
    EXPECT_EQ(sys.lines(), std::vector<std::string>{c.Line});
    EXPECT_EQ(sys.milliseconds(), 0) << "no wait";
  }
}

}  // namespace
}  // namespace talvero
