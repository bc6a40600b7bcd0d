#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "screens/screens.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// A file's content in the cases below; kDirectory stands for a directory of
// that name, kReadOnly in front of a content for a read-only file.
const char kDirectory[] = "<dir>";
const char kReadOnly[] = "<ro>";

struct Entry {
  const char* name;
  std::string content;
};

void Lay(const TempDir& dir, const std::vector<Entry>& files) {
  for (const Entry& f : files) {
    const std::string path = dir.Join(f.name);
    if (f.content == kDirectory) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    } else if (f.content.rfind(kReadOnly, 0) == 0) {
      PutFile(path, f.content.substr(sizeof kReadOnly - 1));
      ASSERT_EQ(chmod(path.c_str(), 0444), 0) << path;
    } else {
      PutFile(path, f.content);
    }
  }
}

std::string Content(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kDirectory;
  return GetFile(path);
}

int RunRollOver() {
  try {
    RollOverDay();
  } catch (const ExitCalled& e) {
    return e.code;
  }
  return -1;
}

// The new screen is always "new screen" (10 bytes) under one spelling of
// TODAYS.BAK; the cases vary what lies beside it.
TEST(RollOverDayTest, KeepsYesterdaysScreenOnlyWhenTheNewOneIsSmaller) {
  static const struct {
    const char* what;
    std::vector<Entry> before;
    bool writing_line;
    std::vector<Entry> after;  // every entry left in the directory
  } cases[] = {
      {"first run ever: the new screen just takes the name",
       {{"TODAYS.BAK", "new screen"}},
       false,
       {{"TODAYS.ASC", "new screen"}}},
      {"one byte smaller is a new day",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", "old screen!"}}},
      {"equal sizes are the same day",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen"}, {"YSTERDAY.ASC", "earlier"}},
       false,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", "earlier"}}},
      {"a larger new screen is the same day; YSTERDAY.ASC is left alone",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old"}, {"YSTERDAY.ASC", "earlier"}},
       false,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", "earlier"}}},
      {"a new day replaces a longer YSTERDAY.ASC, not appends to it",
       {{"TODAYS.BAK", "new screen"},
        {"TODAYS.ASC", "old screen, a long one"},
        {"YSTERDAY.ASC", "the day before yesterday, longer still"}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", "old screen, a long one"}}},
      {"lower-case files are the same files and keep no second spelling",
       {{"todays.bak", "new screen"}, {"todays.asc", "old screen!"}, {"ysterday.asc", "earlier"}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"ysterday.asc", "old screen!"}}},
      {"a read-only TODAYS.ASC is deleted and replaced like any other",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", std::string(kReadOnly) + "old screen"}},
       false,
       {{"TODAYS.ASC", "new screen"}}},
      {"a read-only TODAYS.ASC of yesterday is copied, then replaced",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", std::string(kReadOnly) + "old screen!"}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", "old screen!"}}},
      {"a copy that cannot be made does not stop the rollover",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}, {"YSTERDAY.ASC", kDirectory}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", kDirectory}}},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    TextPath = (dir.path() + "/").c_str();
    FileMode = kOpenReadOnly;
    Lay(dir, c.before);

    EXPECT_EQ(RunRollOver(), -1) << c.what;

    std::vector<std::string> want_lines;
    if (c.writing_line) want_lines.push_back("Writing " + dir.path() + "/YSTERDAY.ASC");
    EXPECT_EQ(sys.lines(), want_lines) << c.what;
    std::string names;
    for (const Entry& f : c.after) {
      names += (names.empty() ? "" : " ") + std::string(f.name);
      EXPECT_EQ(Content(dir.Join(f.name)), f.content) << c.what << ": " << f.name;
    }
    EXPECT_EQ(ListDir(dir.path()), names) << c.what;
  }
}

TEST(RollOverDayTest, TodaysAscThatCannotBeDeletedMakesTheRenameFail) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  Lay(dir, {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", kDirectory}});

  EXPECT_EQ(RunRollOver(), kErrAccessDenied);

  EXPECT_EQ(sys.standard_output().substr(0, 18), "Error 005 at 0603:");
  EXPECT_EQ(Content(dir.Join("TODAYS.BAK")), "new screen");
  EXPECT_EQ(Content(dir.Join("TODAYS.ASC")), kDirectory);
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC TODAYS.BAK");
  EXPECT_TRUE(sys.lines().empty());
}

// A TODAYS.ASC that is a link whose target cannot be reached (here a link
// to itself) is an entry all the same: it is erased and replaced, and the
// next run does not meet it again.
TEST(RollOverDayTest, UnreachableLinkAsTodaysAscIsReplaced) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  Lay(dir, {{"TODAYS.BAK", "new screen"}});
  ASSERT_EQ(symlink("TODAYS.ASC", dir.Join("TODAYS.ASC").c_str()), 0);

  EXPECT_EQ(RunRollOver(), -1);

  EXPECT_EQ(Content(dir.Join("TODAYS.ASC")), "new screen");
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC");
}

// Sizes are taken of TODAYS.ASC first; the copy is made and closed before
// TODAYS.ASC is deleted, and the rename comes last.
TEST(RollOverDayTest, OnANewDayCopiesThenDeletesThenRenames) {
  TestPlatform sys;
  TempDir dir;
  const std::string d = dir.path() + "/";
  TextPath = d.c_str();
  FileMode = kOpenReadOnly;
  Lay(dir, {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}});

  EXPECT_EQ(RunRollOver(), -1);

  const std::vector<std::string> want = {
      "FindEntry " + d + "TODAYS.ASC",
      "FindEntry " + d + "TODAYS.BAK",
      "ConsoleLine Writing " + d + "YSTERDAY.ASC",
      "OpenExisting " + d + "TODAYS.ASC",
      "Create " + d + "YSTERDAY.ASC",
      "Read " + d + "TODAYS.ASC",
      "Write " + d + "YSTERDAY.ASC",
      "Read " + d + "TODAYS.ASC",
      "Close " + d + "TODAYS.ASC",
      "Close " + d + "YSTERDAY.ASC",
      "FindEntry " + d + "TODAYS.ASC",
      "ClearAttributes " + d + "TODAYS.ASC",
      "Erase " + d + "TODAYS.ASC",
      "Rename " + d + "TODAYS.BAK -> " + d + "TODAYS.ASC",
  };
  EXPECT_EQ(sys.operations(), want);
  EXPECT_EQ(sys.open_modes(), std::vector<uint8_t>{kOpenReadOnly});
}

TEST(RollOverDayTest, FailedConsoleLineEndsTheRunBeforeAnythingMoves) {
  TestPlatform sys;
  TempDir dir;
  TextPath = (dir.path() + "/").c_str();
  Lay(dir, {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}});
  sys.FailKind("ConsoleLine", "", kErrGeneralFailure);

  EXPECT_EQ(RunRollOver(), kErrGeneralFailure);

  EXPECT_EQ(Content(dir.Join("TODAYS.ASC")), "old screen!");
  EXPECT_EQ(Content(dir.Join("TODAYS.BAK")), "new screen");
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC TODAYS.BAK");
}

}  // namespace
}  // namespace talvero
