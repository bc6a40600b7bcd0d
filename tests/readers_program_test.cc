// The whole program reading its control file and call sources: the console
// lines of the reading phase, the number of calls sorted and the exit code.
// The mailer's date filter runs under faketime on a chosen day.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

// The banner: an empty line, two lines of text and another empty line.
constexpr size_t kBannerLines = 4;

// The console lines after the banner, up to and including the "Sorting"
// line when there is one; the screen writers' lines are not looked at here,
// nor the warning that no TEXTPATH line was read (the control file's tests
// tell when it comes).
std::vector<std::string> ReadingLines(const ProcessResult& r) {
  // Fewer than four lines give an empty result instead of a read past the end, since the loop
  // below then never starts.
  std::vector<std::string> lines = r.lines();
  std::vector<std::string> out;
  for (size_t i = kBannerLines; i < lines.size(); ++i) {
    // With position 0, rfind can match only at the start of the line, so this is a prefix test; a
    // path containing the same words further on would not be dropped.
    if (lines[i].rfind("\xE2\x96\xA0 WARNING no TEXTPATH line: ", 0) == 0) continue;
    out.push_back(lines[i]);
    // The line is stored before the loop ends, so "Sorting (" is the last element when the run got
    // that far. A run that stops earlier has every remaining line compared, so a stray message
    // after an error fails the test.
    if (lines[i].rfind("Sorting (", 0) == 0) break;
  }
  return out;
}

std::string ManyCalls(int n) {
  std::vector<LastCallRecord> records;
  for (int i = 0; i < n; ++i) {
    std::string name = "Caller " + std::to_string(i);
    records.push_back(LastCall(1, name.c_str(), "Town", 2400, "10:00", "10:05"));
  }
  return RecordFile(records);
}

// Without a control file the run names the full path it tried and tells where to copy the example
// from, yet it counts as a normal end.
TEST(ReadersProgramTest, AMissingControlFileEndsTheRunWithExitCode0) {
  ProgramDir p;
  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 0);
  // An ASSERT, because lines()[1] below would read past the end if the banner were missing.
  ASSERT_GE(r.lines().size(), kBannerLines);
  EXPECT_EQ(r.lines()[1].rfind("TALVERO v1.0", 0), 0u);
  EXPECT_EQ(ReadingLines(r), (std::vector<std::string>{
                                 "Reading " + p.dir() + "TALVERO.CTL",
                                 kMark + " ERROR opening " + p.dir() + "TALVERO.CTL file",
                                 kMark + " ERROR TALVERO.CTL is looked for in " + p.dir() +
                                     ": copy " + kExampleControlFile + " there and edit it",
                             }));
  // Out is empty although lines() is not: the console lines do not go to standard output, which
  // the tests below see used for the failure line.
  EXPECT_EQ(r.Out, "");
  EXPECT_FALSE(p.Has("TODAYS.ASC"));
}

// The file has three records, among them one call that crosses midnight and one that starts and
// ends in the same minute; two are expected to be sorted.
TEST(ReadersProgramTest, ReadsTheLastCallsFileAndSortsItsCalls) {
  ProgramDir p;
  p.Put("LASTCALL.BBS", RecordFile(std::vector<LastCallRecord>{
                            LastCall(1, "Ann", "Kiel", 14400, "14:05", "14:20"),
                            LastCall(2, "Bo", "Rome", 2400, "23:58", "00:03"),  // past midnight
                            LastCall(1, "Cy", "Oslo", 9600, "09:00", "09:00"),
                        }));
  // Covers the line forms together: the comment line and the BBS line print nothing, a lower-case
  // keyword works, and an empty line is reported as an unknown keyword with an empty name. A
  // second LASTCALL that cannot be opened does not lose the calls already read.
  p.WriteControl(
      {"; the BBS", "BBS Test Board", "lastcall LASTCALL.BBS", "FOO bar", "", "LASTCALL NONE.BBS"});
  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(ReadingLines(r), (std::vector<std::string>{
                                 "Reading " + p.dir() + "TALVERO.CTL",
                                 "Reading LASTCALL.BBS",
                                 kMark + " ERROR unknown keyword FOO",
                                 kMark + " ERROR unknown keyword ",
                                 "Reading NONE.BBS",
                                 kMark + " ERROR opening NONE.BBS",
                                 "Sorting (2 calls)",
                             }));
}

// A keyword without a file name is treated as a file with an empty name, and a directory as a file
// that cannot be opened. The last entry must still be read after these four failures, and the
// console shows its name as the control file spells it, not as found on disk.
TEST(ReadersProgramTest, FilesThatCannotBeOpenedAreSkipped) {
  ProgramDir p;
  p.MakeDir("ADIR");
  p.MakeDir("data");
  p.Put("data/LastCall.Bbs", ManyCalls(2));
  // DOS-style names: "\" is the separator and case does not matter.
  p.WriteControl(
      {"LASTCALL", "VELMOX 1", "LASTCALL ADIR", "VELMOX 1 ADIR", "LASTCALL DATA\\LASTCALL.BBS"});
  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(ReadingLines(r), (std::vector<std::string>{
                                 "Reading " + p.dir() + "TALVERO.CTL",
                                 "Reading ",
                                 kMark + " ERROR opening ",
                                 "Reading ",
                                 kMark + " ERROR opening ",
                                 "Reading ADIR",
                                 kMark + " ERROR opening ADIR",
                                 "Reading ADIR",
                                 kMark + " ERROR opening ADIR",
                                 "Reading DATA\\LASTCALL.BBS",
                                 "Sorting (2 calls)",
                             }));
}

// A file that ends inside a record is fatal, unlike one that cannot be opened: the whole records
// before the break do not save the run.
TEST(ReadersProgramTest, APartialRecordEndsTheRunWith100BeforeAnyScreen) {
  for (const char* keyword : {"LASTCALL", "VELMOX 1"}) {
    SCOPED_TRACE(keyword);
    ProgramDir p;
    bool mailer = std::string(keyword) == "VELMOX 1";
    // The mailer file is one whole record and 7 stray bytes, the last-calls file two whole records
    // and 50 stray bytes.
    p.Put("CALLS", mailer ? RecordBytes(MailerRecord("01", "10:00", 5, 0, "", "A", "B")) + "partial"
                          : ManyCalls(2) + std::string(50, 'z'));
    p.WriteControl({std::string(keyword) + " CALLS", "BBS never reached"});
    ProcessResult r = p.Run();
    EXPECT_EQ(r.ExitCode, 100);
    // regex_match must cover all of Out, so the failure line has to be the only output there; the
    // address itself may be any two groups of four hex digits.
    EXPECT_TRUE(std::regex_match(r.Out, std::regex("Error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << r.Out;
    EXPECT_EQ(ReadingLines(r), (std::vector<std::string>{
                                   "Reading " + p.dir() + "TALVERO.CTL",
                                   "Reading CALLS",
                                   kMark + " ERROR reading CALLS: file ends inside a record",
                               }));
    // The control file has no TEXTPATH line, so the screens are looked for in the program
    // directory itself.
    EXPECT_FALSE(p.Has("TODAYS.ASC"));
    EXPECT_FALSE(p.Has("TODAYS.BAK"));
  }
}

// The limit of 800 holds for all call files together: ONE.BBS fills the table and loses 801 - 800
// = 1 call, then TWO.BBS loses all 3. Each file gets its own report, and the run still ends with
// 0.
TEST(ReadersProgramTest, CallsBeyond800AreSkippedAndReported) {
  ProgramDir p;
  p.Put("ONE.BBS", ManyCalls(801));
  p.Put("TWO.BBS", ManyCalls(3));
  p.WriteControl({"LASTCALL ONE.BBS", "LASTCALL TWO.BBS"});
  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(ReadingLines(r), (std::vector<std::string>{
                                 "Reading " + p.dir() + "TALVERO.CTL",
                                 "Reading ONE.BBS",
                                 kMark + " ERROR call table full, 1 calls skipped in ONE.BBS",
                                 "Reading TWO.BBS",
                                 kMark + " ERROR call table full, 3 calls skipped in TWO.BBS",
                                 "Sorting (800 calls)",
                             }));
}

TEST(ReadersProgramTest, TheMailerTakesOnlyTodaysDayOfTheMonth) {
  if (!HaveFaketime()) {
    GTEST_SKIP() << "faketime is not installed: the date filter is tested on chosen days "
                    "under faketime (install the faketime package)";
  }
  ProgramDir p;
  // The dates vary what a day filter could confuse: another month and year with the same day, a
  // day without its leading zero, and 17, which also ends in 7.
  p.Put("HISTORY.DAT", RecordFile(std::vector<MailerHistoryRecord>{
                           MailerRecord("07 Dec 2026", "10:00", 15, 33600, "2:280/1.0", "A", "B"),
                           MailerRecord("07 Nov 2025", "11:00", 5, 33600, "", "C", "D"),
                           MailerRecord("7 Dec 2026", "12:00", 5, 33600, "", "E", "F"),
                           MailerRecord("07 Dec 2026", "23:50", 20, 33600, "", "past", "midnight"),
                           MailerRecord("06 Dec 2026", "13:00", 5, 33600, "", "G", "H"),
                           MailerRecord("17 Dec 2026", "14:00", 5, 33600, "", "I", "J"),
                       }));
  p.Put("LASTCALL.BBS", ManyCalls(1));
  p.WriteControl({"VELMOX 2 HISTORY.DAT", "LASTCALL LASTCALL.BBS"});
  // Day 6 and day 17 each match one mailer record, 1 + 1 = 2; day 8 matches none, which leaves the
  // BBS call alone. That call counts on every day.
  static const struct {
    int Day;
    int Calls;  // the one BBS call and the mailer's of that day
  } kDays[] = {{7, 3}, {6, 2}, {17, 2}, {8, 1}};
  for (const auto& d : kDays) {
    SCOPED_TRACE("day " + std::to_string(d.Day));
    // The same directory serves all four runs, so later ones find what earlier ones wrote. This
    // does not disturb the comparison, which stops at the "Sorting" line.
    ProcessResult r = p.Run(d.Day);
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(ReadingLines(r), (std::vector<std::string>{
                                   "Reading " + p.dir() + "TALVERO.CTL",
                                   "Reading HISTORY.DAT",
                                   "Reading LASTCALL.BBS",
                                   "Sorting (" + std::to_string(d.Calls) + " calls)",
                               }));
  }
}

}  // namespace
}  // namespace talvero
