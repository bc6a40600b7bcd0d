#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "screens/screens.h"
#include "testing/screen_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// What WELCOME1.ASC shares with TODAYS.ASC is tested in
// screen_writers_test.cc; here is what the welcome screen does alone: it
// lists only the last calls and is put in place by itself.

int RunWelcomeScreen() { return ExitCodeOf(WriteWelcomeScreen); }

TEST(WriteWelcomeScreenTest, ListsTheLastTwelveEntriesInTableOrder) {
  static const struct {
    int Count;
    int First;  // first entry listed; the last is always entry Count
  } cases[] = {{1, 1}, {5, 1}, {11, 1}, {12, 1}, {13, 2}, {20, 9}, {800, 789}};
  for (const auto& c : cases) {
    ScreenRun run;
    for (int i = 1; i <= c.Count; ++i) {
      char caller[32];
      std::snprintf(caller, sizeof caller, "Caller number %d", i);
      PutEntry("10:00", "10:00", caller, static_cast<uint8_t>(i % 7), 2400);
    }

    ASSERT_EQ(RunWelcomeScreen(), -1) << c.Count;

    const std::vector<std::string> lines = ScreenLines(GetFile(run.dir.Join("WELCOME1.ASC")));
    std::vector<std::string> rows(lines.begin() + 5, lines.end() - 6);
    std::vector<std::string> want;
    for (int i = c.First; i <= c.Count; ++i) want.push_back(std::string(CallRowText(i).view()));
    EXPECT_EQ(rows, want) << c.Count;
    EXPECT_EQ(lines[lines.size() - 4],
              " \x0B[09Total Callers Today  : \x0B[0B" + std::to_string(c.Count))
        << c.Count;
  }
}

TEST(WriteWelcomeScreenTest, ReplacesAnEarlierWelcomeScreen) {
  ScreenRun run;
  PutFile(run.dir.Join("welcome1.asc"), std::string(5000, 'x'));

  EXPECT_EQ(RunWelcomeScreen(), -1);

  EXPECT_EQ(ListDir(run.dir.path()), "welcome1.asc");
  EXPECT_EQ(GetFile(run.dir.Join("welcome1.asc")), kWelcomeOfEmptyTable);
}

// A WELCOME1.ASC the running user may not write is refused as creating it
// would be: error 5, and it stays as it is.
TEST(WriteWelcomeScreenTest, ReadOnlyWelcomeScreenIsAccessDenied) {
  ScreenRun run;
  PutFile(run.dir.Join("WELCOME1.ASC"), "keep");
  run.sys.MakeReadOnly("WELCOME1.ASC");

  EXPECT_EQ(RunWelcomeScreen(), kErrAccessDenied.number());

  EXPECT_EQ(run.sys.standard_output().substr(0, 13), "Error 005 at ");
  EXPECT_EQ(ListDir(run.dir.path()), "WELCOME1.ASC");
  EXPECT_EQ(GetFile(run.dir.Join("WELCOME1.ASC")), "keep");
}

// A screen that replaces another is written out to the disk before its
// rename, and a flush that fails is a failed write: the new screen is
// deleted before the run ends and the old one stays. (A failed write or
// close is one of the cases of screen_writers_test.cc.)
TEST(WriteWelcomeScreenTest, TheNewScreenIsWrittenOutBeforeItsRenameOrDeleted) {
  static const struct {
    const char* What;
    const char* Kind;  // "" fails nothing
    DosError Error;
  } cases[] = {
      {"put in place", "", kNoError},
      {"the flush fails", "Flush", kErrGeneralFailure},
      {"the flush finds the disk full", "Flush", kErrDiskFull},
  };
  for (const auto& c : cases) {
    ScreenRun run;
    const std::string& d = run.text_path;
    PutFile(run.dir.Join("WELCOME1.ASC"), "the old welcome screen");
    PutSmallTable();
    const std::string kind = c.Kind;
    if (!kind.empty()) run.sys.FailKind(c.Kind, "WELCOME1.NEW", c.Error);

    const int code = RunWelcomeScreen();

    EXPECT_EQ(ListDir(run.dir.path()), "WELCOME1.ASC") << c.What;
    if (kind.empty()) {
      EXPECT_EQ(code, -1) << c.What;
      EXPECT_EQ(GetFile(run.dir.Join("WELCOME1.ASC")), kWelcomeOfSmallTable) << c.What;
      const auto& ops = run.sys.operations();
      const auto flush = std::find(ops.begin(), ops.end(), "Flush " + d + "WELCOME1.NEW");
      const auto rename = std::find(ops.begin(), ops.end(),
                                    "Replace " + d + "WELCOME1.NEW -> " + d + "WELCOME1.ASC");
      EXPECT_TRUE(flush < rename && rename != ops.end()) << c.What;
      continue;
    }
    EXPECT_EQ(code, c.Error.number()) << c.What;
    EXPECT_EQ(GetFile(run.dir.Join("WELCOME1.ASC")), "the old welcome screen") << c.What;
    if (kind == "Flush") {
      EXPECT_EQ(run.sys.context_lines(),
                std::vector<std::string>{"\xFE ERROR writing " + d + "WELCOME1.NEW: " +
                                         std::string(ErrorReason(c.Error).view())})
          << c.What;
    }
  }
}

}  // namespace
}  // namespace talvero
