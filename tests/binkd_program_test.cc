// Whole runs with a binkd log beside the BBS's and the mailer's files: the
// sessions of the day on the screens among the other calls, in start-time
// order, with "IP" for their speed; and talvero --check on BINKD lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/record_fixtures.h"
#include "testing/screen_fixtures.h"

namespace talvero {
namespace {

// Every run below is on the 14th of December.
constexpr int kDay = 14;

// Yesterday's session, then today's: one at 08:00; two that start in the
// same minute as the mailer's call and end in the other order; a failed one.
std::string TheLog() {
  // Lies wholly on the 13th, so a run on the 14th puts it on no screen and --check counts it
  // neither as a session of today nor as left out.
  const BinkdSessionLog yesterday = {.Date = "13 Dec",
                                     .Start = "22:00:00",
                                     .End = "22:10:00",
                                     .Id = "90",
                                     .Sys = "Old",
                                     .Zyz = "One",
                                     .Address = "1:1/1@fidonet"};
  // Lasts 165 seconds. Its row shows 08:00-08:02, the seconds cut off, and the address without
  // "@fidonet".
  const BinkdSessionLog first = {.Date = "14 Dec",
                                 .Start = "08:00:10",
                                 .End = "08:02:55",
                                 .Id = "100",
                                 .Sys = "Nordlys Hub",
                                 .Zyz = "Anna Berg",
                                 .Address = "2:280/464@fidonet"};
  // Appears on no screen; --check reports it as the one failed session.
  const BinkdSessionLog failed = {.Date = "14 Dec",
                                  .Start = "12:00:00",
                                  .End = "12:00:30",
                                  .Id = "95",
                                  .Sys = "Bad",
                                  .Zyz = "Link",
                                  .Address = "2:2/2@fidonet",
                                  .Ok = false};
  // The lines of sessions 101 and 102 alternate, so only the number in brackets tells which
  // session a line belongs to. 102 sends no SYS or ZYZ line, and its host, without the port,
  // stands in for the names; 101 has a SYS name only and becomes "Late Hub,". 102 starts a second
  // later but is done first.
  return yesterday.Lines() + first.Lines() +
         BinkdLogLine("14 Dec", "09:30:01", "101", "incoming session with hub.example [1.2.3.4]") +
         BinkdLogLine("14 Dec", "09:30:02", "102", "outgoing session with 127.0.0.1:24554") +
         BinkdLogLine("14 Dec", "09:30:03", "102", "addr: 2:280/5.1@fidonet") +
         BinkdLogLine("14 Dec", "09:30:03", "101", "SYS Late Hub") +
         BinkdLogLine("14 Dec", "09:30:03", "101", "addr: 2:280/6@fidonet") +
         BinkdLogLine("14 Dec", "09:31:00", "102",
                      "done (to 2:280/5.1@fidonet, OK, S/R: 1/0 (10/0 bytes))") +
         BinkdLogLine("14 Dec", "09:35:00", "101",
                      "done (from 2:280/6@fidonet, OK, S/R: 0/1 (0/10 bytes))") +
         failed.Lines();
}

// clang-format off
std::string Row(const std::string& times, const std::string& caller, const std::string& line,
                const std::string& baud) {
  // Nothing is padded here: the caller text must already fill its column, blanks and address
  // included.
  return " \x0B[09" + times + " \x0B[0B" + caller + "  \x0B[09" + line + "  \x0B[0B" + baud;
}
const std::string kRows[] = {
    Row("08:00-08:02", "Nordlys Hub, Anna Berg                      [2:280/464]", "5", "   IP"),
    Row("09:30-09:42", "Mail Point, Bremen                           [2:280/17]", "120", "115200"),
    Row("09:30-09:31", "127.0.0.1                                     [2:280/5]", "5", "   IP"),
    Row("09:30-09:35", "Late Hub,                                     [2:280/6]", "5", "   IP"),
    Row("14:05-14:20", "Anna Berg, Oslo                                        ", "1", "28800"),
};
// clang-format on

class BinkdRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log's dates are fixed, so on any other day its sessions would not be today's. A skip in
    // SetUp keeps the test body from running.
    if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
    // One BBS call and one mailer call; with the log's three good sessions of the day they make
    // the five calls the tests expect. The mailer's 12 minutes from 09:30 give the row's 09:42.
    dir_.PutCallFiles(
        {LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20")},
        {MailerRecord("14 Dec 26", "09:30", 12, 115200, "2:280/17.0", "Mail Point", "Bremen")});
    dir_.Put("binkd.log", TheLog());
    // The number after VELMOX and BINKD is what their rows show as the line, 120 and 5; the BBS
    // call brings its line, 1, in its own record.
    dir_.WriteControl({"BBS Nordlys BBS", "TEXTPATH txt", "LASTCALL lastcall.bbs",
                       "VELMOX 120 history.dat", "BINKD 5 binkd.log"});
  }

  // GoogleTest builds a new fixture for each test, so every test starts with its own directory.
  ProgramDir dir_;
};

TEST_F(BinkdRun, SessionsStandAmongTheOtherCallsInStartTimeOrder) {
  const ProcessResult r = dir_.Run(kDay);
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  const std::vector<std::string> lines = r.lines();
  // An assertion, since the range below reaches up to lines.begin() + 9.
  ASSERT_GE(lines.size(), 9u);
  // Fixes the order in which the files are read, the binkd log last, and the number of calls that
  // reach the sorting.
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 4, lines.begin() + 9),
      (std::vector<std::string>{"Reading " + dir_.dir() + "TALVERO.CTL", "Reading lastcall.bbs",
                                "Reading history.dat", "Reading binkd.log", "Sorting (5 calls)"}));
  std::string rows;
  for (const std::string& row : kRows) rows += row + "\r\n";
  // The BBS call's 15 minutes and the mailer's 12, and the sessions' 165,
  // 58 and 299 seconds of the log, 522 seconds: 9 minutes.
  // clang-format off
  const std::string todays = std::string() +
      "\r\n" " \x0B[0B" "Calls todays at Nordlys BBS" "\r\n" "\r\n" +
      kHeader + "\r\n" + kRule + "\r\n" + rows + "\r\n" +
      " \x0B[0B" "5" "\x0B[09 calls today (" "\x0B[0B" "1"
          "\x0B[09 on bbs), total online time " "36 mins" "." "\r\n" "\r\n" +
      kPrompt;
  // Has the same rows as the other screen but begins with ^L and ends in three totals. The 36
  // minutes are 15 + 12 + 9: 522 seconds are 8.7 minutes, and cutting them to 8 would give 35.
  // Only the call from lastcall.bbs counts as a BBS caller.
  const std::string welcome = std::string() +
      "\x0C" "\r\n" " \x0B[0B" "Last 12 calls to Nordlys BBS" "\r\n" "\r\n" +
      kHeader + "\r\n" + kRule + "\r\n" + rows + "\r\n" +
      " \x0B[09" "Total Minutes Online : " "\x0B[0B" "36 mins" "\r\n" +
      " \x0B[09" "Total Callers Today  : " "\x0B[0B" "5" "\r\n" +
      " \x0B[09" "Bbs Callers Today    : " "\x0B[0B" "1" "\r\n" "\r\n" +
      kPrompt;
  // clang-format on
  EXPECT_EQ(dir_.Get("txt/TODAYS.ASC"), todays);
  EXPECT_EQ(dir_.Get("txt/WELCOME1.ASC"), welcome);
}

// A HIDE name leaves out a session whose SYS or ZYZ name it is; the host
// that stands in for missing names is no caller's name.
TEST_F(BinkdRun, HideLeavesOutTheSessionsOfItsSysOrZyzName) {
  struct Case {
    const char* name;
    std::vector<std::string> hide;
    std::vector<int> rows;  // of kRows, in order
  };
  // "Anna Berg" takes away two rows, the session with that ZYZ name and the BBS call of the same
  // caller. Case and surrounding blanks make no difference, but the whole name has to match, so
  // "Nordlys" hides nothing.
  const Case cases[] = {
      {"the SYS name, in other case", {"HIDE nordlys HUB"}, {1, 2, 3, 4}},
      {"the ZYZ name, with spaces around", {"HIDE   Anna Berg  "}, {1, 2, 3}},
      {"a SYS name without a ZYZ", {"HIDE Late Hub"}, {0, 1, 2, 4}},
      {"only the beginning of a name", {"HIDE Nordlys"}, {0, 1, 2, 3, 4}},
      {"the host is not a name", {"HIDE 127.0.0.1"}, {0, 1, 2, 3, 4}},
  };
  // All cases share one directory. The control file and the screen are written anew for each, so
  // the screen has to be read after that case's own run.
  for (const Case& c : cases) {
    std::vector<std::string> control = {"BBS Nordlys BBS", "TEXTPATH txt", "LASTCALL lastcall.bbs",
                                        "VELMOX 120 history.dat", "BINKD 5 binkd.log"};
    control.insert(control.end(), c.hide.begin(), c.hide.end());
    dir_.WriteControl(control);
    const ProcessResult r = dir_.Run(kDay);
    ASSERT_EQ(r.ExitCode, 0) << c.name << r.Out;
    const std::string todays = dir_.Get("txt/TODAYS.ASC");
    std::vector<int> shown;
    // Looks each row up separately, so this tells which rows are present, not their order; the
    // test above checks the order.
    for (int i = 0; i < 5; ++i) {
      if (todays.find(kRows[i] + "\r\n") != std::string::npos) shown.push_back(i);
    }
    EXPECT_EQ(shown, c.rows) << c.name;
    const std::string sorting = "Sorting (" + std::to_string(c.rows.size()) + " calls)";
    EXPECT_NE(r.Err.find(sorting), std::string::npos) << c.name << r.Err;

    const ProcessResult check = dir_.Run(kDay, {"--check"});
    // The text about HIDE counts binkd sessions only, so a hidden BBS call, row 4, is taken off.
    // With "Anna Berg" rows 1, 2 and 3 remain: 2 are hidden, one of them the BBS call, which
    // leaves ", 1 more left out by HIDE".
    const size_t hidden = 5 - c.rows.size();
    // back() finds row 4 only because the indexes are listed in ascending order; the test for
    // empty comes first because back() needs an element.
    const bool bbs_hidden = c.rows.empty() || c.rows.back() != 4;
    const size_t binkd_hidden = hidden - (bbs_hidden ? 1 : 0);
    const std::string more =
        binkd_hidden == 0 ? "" : ", " + std::to_string(binkd_hidden) + " more left out by HIDE";
    // The line end is part of the search, so when no session is hidden any further words after
    // "address" make the test fail.
    EXPECT_NE(check.Out.find("0 without an address" + more + "\n"), std::string::npos)
        << c.name << check.Out;
  }
}

// The three lines stand for a good log, a readable file that is no log, and a line with both a bad
// number and a file that does not exist. The second gives one problem and the third two, which
// makes the 3 at the end and the exit code 1. The calls counted are the first log's three
// sessions.
TEST_F(BinkdRun, CheckReportsEachBinkdLine) {
  dir_.Put("notes.txt", "just some text\nnot a log\n");
  dir_.WriteControl({"BINKD 5 binkd.log", "BINKD 6 notes.txt", "BINKD x none.log"});
  const ProcessResult r = dir_.Run(kDay, {"--check"});
  EXPECT_EQ(r.ExitCode, 1);
  // The directory ends in a slash, as the paths built from it show; the TEXTPATH message names it
  // without one, so the last character is cut off there.
  const std::string d = dir_.dir();
  const std::string want =
      "line 1: BINKD line 5, " + d +
      "binkd.log: 3 sessions count today; left out: 1 failed, 0 unfinished, 0 without an "
      "address\n"
      "line 2: BINKD line 6, " +
      d +
      "notes.txt: 0 sessions count today; left out: 0 failed, 0 unfinished, 0 without an "
      "address\n"
      "line 2: problem: no line of binkd's form (\"+ 24 Dec 17:10:40 [123] ...\") in its last "
      "64 KiB: not a binkd log?\n"
      "line 3: problem: BINKD line number \"x\" is not a number: a run uses line 0\n"
      "line 3: problem: BINKD cannot open \"none.log\": file not found; a run reports it and "
      "reads on\n"
      "no TEXTPATH line: the screens are written into " +
      d.substr(0, d.size() - 1) +
      "\n"
      "calls counted: 3 (a run takes at most 800)\n"
      "3 problems found\n";
  const size_t at = r.Out.find("line 1:");
  ASSERT_NE(at, std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.substr(at), want);
}

}  // namespace
}  // namespace talvero
