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

// clang-format off
const std::string kSmallTableWelcome = std::string() +
    "\x0C" "\r\n" +
    " \x0B[0B" "Last 12 calls to " "Nordlys BBS" "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    kSmallTableRows +
    "\r\n" +
    " \x0B[09" "Total Minutes Online : " "\x0B[0B" "1 hrs 27 mins" "\r\n" +
    " \x0B[09" "Total Callers Today  : " "\x0B[0B" "4" "\r\n" +
    " \x0B[09" "Bbs Callers Today    : " "\x0B[0B" "2" "\r\n" +
    "\r\n" +
    kPrompt;

const std::string kEmptyTableWelcome = std::string() +
    "\x0C" "\r\n" +
    " \x0B[0B" "Last 12 calls to " "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    "\r\n" +
    " \x0B[09" "Total Minutes Online : " "\x0B[0B" "0 mins" "\r\n" +
    " \x0B[09" "Total Callers Today  : " "\x0B[0B" "0" "\r\n" +
    " \x0B[09" "Bbs Callers Today    : " "\x0B[0B" "0" "\r\n" +
    "\r\n" +
    kPrompt;
// clang-format on

int RunWelcomeScreen() { return ExitCodeOf(WriteWelcomeScreen); }

TEST(WriteWelcomeScreenTest, WritesTheLastCallsAndThreeTotalsByteForByte) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  PutSmallTable();

  EXPECT_EQ(RunWelcomeScreen(), -1);

  EXPECT_EQ(GetFile(dir.Join("WELCOME1.ASC")), kSmallTableWelcome);
  EXPECT_EQ(ListDir(dir.path()), "WELCOME1.ASC");
  EXPECT_EQ(sys.lines(), std::vector<std::string>{"writing " + dir.path() + "/WELCOME1.ASC"});
}

TEST(WriteWelcomeScreenTest, EmptyTableGivesNoRowsAndZeroTotals) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();

  EXPECT_EQ(RunWelcomeScreen(), -1);

  EXPECT_EQ(GetFile(dir.Join("WELCOME1.ASC")), kEmptyTableWelcome);
}

TEST(WriteWelcomeScreenTest, ListsTheLastTwelveEntriesInTableOrder) {
  static const struct {
    int Count;
    int First;  // first entry listed; the last is always entry Count
  } cases[] = {{1, 1}, {5, 1}, {11, 1}, {12, 1}, {13, 2}, {20, 9}, {800, 789}};
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    TextPath = (dir.path() + "/").c_str();
    for (int i = 1; i <= c.Count; ++i) {
      char caller[32];
      std::snprintf(caller, sizeof caller, "Caller number %d", i);
      PutEntry("10:00", "10:00", caller, static_cast<uint8_t>(i % 7), 2400);
    }

    ASSERT_EQ(RunWelcomeScreen(), -1) << c.Count;

    const std::vector<std::string> lines = ScreenLines(GetFile(dir.Join("WELCOME1.ASC")));
    std::vector<std::string> rows(lines.begin() + 5, lines.end() - 6);
    std::vector<std::string> want;
    for (int i = c.First; i <= c.Count; ++i) want.push_back(std::string(CallRowText(i).view()));
    EXPECT_EQ(rows, want) << c.Count;
    EXPECT_EQ(lines[lines.size() - 4],
              " \x0B[09Total Callers Today  : \x0B[0B" + std::to_string(c.Count))
        << c.Count;
  }
}

TEST(WriteWelcomeScreenTest, TitleIsCutAtThe255thByte) {
  static const struct {
    size_t NameLength;
    size_t TitleLength;
  } cases[] = {{232, 254}, {233, 255}, {234, 255}, {240, 255}};
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    TextPath = (dir.path() + "/").c_str();
    std::string name;
    while (name.size() < c.NameLength) name += static_cast<char>('A' + name.size() % 26);
    BbsName = ShortString::FromBytes(name.data(), name.size());

    ASSERT_EQ(RunWelcomeScreen(), -1) << c.NameLength;

    const std::vector<std::string> lines = ScreenLines(GetFile(dir.Join("WELCOME1.ASC")));
    const std::string title = " \x0B[0BLast 12 calls to " + name;
    EXPECT_EQ(lines[1], title.substr(0, 255)) << c.NameLength;
    EXPECT_EQ(lines[1].size(), c.TitleLength) << c.NameLength;
  }
}

TEST(WriteWelcomeScreenTest, ReplacesAnEarlierWelcomeScreen) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  PutFile(dir.Join("welcome1.asc"), std::string(5000, 'x'));

  EXPECT_EQ(RunWelcomeScreen(), -1);

  EXPECT_EQ(ListDir(dir.path()), "welcome1.asc");
  EXPECT_EQ(GetFile(dir.Join("welcome1.asc")), kEmptyTableWelcome);
}

TEST(WriteWelcomeScreenTest, MissingTextDirectoryEndsTheRunWithError3) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/missing/").c_str();

  EXPECT_EQ(RunWelcomeScreen(), kErrPathNotFound.number());

  EXPECT_EQ(sys.standard_output().substr(0, 18), "Error 003 at 0604:");
  EXPECT_EQ(ListDir(dir.path()), "");
}

// A WELCOME1.ASC the running user may not write is refused as creating it
// would be: error 5, and it stays as it is.
TEST(WriteWelcomeScreenTest, ReadOnlyWelcomeScreenIsAccessDenied) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  PutFile(dir.Join("WELCOME1.ASC"), "keep");
  sys.MakeReadOnly("WELCOME1.ASC");

  EXPECT_EQ(RunWelcomeScreen(), kErrAccessDenied.number());

  EXPECT_EQ(sys.standard_output().substr(0, 13), "Error 005 at ");
  EXPECT_EQ(ListDir(dir.path()), "WELCOME1.ASC");
  EXPECT_EQ(GetFile(dir.Join("WELCOME1.ASC")), "keep");
}

// A screen that replaces another is written out to the disk before its
// rename, and a flush that fails is a failed write. A screen whose writing
// failed in any way is deleted before the run ends; the old one stays.
TEST(WriteWelcomeScreenTest, TheNewScreenIsWrittenOutBeforeItsRenameOrDeleted) {
  static const struct {
    const char* What;
    const char* Kind;  // "" fails nothing
    DosError Error;
  } cases[] = {
      {"put in place", "", kNoError},
      {"the flush fails", "Flush", kErrGeneralFailure},
      {"the flush finds the disk full", "Flush", kErrDiskFull},
      {"a write fails", "Write", kErrDiskFull},
      {"the close fails", "Close", kErrGeneralFailure},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    const std::string d = dir.path() + "/";
    TextPath = d.c_str();
    PutFile(dir.Join("WELCOME1.ASC"), "the old welcome screen");
    PutSmallTable();
    const std::string kind = c.Kind;
    if (!kind.empty()) sys.FailKind(c.Kind, "WELCOME1.NEW", c.Error);

    const int code = RunWelcomeScreen();

    EXPECT_EQ(ListDir(dir.path()), "WELCOME1.ASC") << c.What;
    if (kind.empty()) {
      EXPECT_EQ(code, -1) << c.What;
      EXPECT_EQ(GetFile(dir.Join("WELCOME1.ASC")), kSmallTableWelcome) << c.What;
      const auto& ops = sys.operations();
      const auto flush = std::find(ops.begin(), ops.end(), "Flush " + d + "WELCOME1.NEW");
      const auto rename = std::find(ops.begin(), ops.end(),
                                    "Replace " + d + "WELCOME1.NEW -> " + d + "WELCOME1.ASC");
      EXPECT_TRUE(flush < rename && rename != ops.end()) << c.What;
      continue;
    }
    EXPECT_EQ(code, c.Error.number()) << c.What;
    EXPECT_EQ(GetFile(dir.Join("WELCOME1.ASC")), "the old welcome screen") << c.What;
    if (kind == "Flush") {
      EXPECT_EQ(sys.context_lines(),
                std::vector<std::string>{"\xFE ERROR writing " + d + "WELCOME1.NEW: " +
                                         std::string(ErrorReason(c.Error).view())})
          << c.What;
    }
  }
}

}  // namespace
}  // namespace talvero
