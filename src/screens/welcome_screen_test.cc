#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "calls/call_rows.h"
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

// With COLLAPSE the twelve are the last twelve rows, folded runs among
// them; the totals count every call.
TEST(WriteWelcomeScreenTest, TheTwelveAreTheLastTwelveRowsWithCollapse) {
  ScreenRun run;
  CollapseMinutes = 30;
  // A poll every 15 minutes from 00:00 to 23:45 and a caller at five past
  // every second hour: 96 polls and 12 calls, 24 rows.
  for (int h = 0; h < 24; ++h) {
    for (int q = 0; q < 4; ++q) {
      char start[8];
      std::snprintf(start, sizeof start, "%02d:%02d", h, q * 15);
      PutEntry(start, start, "Hub, Sysop                                  [2:280/464]", 5, 0);
      CallAt(CallCount).Source = CallSource::kIp;
      CallAt(CallCount).Who = "2:280/464";
      CallAt(CallCount).OverIp = true;
      CallAt(CallCount).Seconds = 5;
      if (q == 0 && h % 2 == 0) {
        std::snprintf(start, sizeof start, "%02d:05", h);
        PutEntry(start, start, "Anna Berg, Oslo", 1, 38400);
        CallAt(CallCount).Who = "Anna Berg";
        ++BbsCallCount;
      }
    }
  }
  EXPECT_EQ(RunWelcomeScreen(), -1);
  const std::vector<std::string> lines = ScreenLines(GetFile(run.dir.Join("WELCOME1.ASC")));
  ASSERT_EQ(lines.size(), 5u + 12 + 6);
  // 25 rows: the poll at 00:00, then each caller and the polls after them.
  // The last twelve begin with the caller at 12:05.
  const std::string hub = "Hub, Sysop" + std::string(30, ' ') + " [2:280/464]";
  EXPECT_EQ(lines[5],
            " \x0B[09"
            "12:05-12:05 \x0B[0B"
            "Anna Berg, Oslo" +
                std::string(40, ' ') + "  \x0B[091  \x0B[0B38400");
  EXPECT_EQ(lines[6],
            " \x0B[09"
            "12:15-14:00 \x0B[0B" +
                hub +
                " x8"
                "  \x0B[095  \x0B[0B   IP");
  EXPECT_EQ(lines[16],
            " \x0B[09"
            "22:15-23:45 \x0B[0B" +
                hub +
                " x7"
                "  \x0B[095  \x0B[0B   IP");
  // 480 seconds of polls and 12 minutes of calls.
  EXPECT_EQ(lines[18],
            " \x0B[09Total Minutes Online : \x0B[0B"
            "20 mins");
  EXPECT_EQ(lines[19],
            " \x0B[09Total Callers Today  : \x0B[0B"
            "108");
  EXPECT_EQ(lines[20],
            " \x0B[09Bbs Callers Today    : \x0B[0B"
            "12");
}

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
