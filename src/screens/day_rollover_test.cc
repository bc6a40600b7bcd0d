#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// A file's content in the cases below; kDirectory stands for a directory of
// that name, kReadOnly in front of a content for a read-only file.
const char kDirectory[] = "<dir>";
const char kReadOnly[] = "<ro>";

struct Entry {
  const char* Name;
  std::string Content;
};

void Lay(const TempDir& dir, const std::vector<Entry>& files) {
  for (const Entry& f : files) {
    const std::string path = dir.Join(f.Name);
    if (f.Content == kDirectory) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    } else if (f.Content.rfind(kReadOnly, 0) == 0) {
      PutFile(path, f.Content.substr(sizeof kReadOnly - 1));
      ASSERT_EQ(chmod(path.c_str(), 0444), 0) << path;
    } else {
      PutFile(path, f.Content);
    }
  }
}

std::string Content(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kDirectory;
  return GetFile(path);
}

int RunRollOver() { return ExitCodeOf(RollOverDay); }

// The new screen is always "new screen" (10 bytes) under one spelling of
// TODAYS.BAK; the cases vary what lies beside it. The old screen's time of
// writing cannot be read here, so the sizes decide.
TEST(RollOverDayTest, WithoutTheOldScreensTimeKeepsYesterdayOnlyWhenTheNewOneIsSmaller) {
  static const struct {
    const char* What;
    std::vector<Entry> Before;
    bool WritingLine;
    std::vector<Entry> After;  // every entry left in the directory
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
       {{"todays.asc", "new screen"}, {"ysterday.asc", "old screen!"}}},
      {"a read-only TODAYS.ASC is deleted and replaced like any other",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", std::string(kReadOnly) + "old screen"}},
       false,
       {{"TODAYS.ASC", "new screen"}}},
      {"a read-only TODAYS.ASC of yesterday is copied, then replaced",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", std::string(kReadOnly) + "old screen!"}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", "old screen!"}}},
      {"a YSTERDAY.ASC that is a directory does not stop the rollover",
       {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}, {"YSTERDAY.ASC", kDirectory}},
       true,
       {{"TODAYS.ASC", "new screen"}, {"YSTERDAY.ASC", kDirectory}}},
  };
  for (const auto& c : cases) {
    ScreenRun run;
    FileMode = kOpenReadOnly;
    Lay(run.dir, c.Before);
    run.sys.set_written_on("TODAYS.ASC", LocalDate{});

    EXPECT_EQ(RunRollOver(), -1) << c.What;

    std::vector<std::string> want_lines;
    if (c.WritingLine) want_lines.push_back("Writing " + run.dir.path() + "/YSTERDAY.ASC");
    if (c.After.back().Content == kDirectory) {
      want_lines.push_back("\xFE WARNING " + run.dir.path() +
                           "/YSTERDAY.ASC is a directory; yesterday's screen is not saved");
    }
    EXPECT_EQ(run.sys.lines(), want_lines) << c.What;
    std::string names;
    for (const Entry& f : c.After) {
      names += (names.empty() ? "" : " ") + std::string(f.Name);
      EXPECT_EQ(Content(run.dir.Join(f.Name)), f.Content) << c.What << ": " << f.Name;
    }
    EXPECT_EQ(ListDir(run.dir.path()), names) << c.What;
  }
}

// A new day is a new date: the day rolls over when the old TODAYS.ASC was
// last written on another date than today's, whatever the sizes (callers
// count the calls of every date, so the first screen after midnight may be
// as long as the night's last one; a call file missing on the first day
// makes it shorter). Only where that time cannot be read do the sizes decide.
TEST(RollOverDayTest, ANewDayIsTheOldScreensDateNotItsSize) {
  const LocalDate today{2026, 12, 7};
  const LocalDate yesterday{2026, 12, 6};
  const LocalDate later{2027, 1, 3};
  const LocalDate year_ago{2025, 12, 7};
  const LocalDate unknown{};
  enum Old { kNone, kWritten };
  static const struct {
    const char* What;
    Old Todays;
    LocalDate Written;
    const char* OldScreen;  // beside the new "new screen" (10 bytes)
    bool NewDay;
  } cases[] = {
      {"no TODAYS.ASC, nothing to keep", kNone, {}, "", false},
      {"written yesterday, new screen shorter", kWritten, yesterday, "old screen!", true},
      {"written yesterday, same length", kWritten, yesterday, "old screen", true},
      {"written yesterday, new screen longer", kWritten, yesterday, "old", true},
      {"written today, new screen shorter", kWritten, today, "old screen!", false},
      {"written today, same length", kWritten, today, "old screen", false},
      {"written today, new screen longer", kWritten, today, "old", false},
      {"written on a later date, shorter", kWritten, later, "old screen!", true},
      {"written on a later date, same length", kWritten, later, "old screen", true},
      {"written on a later date, longer", kWritten, later, "old", true},
      {"the same day a year ago, shorter", kWritten, year_ago, "old screen!", true},
      {"the same day a year ago, same length", kWritten, year_ago, "old screen", true},
      {"the same day a year ago, longer", kWritten, year_ago, "old", true},
      {"time unreadable, new screen shorter", kWritten, unknown, "old screen!", true},
      {"time unreadable, same length", kWritten, unknown, "old screen", false},
      {"time unreadable, new screen longer", kWritten, unknown, "old", false},
  };
  for (const auto& c : cases) {
    ScreenRun run;
    run.sys.set_today(today);
    const std::string& d = run.text_path;
    Lay(run.dir, {{"TODAYS.BAK", "new screen"}});
    if (c.Todays == kWritten) {
      Lay(run.dir, {{"TODAYS.ASC", c.OldScreen}});
      run.sys.set_written_on("TODAYS.ASC", c.Written);
    }

    EXPECT_EQ(RunRollOver(), -1) << c.What;

    EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), "new screen") << c.What;
    std::vector<std::string> want_lines;
    if (c.NewDay) {
      want_lines.push_back("Writing " + d + "YSTERDAY.ASC");
      EXPECT_EQ(Content(run.dir.Join("YSTERDAY.ASC")), c.OldScreen) << c.What;
    }
    EXPECT_EQ(run.sys.lines(), want_lines) << c.What;
    EXPECT_EQ(ListDir(run.dir.path()), c.NewDay ? "TODAYS.ASC YSTERDAY.ASC" : "TODAYS.ASC")
        << c.What;
  }
}

TEST(RollOverDayTest, TodaysAscThatCannotBeDeletedMakesTheRenameFail) {
  ScreenRun run;
  Lay(run.dir, {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", kDirectory}});

  EXPECT_EQ(RunRollOver(), kErrAccessDenied.number());

  EXPECT_EQ(run.sys.standard_output().substr(0, 18), "Error 005 at 0603:");
  EXPECT_EQ(Content(run.dir.Join("TODAYS.BAK")), "new screen");
  EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), kDirectory);
  EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC TODAYS.BAK");
  EXPECT_TRUE(run.sys.lines().empty());
}

// A TODAYS.ASC that is a link whose target cannot be reached (here a link
// to itself) is an entry all the same: it is erased and replaced, and the
// next run does not meet it again.
TEST(RollOverDayTest, UnreachableLinkAsTodaysAscIsReplaced) {
  ScreenRun run;
  Lay(run.dir, {{"TODAYS.BAK", "new screen"}});
  ASSERT_EQ(symlink("TODAYS.ASC", run.dir.Join("TODAYS.ASC").c_str()), 0);

  EXPECT_EQ(RunRollOver(), -1);

  EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), "new screen");
  EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC");
}

// Sizes are taken of TODAYS.ASC first. The old screen gets its second name
// YSTERDAY.ASC (made from the open file under YSTERDAY.NEW, dated today,
// renamed into place) before the new screen, written out to the disk,
// takes the place of TODAYS.ASC, in one step.
TEST(RollOverDayTest, OnANewDaySavesYesterdayBeforeTheNewScreenTakesItsPlace) {
  ScreenRun run;
  const std::string& d = run.text_path;
  FileMode = kOpenReadOnly;
  Lay(run.dir, {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}});

  EXPECT_EQ(RunRollOver(), -1);

  std::vector<std::string> changes;
  for (const auto& op : run.sys.operations()) {
    if (op.rfind("Inspect ", 0) != 0) changes.push_back(op);
  }
  const std::vector<std::string> want = {
      "FindEntry " + d + "TODAYS.ASC",
      "FindEntry " + d + "TODAYS.BAK",
      "ConsoleLine Writing " + d + "YSTERDAY.ASC",
      "OpenScreen " + d + "TODAYS.ASC",
      // The second name is not dated: the old screen shares its time, and
      // a kill before the new screen is in place must leave a new day.
      "HardLink " + d + "TODAYS.ASC -> " + d + "YSTERDAY.NEW",
      "Close " + d + "TODAYS.ASC",
      "Replace " + d + "YSTERDAY.NEW -> " + d + "YSTERDAY.ASC",
      "Flush " + d + "TODAYS.BAK",
      "Replace " + d + "TODAYS.BAK -> " + d + "TODAYS.ASC",
  };
  EXPECT_EQ(changes, want);
  EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC YSTERDAY.ASC");
}

TEST(RollOverDayTest, FailedConsoleLineEndsTheRunBeforeAnythingMoves) {
  ScreenRun run;
  Lay(run.dir, {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}});
  run.sys.FailKind("ConsoleLine", "", kErrGeneralFailure);

  EXPECT_EQ(RunRollOver(), kErrGeneralFailure.number());

  EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), "old screen!");
  EXPECT_EQ(Content(run.dir.Join("TODAYS.BAK")), "new screen");
  EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC TODAYS.BAK");
}

// YSTERDAY.ASC is replaced on a new day only when it was not written today:
// a second shrink of the screen on the same date (a call file missing for a
// moment) must not put this morning's screen over yesterday's. A date in
// the future is taken for an earlier one, as the clock may have been wrong.
TEST(RollOverDayTest, YesterdayWrittenTodayIsKept) {
  const LocalDate today{2026, 12, 7};
  const LocalDate yesterday{2026, 12, 6};
  const LocalDate future{2027, 1, 3};
  const LocalDate last_year_same_day{2025, 12, 7};
  static const struct {
    const char* What;
    bool HasYsterday;
    LocalDate Written;
    bool Smaller;  // the new screen is smaller than TODAYS.ASC
    bool Saved;    // YSTERDAY.ASC then holds the old TODAYS.ASC
  } cases[] = {
      {"no YSTERDAY.ASC, smaller", false, {}, true, true},
      {"no YSTERDAY.ASC, not smaller", false, {}, false, false},
      {"written yesterday, smaller", true, yesterday, true, true},
      {"written yesterday, not smaller", true, yesterday, false, false},
      {"written today, smaller", true, today, true, false},
      {"written today, not smaller", true, today, false, false},
      {"dated in the future, smaller", true, future, true, true},
      {"dated in the future, not smaller", true, future, false, false},
      {"the same day of another year, smaller", true, last_year_same_day, true, true},
  };
  for (const auto& c : cases) {
    ScreenRun run;
    run.sys.set_today(today);
    const std::string& d = run.text_path;
    Lay(run.dir,
        {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", c.Smaller ? "old screen!" : "old scree"}});
    run.sys.set_written_on("TODAYS.ASC", LocalDate{});  // the sizes decide
    if (c.HasYsterday) {
      PutFile(run.dir.Join("YSTERDAY.ASC"), "yesterday's screen");
      run.sys.set_written_on("YSTERDAY.ASC", c.Written);
    }

    EXPECT_EQ(RunRollOver(), -1) << c.What;

    EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), "new screen") << c.What;
    const std::string before = c.HasYsterday ? "yesterday's screen" : "<missing>";
    EXPECT_EQ(Content(run.dir.Join("YSTERDAY.ASC")), c.Saved ? "old screen!" : before) << c.What;
    std::vector<std::string> want_lines;
    if (c.Saved) want_lines.push_back("Writing " + d + "YSTERDAY.ASC");
    if (c.Smaller && !c.Saved) {
      want_lines.push_back("\xFE WARNING keeping " + d +
                           "YSTERDAY.ASC: it was written today, so this is not a new day");
    }
    EXPECT_EQ(run.sys.lines(), want_lines) << c.What;
    EXPECT_EQ(ListDir(run.dir.path()),
              c.Saved || c.HasYsterday ? "TODAYS.ASC YSTERDAY.ASC" : "TODAYS.ASC")
        << c.What;
  }
}

// Where the old screen cannot get a second name, it is copied (opened read
// only, whatever the open mode in force); a copy that fails in any way ends
// the run with its error and keeps both old screens, and leaves no part of a
// copy behind.
TEST(RollOverDayTest, YesterdayIsSavedWholeOrTheRunEndsWithBothScreensKept) {
  static const struct {
    const char* What;
    const char* Kind;
    const char* NamePart;
    DosError Error;
    int ExitCode;  // -1: the rollover completed
  } cases[] = {
      {"no second name: a copy", "HardLink", "", kErrAccessDenied, -1},
      {"the old screen cannot be opened", "OpenScreen", "TODAYS.ASC", kErrAccessDenied,
       kErrAccessDenied.number()},
      {"the copy cannot be created", "CreateNew", "YSTERDAY.NEW", kErrAccessDenied,
       kErrAccessDenied.number()},
      {"the disk fills up during the copy", "Write", "YSTERDAY.NEW", kErrDiskFull,
       kErrDiskFull.number()},
      {"a read of the old screen fails", "Read", "TODAYS.ASC", kErrGeneralFailure,
       kErrGeneralFailure.number()},
      {"the copy cannot be closed", "Close", "YSTERDAY.NEW", kErrGeneralFailure,
       kErrGeneralFailure.number()},
      {"the copy cannot be written out to the disk", "Flush", "YSTERDAY.NEW", kErrGeneralFailure,
       kErrGeneralFailure.number()},
      {"YSTERDAY.ASC cannot be replaced", "Replace", "YSTERDAY.ASC", kErrAccessDenied,
       kErrAccessDenied.number()},
  };
  const std::string old_screen(20000, 'o');  // three copy blocks
  for (const auto& c : cases) {
    ScreenRun run;
    const std::string& d = run.text_path;
    FileMode = kOpenReadWrite;
    Lay(run.dir, {{"TODAYS.BAK", "new screen"},
                  {"TODAYS.ASC", old_screen},
                  {"YSTERDAY.ASC", "the day before"}});
    const std::string kind = c.Kind;
    if (kind != "HardLink" && kind != "Replace") {
      // The copy is the way here: the file system gives no second name.
      run.sys.FailKind("HardLink", "", kErrAccessDenied);
    }
    run.sys.FailKind(c.Kind, c.NamePart, c.Error);

    const int code = RunRollOver();

    EXPECT_EQ(code, c.ExitCode) << c.What;
    if (c.ExitCode == -1) {
      EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), "new screen") << c.What;
      EXPECT_EQ(Content(run.dir.Join("YSTERDAY.ASC")), old_screen) << c.What;
      EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC YSTERDAY.ASC") << c.What;
      if (kind == "HardLink") {
        // The copy is written out to the disk before its rename.
        const auto& ops = run.sys.operations();
        const auto flush = std::find(ops.begin(), ops.end(), "Flush " + d + "YSTERDAY.NEW");
        const auto rename = std::find(ops.begin(), ops.end(),
                                      "Replace " + d + "YSTERDAY.NEW -> " + d + "YSTERDAY.ASC");
        EXPECT_TRUE(flush < rename && rename != ops.end()) << c.What;
      }
      continue;
    }
    EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), old_screen) << c.What;
    EXPECT_EQ(Content(run.dir.Join("YSTERDAY.ASC")), "the day before") << c.What;
    EXPECT_EQ(Content(run.dir.Join("TODAYS.BAK")), "new screen") << c.What;
    EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC TODAYS.BAK YSTERDAY.ASC") << c.What;
    char failure[16];
    std::snprintf(failure, sizeof failure, "Error %03d at ", c.ExitCode);
    EXPECT_EQ(run.sys.standard_output().rfind(failure, 0), 0u)
        << c.What << run.sys.standard_output();
    ASSERT_FALSE(run.sys.lines().empty()) << c.What;
    EXPECT_EQ(run.sys.lines().back().rfind("\xFE ERROR saving " + d + "YSTERDAY.ASC: ", 0), 0u)
        << c.What << ": " << run.sys.lines().back();
  }
}

// A YSTERDAY.ASC the running user may not write cannot take the old
// screen: the run ends with error 5 before TODAYS.ASC is replaced.
TEST(RollOverDayTest, ReadOnlyYesterdayEndsTheRunWithBothScreensKept) {
  ScreenRun run;
  Lay(run.dir,
      {{"TODAYS.BAK", "new screen"}, {"TODAYS.ASC", "old screen!"}, {"YSTERDAY.ASC", "kept"}});
  run.sys.MakeReadOnly("YSTERDAY.ASC");

  EXPECT_EQ(RunRollOver(), kErrAccessDenied.number());

  EXPECT_EQ(Content(run.dir.Join("TODAYS.ASC")), "old screen!");
  EXPECT_EQ(Content(run.dir.Join("YSTERDAY.ASC")), "kept");
  EXPECT_EQ(ListDir(run.dir.path()), "TODAYS.ASC TODAYS.BAK YSTERDAY.ASC");
}

}  // namespace
}  // namespace talvero
