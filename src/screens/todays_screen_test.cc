#include <gtest/gtest.h>

#include <string>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "screens/screens.h"
#include "testing/screen_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// What TODAYS.ASC shares with WELCOME1.ASC is tested in
// screen_writers_test.cc; here is what the screen of today's calls does
// alone: it is put in place by the rollover of the day.

// Fails each operation of a run in turn, until a run gets through without
// reaching the failure. Whatever failed, the BBS never loses both screens:
// TODAYS.ASC holds the old screen or the new one, or, when the rename
// itself failed, the new screen waits complete in TODAYS.BAK.
TEST(WriteTodaysScreenTest, NoSingleFailureLosesBothScreens) {
  const std::string old_screen =
      "the previous run's screen, a long one of yesterday" + std::string(2000, '.');
  for (int n = 1;; ++n) {
    ScreenRun run;
    PutFile(run.dir.Join("TODAYS.ASC"), old_screen);
    FileMode = kOpenReadOnly;
    PutSmallTable();
    run.sys.FailOperation(n, kErrGeneralFailure);

    const int code = ExitCodeOf(WriteTodaysScreen);
    const bool reached = run.sys.operation_count() >= n;
    const std::string now = GetFile(run.dir.Join("TODAYS.ASC"));
    const std::string waiting = GetFile(run.dir.Join("TODAYS.BAK"));
    const std::string failed_at = reached ? run.sys.operations()[n - 1] : "nothing";

    if (code == -1) {
      EXPECT_EQ(now, kTodaysOfSmallTable) << failed_at;
      EXPECT_FALSE(PathExists(run.dir.Join("TODAYS.BAK"))) << failed_at;
    } else if (code == kErrAccessDenied.number()) {
      // The deletion failed, so the rename found TODAYS.ASC still there.
      EXPECT_EQ(now, old_screen) << failed_at;
      EXPECT_EQ(waiting, kTodaysOfSmallTable) << failed_at;
    } else {
      EXPECT_EQ(code, kErrGeneralFailure.number()) << failed_at;
      EXPECT_TRUE(now == old_screen || (now == "<missing>" && waiting == kTodaysOfSmallTable))
          << failed_at;
    }
    if (!reached) break;
    ASSERT_LT(n, 200) << "the run never got through";
  }
}

}  // namespace
}  // namespace talvero
