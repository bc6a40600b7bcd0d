// Whole runs of the program that end in the screen files: a normal day, a
// new day, and each way the writing or the replacement of the screens can
// fail. Every file of the text directory is checked byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"
#include "testing/screen_fixtures.h"

namespace talvero {
namespace {

// Every run below is on the 14th of the month.
constexpr int kDay = 14;

// What a directory holds, names sorted, a directory shown with a "/".
std::string Listing(const std::string& dir) {
  return talvero::Listing(dir, ListingMarks::kDirectories);
}

// The day's calls: a BBS caller on line 1, and a mailer connection on the
// mailer's line 120 at 115200 with its node tag; a mailer connection of
// yesterday is left out. In start-time order the mailer call comes first.
// clang-format off
const std::string kMailerRow =
    " \x0B[09" "09:30-09:42 \x0B[0B" "Mail Point, Bremen                           [2:280/17]"
    "  \x0B[09" "120" "  \x0B[0B" "115200";
const std::string kBbsRow =
    " \x0B[09" "14:05-14:20 \x0B[0B" "Anna Berg, Oslo                                        "
    "  \x0B[09" "1" "  \x0B[0B" "28800";

// The table both screens show, between blank lines.
const std::string kTable = std::string() +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    kMailerRow + "\r\n" +
    kBbsRow + "\r\n" +
    "\r\n";

const std::string kTodays = std::string() +
    "\r\n" +
    " \x0B[0B" "Calls todays at " "Nordlys BBS" "\r\n" +
    kTable +
    " \x0B[0B" "2" "\x0B[09 calls today (" "\x0B[0B" "1"
        "\x0B[09 on bbs), total online time " "27 mins" "." "\r\n" +
    "\r\n" +
    kPrompt;

const std::string kWelcome = std::string() +
    "\x0C" "\r\n" +
    " \x0B[0B" "Last 12 calls to " "Nordlys BBS" "\r\n" +
    kTable +
    " \x0B[09" "Total Minutes Online : " "\x0B[0B" "27 mins" "\r\n" +
    " \x0B[09" "Total Callers Today  : " "\x0B[0B" "2" "\r\n" +
    " \x0B[09" "Bbs Callers Today    : " "\x0B[0B" "1" "\r\n" +
    "\r\n" +
    kPrompt;
// clang-format on

// The console lines of the screen phase of a run on the day of the screens
// in place, and of the first run of a new day, which keeps the old screen
// as yesterday's.
const std::vector<std::string> kNormalDayLines = {
    "Sorting (2 calls)",
    "writing txt/TODAYS.ASC",
    "writing txt/WELCOME1.ASC",
};
const std::vector<std::string> kNewDayLines = {
    "Sorting (2 calls)",
    "writing txt/TODAYS.ASC",
    "Writing txt/YSTERDAY.ASC",
    "writing txt/WELCOME1.ASC",
};

// A board's program directory: the control file, the two call sources and
// the text directory txt, which holds the given files beforehand.
class ScreensRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
    WriteControl("txt");
    dir_.Put("lastcall.bbs", RecordFile(std::vector<LastCallRecord>{
                                 LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20")}));
    dir_.Put(
        "history.dat",
        RecordFile(std::vector<MailerHistoryRecord>{
            MailerRecord("14 Dec 26", "09:30", 12, 115200, "2:280/17.0", "Mail Point", "Bremen"),
            MailerRecord("13 Dec 26", "10:00", 5, 33600, "2:280/18.0", "Other Day", "Bremen"),
        }));
    dir_.MakeDir("txt");
  }

  void WriteControl(const std::string& text_path) const {
    dir_.WriteControl({
        "; screens of the test board",
        "BBS Nordlys BBS",
        "TEXTPATH " + text_path,
        "LASTCALL lastcall.bbs",
        "VELMOX 120 history.dat",
    });
  }

  std::string Txt(const std::string& name) const { return "txt/" + name; }

  // The screens' directory holds exactly the entries `listing` names, and
  // those of `screens` with these bytes.
  void ExpectTxt(const std::string& listing,
                 const std::vector<std::pair<std::string, std::string>>& screens) const {
    EXPECT_EQ(Listing(dir_.Path("txt")), listing);
    for (const auto& [name, bytes] : screens) EXPECT_EQ(dir_.Get(Txt(name)), bytes) << name;
  }

  // The console lines of the screen phase: from "Sorting" on.
  static std::vector<std::string> ScreenLines(const ProcessResult& r) {
    std::vector<std::string> lines = r.lines();
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("Sorting (", 0) == 0; });
    return std::vector<std::string>(it, lines.end());
  }

  // The run ended with this exit code and a failure line that begins
  // "Error NNN at UUUU:", after these console lines from "Sorting" on.
  static void ExpectFailed(const ProcessResult& r, int exit_code, const std::string& failure,
                           const std::vector<std::string>& lines) {
    EXPECT_EQ(r.ExitCode, exit_code);
    EXPECT_EQ(r.Out.substr(0, 18), failure) << r.Out;
    EXPECT_EQ(ScreenLines(r), lines);
  }

  ProgramDir dir_;
};

TEST_F(ScreensRun, NormalDayReplacesTodaysScreenAndLeavesYesterdayAlone) {
  dir_.Put(Txt("TODAYS.ASC"), "this morning's short screen");
  dir_.Put(Txt("YSTERDAY.ASC"), "yesterday's screen");

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ScreenLines(r), kNormalDayLines);
  ExpectTxt("TODAYS.ASC WELCOME1.ASC YSTERDAY.ASC", {{"TODAYS.ASC", kTodays},
                                                     {"WELCOME1.ASC", kWelcome},
                                                     {"YSTERDAY.ASC", "yesterday's screen"}});
}

TEST_F(ScreensRun, FirstRunLeavesNoTemporaryFile) {
  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0);
  ExpectTxt("TODAYS.ASC WELCOME1.ASC", {{"TODAYS.ASC", kTodays}, {"WELCOME1.ASC", kWelcome}});
}

// A screen already in place byte for byte is left as it is, the same file
// with its permissions, and marked written now; one that differs in a byte
// is replaced. Either way no temporary file stays.
TEST_F(ScreensRun, ScreenAlreadyInPlaceIsLeftAsItIsAndMarkedWritten) {
  std::string one_byte_off = kTodays;
  one_byte_off[one_byte_off.size() / 2] ^= 1;
  struct tm noon = {};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 11;
  noon.tm_mday = kDay;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const time_t run_noon = mktime(&noon);
  static const struct {
    const char* label;
    bool todays_differs;
    mode_t todays_mode;  // a read-only TODAYS.ASC is replaced like any other
  } kCases[] = {
      {"both in place", false, 0644},
      {"both in place, TODAYS.ASC read-only", false, 0444},
      {"TODAYS.ASC one byte off", true, 0644},
      {"TODAYS.ASC one byte off and read-only", true, 0444},
  };
  for (const auto& c : kCases) {
    ProgramDir dir;
    for (const char* name : {"lastcall.bbs", "history.dat"}) dir.Put(name, dir_.Get(name));
    dir.WriteControl(
        {"BBS Nordlys BBS", "TEXTPATH txt", "LASTCALL lastcall.bbs", "VELMOX 120 history.dat"});
    dir.MakeDir("txt");
    dir.Put("txt/TODAYS.ASC", c.todays_differs ? one_byte_off : kTodays);
    dir.Put("txt/WELCOME1.ASC", kWelcome);
    struct stat before[2];
    const char* const kNames[] = {"txt/TODAYS.ASC", "txt/WELCOME1.ASC"};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(0, chmod(dir.Path(kNames[i]).c_str(), i == 0 ? c.todays_mode : 0644));
      dir.MarkSecondAgo(kNames[i]);
      ASSERT_EQ(0, stat(dir.Path(kNames[i]).c_str(), &before[i]));
    }

    const ProcessResult r = dir.Run(kDay);

    EXPECT_EQ(r.ExitCode, 0) << c.label << " " << r.Out;
    EXPECT_EQ(Listing(dir.Path("txt")), "TODAYS.ASC WELCOME1.ASC") << c.label;
    EXPECT_EQ(dir.Get("txt/TODAYS.ASC"), kTodays) << c.label;
    EXPECT_EQ(dir.Get("txt/WELCOME1.ASC"), kWelcome) << c.label;
    for (int i = 0; i < 2; ++i) {
      struct stat after;
      ASSERT_EQ(0, stat(dir.Path(kNames[i]).c_str(), &after)) << c.label;
      const bool replaced = i == 0 && c.todays_differs;
      EXPECT_EQ(after.st_ino != before[i].st_ino, replaced) << c.label << " " << kNames[i];
      EXPECT_EQ(after.st_mode & 07777, before[i].st_mode & 07777) << c.label << " " << kNames[i];
      // Dated by the run's clock (noon of the faked day); the screens were
      // dated a moment before the run by the real one.
      EXPECT_NE(after.st_mtime, before[i].st_mtime) << c.label << " " << kNames[i];
      EXPECT_GE(after.st_mtime, run_noon) << c.label << " " << kNames[i];
    }
  }
}

TEST_F(ScreensRun, NewDayKeepsThePreviousScreenAsYesterday) {
  const std::string yesterday = "the full screen of yesterday" + std::string(3000, '.');
  dir_.Put(Txt("todays.asc"), yesterday);
  dir_.MarkOld(Txt("todays.asc"));
  dir_.Put(Txt("YSTERDAY.ASC"), "the day before yesterday");
  dir_.MarkOld(Txt("YSTERDAY.ASC"));
  dir_.Put(Txt("WELCOME1.ASC"), std::string(4000, 'w'));

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(ScreenLines(r), kNewDayLines);
  // The lower-case entry is replaced under its own spelling.
  ExpectTxt("WELCOME1.ASC YSTERDAY.ASC todays.asc",
            {{"todays.asc", kTodays}, {"YSTERDAY.ASC", yesterday}, {"WELCOME1.ASC", kWelcome}});
}

// The first run after midnight may find as many calls as the night's last
// run did (the BBS's call file counts calls of every date): the old screen's
// date, not its size, tells the new day.
TEST_F(ScreensRun, NewDateKeepsYesterdayEvenWhenTheScreenIsAsLong) {
  dir_.Put(Txt("TODAYS.ASC"), kTodays);
  dir_.MarkOld(Txt("TODAYS.ASC"));

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(ScreenLines(r), kNewDayLines);
  ExpectTxt("TODAYS.ASC WELCOME1.ASC YSTERDAY.ASC",
            {{"TODAYS.ASC", kTodays}, {"YSTERDAY.ASC", kTodays}});
}

// A TODAYS.BAK that a killed run left behind is removed before the new
// screen is written, even when it is a link: the new screen never goes
// through it to the file it leads to.
TEST_F(ScreensRun, LeftoverTodaysBakIsRemovedNotWrittenThrough) {
  dir_.Put(Txt("TODAYS.ASC"), "the screen the BBS shows now");
  dir_.Put("elsewhere.txt", "not a screen");
  ASSERT_EQ(symlink("../elsewhere.txt", dir_.Path(Txt("TODAYS.BAK")).c_str()), 0);

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  ExpectTxt("TODAYS.ASC WELCOME1.ASC", {{"TODAYS.ASC", kTodays}});
  EXPECT_EQ(dir_.Get("elsewhere.txt"), "not a screen");
}

TEST_F(ScreensRun, TodaysAscThatCannotBeDeletedLeavesTheNewScreenInTodaysBak) {
  dir_.MakeDir(Txt("TODAYS.ASC"));

  const ProcessResult r = dir_.Run(kDay);

  ExpectFailed(r, 5, "Error 005 at 0603:",
               {"Sorting (2 calls)", "writing txt/TODAYS.ASC",
                kMark + " ERROR replacing txt/TODAYS.ASC with txt/TODAYS.BAK: access denied"});
  ExpectTxt("TODAYS.ASC/ TODAYS.BAK", {{"TODAYS.BAK", kTodays}});
}

TEST_F(ScreensRun, YesterdayThatIsADirectoryDoesNotStopTheRollover) {
  dir_.Put(Txt("TODAYS.ASC"), "the full screen of yesterday" + std::string(3000, '.'));
  dir_.MarkOld(Txt("TODAYS.ASC"));
  dir_.MakeDir(Txt("YSTERDAY.ASC"));

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  const std::vector<std::string> want = {
      "Sorting (2 calls)",
      "writing txt/TODAYS.ASC",
      "Writing txt/YSTERDAY.ASC",
      "\xE2\x96\xA0 WARNING txt/YSTERDAY.ASC is a directory; yesterday's screen is not saved",
      "writing txt/WELCOME1.ASC",
  };
  EXPECT_EQ(ScreenLines(r), want);
  ExpectTxt("TODAYS.ASC WELCOME1.ASC YSTERDAY.ASC/",
            {{"TODAYS.ASC", kTodays}, {"WELCOME1.ASC", kWelcome}});
}

TEST_F(ScreensRun, MissingTextDirectoryFailsAtTheCreateAndChangesNothing) {
  WriteControl("missing");
  const std::string before = Listing(dir_.dir());

  const ProcessResult r = dir_.Run(kDay);

  ExpectFailed(r, 3, "Error 003 at 0602:",
               {"Sorting (2 calls)", "writing missing/TODAYS.ASC",
                kMark + " ERROR creating missing/TODAYS.BAK: path not found"});
  EXPECT_EQ(Listing(dir_.dir()), before);
  EXPECT_EQ(Listing(dir_.Path("txt")), "");
}

// The caller's name and city come from what the caller typed: display codes
// in them (here clear screen and pause) reach the screens as "?".
TEST_F(ScreensRun, CallersCannotPlaceDisplayCodesInTheScreens) {
  // clang-format off
  dir_.Put("lastcall.bbs", RecordFile(std::vector<LastCallRecord>{LastCall(
                               1, "Eve\x0C", "\x01" "Kiel", 28800, "14:05", "14:20")}));
  // clang-format on

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 0);
  // clang-format off
  const std::string row =
      " \x0B[09" "14:05-14:20 \x0B[0B" "Eve?, ?Kiel                                            "
      "  \x0B[09" "1" "  \x0B[0B" "28800";
  // clang-format on
  EXPECT_NE(dir_.Get(Txt("TODAYS.ASC")).find("\r\n" + row + "\r\n"), std::string::npos);
  EXPECT_NE(dir_.Get(Txt("WELCOME1.ASC")).find("\r\n" + row + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace talvero
