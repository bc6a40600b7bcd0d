#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "screens/screens.h"
#include "testing/screen_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// clang-format off
const std::string kSmallTableScreen = std::string() +
    "\r\n" +
    " \x0B[0B" "Calls todays at " "Nordlys BBS" "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    kSmallTableRows +
    "\r\n" +
    " \x0B[0B" "4" "\x0B[09 calls today (" "\x0B[0B" "2"
        "\x0B[09 on bbs), total online time " "1 hrs 27 mins" "." "\r\n" +
    "\r\n" +
    kPrompt;

const std::string kEmptyTableScreen = std::string() +
    "\r\n" +
    " \x0B[0B" "Calls todays at " "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    "\r\n" +
    " \x0B[0B" "0" "\x0B[09 calls today (" "\x0B[0B" "0"
        "\x0B[09 on bbs), total online time " "0 mins" "." "\r\n" +
    "\r\n" +
    kPrompt;
// clang-format on

// Runs the screen writer; the exit code when the run ended, -1 otherwise.
int RunTodaysScreen() { return ExitCodeOf(WriteTodaysScreen); }

TEST(WriteTodaysScreenTest, WritesEveryCallAndTheTotalsByteForByte) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  PutSmallTable();

  EXPECT_EQ(RunTodaysScreen(), -1);

  EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), kSmallTableScreen);
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC");
  // The line names the file the BBS shows, although TODAYS.BAK is written.
  EXPECT_EQ(sys.lines(), std::vector<std::string>{"writing " + dir.path() + "/TODAYS.ASC"});
}

TEST(WriteTodaysScreenTest, EmptyTableGivesNoRowsAndZeroCounts) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();

  EXPECT_EQ(RunTodaysScreen(), -1);

  EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), kEmptyTableScreen);
}

TEST(WriteTodaysScreenTest, TitleIsCutAtThe255thByteAndKeepsTheNameAsWritten) {
  static const struct {
    size_t NameLength;
    size_t TitleLength;
  } cases[] = {{0, 21}, {233, 254}, {234, 255}, {235, 255}, {240, 255}, {255, 255}};
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    TextPath = (dir.path() + "/").c_str();
    // The sysop's own name goes in unchanged, colour codes and all.
    // clang-format off
    std::string name = "\x0B[0E" "Board";
    // clang-format on
    while (name.size() < c.NameLength) name += static_cast<char>('a' + name.size() % 26);
    name.resize(c.NameLength);
    BbsName = ShortString::FromBytes(name.data(), name.size());

    ASSERT_EQ(RunTodaysScreen(), -1) << c.NameLength;

    const std::vector<std::string> lines = ScreenLines(GetFile(dir.Join("TODAYS.ASC")));
    ASSERT_EQ(lines.size(), 9u) << c.NameLength;
    const std::string title = " \x0B[0BCalls todays at " + name;
    EXPECT_EQ(lines[1], title.substr(0, 255)) << c.NameLength;
    EXPECT_EQ(lines[1].size(), c.TitleLength) << c.NameLength;
    EXPECT_EQ(lines[3].size(), 83u) << c.NameLength;  // the header follows as usual
  }
}

TEST(WriteTodaysScreenTest, EmptyTextPathWritesInTheCurrentDirectory) {
  TestPlatform sys;
  TempDir dir;
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);

  const int code = RunTodaysScreen();
  ASSERT_EQ(chdir(old_dir), 0);

  EXPECT_EQ(code, -1);
  EXPECT_EQ(sys.lines(), std::vector<std::string>{"writing TODAYS.ASC"});
  EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), kEmptyTableScreen);
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC");
}

TEST(WriteTodaysScreenTest, MissingTextDirectoryFailsAtTheCreateAndChangesNothing) {
  TestPlatform sys;
  TempDir dir;
  PutFile(dir.Join("TODAYS.ASC"), "yesterday's screen");
  TextPath = (dir.path() + "/missing/").c_str();
  PutSmallTable();

  EXPECT_EQ(RunTodaysScreen(), kErrPathNotFound.number());

  EXPECT_EQ(sys.standard_output().substr(0, 18), "Error 003 at 0602:");
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC");
  EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), "yesterday's screen");
  EXPECT_EQ(sys.lines(), std::vector<std::string>{"writing " + dir.path() + "/missing/TODAYS.ASC"});
}

TEST(WriteTodaysScreenTest, FailedWriteOfTheNewScreenLeavesTodaysAscUntouched) {
  static const DosError errors[] = {kErrDiskFull, kErrGeneralFailure, kErrWriteProtected};
  for (DosError error : errors) {
    TestPlatform sys;
    TempDir dir;
    PutFile(dir.Join("TODAYS.ASC"), "the screen the BBS shows now");
    TextPath = (dir.path() + "/").c_str();
    PutSmallTable();
    sys.FailKind("Write", "TODAYS.BAK", error);

    EXPECT_EQ(RunTodaysScreen(), error.number());

    EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), "the screen the BBS shows now") << error;
    // The part of a screen that was written goes.
    EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC") << error;
    EXPECT_EQ(sys.lines().size(), 1u) << error;
  }
}

// Fails each operation of a run in turn, until a run gets through without
// reaching the failure. Whatever failed, the BBS never loses both screens:
// TODAYS.ASC holds the old screen or the new one, or, when the rename
// itself failed, the new screen waits complete in TODAYS.BAK.
TEST(WriteTodaysScreenTest, NoSingleFailureLosesBothScreens) {
  const std::string old_screen =
      "the previous run's screen, a long one of yesterday" + std::string(2000, '.');
  for (int n = 1;; ++n) {
    TestPlatform sys;
    TempDir dir;
    PutFile(dir.Join("TODAYS.ASC"), old_screen);
    TextPath = (dir.path() + "/").c_str();
    FileMode = kOpenReadOnly;
    PutSmallTable();
    sys.FailOperation(n, kErrGeneralFailure);

    const int code = RunTodaysScreen();
    const bool reached = sys.operation_count() >= n;
    const std::string now = GetFile(dir.Join("TODAYS.ASC"));
    const std::string waiting = GetFile(dir.Join("TODAYS.BAK"));
    const std::string failed_at = reached ? sys.operations()[n - 1] : "nothing";

    if (code == -1) {
      EXPECT_EQ(now, kSmallTableScreen) << failed_at;
      EXPECT_FALSE(PathExists(dir.Join("TODAYS.BAK"))) << failed_at;
    } else if (code == kErrAccessDenied.number()) {
      // The deletion failed, so the rename found TODAYS.ASC still there.
      EXPECT_EQ(now, old_screen) << failed_at;
      EXPECT_EQ(waiting, kSmallTableScreen) << failed_at;
    } else {
      EXPECT_EQ(code, kErrGeneralFailure.number()) << failed_at;
      EXPECT_TRUE(now == old_screen || (now == "<missing>" && waiting == kSmallTableScreen))
          << failed_at;
    }
    if (!reached) break;
    ASSERT_LT(n, 200) << "the run never got through";
  }
}

}  // namespace
}  // namespace talvero
