// HIDE lines in whole runs: the calls of the callers they name are left out
// of both screens and of every count, wherever the HIDE line stands, and
// talvero --check lists each HIDE line with the calls it leaves out.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

// Every run below is on the 14th of the month.
constexpr int kDay = 14;

// The day's calls: four BBS callers and three mailer connections, each at
// its own start time, so that a row tells which call it is.
void LayOutCalls(const ProgramDir& dir) {
  dir.PutCallFiles(
      {
          LastCall(1, "Anna Berg", "Oslo", 28800, "08:00", "08:10"),
          LastCall(1, "Sysop", "Home", 9600, "09:00", "09:30"),
          LastCall(2, "Sysop Two", "Home", 9600, "10:00", "10:05"),
          LastCall(2, "Bert Kalm", "Turku", 2400, "11:00", "11:01"),
      },
      {
          MailerRecord("14 Dec 26", "12:00", 3, 33600, "2:280/17.0", "Mail Point", "Bremen"),
          MailerRecord("14 Dec 26", "13:00", 4, 33600, "2:280/18.0", "Hub", "Sysop"),
          MailerRecord("14 Dec 26", "14:00", 5, 33600, "2:280/19.0", "Gate", "Nord"),
          // another day: never counted, hidden or not
          MailerRecord("13 Dec 26", "15:00", 5, 33600, "2:280/20.0", "Gate", "Nord"),
      });
}

const char* const kStarts[] = {"08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00"};

// The start times of the rows of a screen, in their order.
std::string RowStarts(const std::string& screen) {
  std::string starts;
  for (const char* s : kStarts) {
    if (screen.find(std::string(" \x0B[09") + s + "-") != std::string::npos) {
      starts += (starts.empty() ? "" : " ") + std::string(s);
    }
  }
  return starts;
}

TEST(HideRun, LeavesOutExactlyTheCallsNamedWhereverTheLineStands) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
  static const struct {
    const char* Label;
    std::vector<std::string> Above;  // lines before the call lines
    std::vector<std::string> Below;  // lines after them
    const char* Starts;              // rows of the screens
    int Calls, Bbs;
  } kCases[] = {
      {"no HIDE", {}, {}, "08:00 09:00 10:00 11:00 12:00 13:00 14:00", 7, 4},
      // Sysop is the BBS caller of 09:00 and the second name part of the
      // mailer connection of 13:00; "Sysop Two" is another name.
      {"above the call lines", {"HIDE Sysop"}, {}, "08:00 10:00 11:00 12:00 14:00", 5, 3},
      {"below the call lines", {}, {"HIDE Sysop"}, "08:00 10:00 11:00 12:00 14:00", 5, 3},
      {"letter case", {"hide SYSOP"}, {}, "08:00 10:00 11:00 12:00 14:00", 5, 3},
      {"spaces around the name", {}, {"HIDE    sysop   "}, "08:00 10:00 11:00 12:00 14:00", 5, 3},
      {"a prefix hides nothing",
       {"HIDE Sys"},
       {},
       "08:00 09:00 10:00 11:00 12:00 13:00 14:00",
       7,
       4},
      {"the longer name alone",
       {"HIDE Sysop Two"},
       {},
       "08:00 09:00 11:00 12:00 13:00 14:00",
       6,
       3},
      {"the first mailer name part",
       {},
       {"HIDE mail point"},
       "08:00 09:00 10:00 11:00 13:00 14:00",
       6,
       4},
      {"the second mailer name part",
       {"HIDE bremen"},
       {},
       "08:00 09:00 10:00 11:00 13:00 14:00",
       6,
       4},
      {"a BBS caller's city is no name",
       {"HIDE Oslo"},
       {},
       "08:00 09:00 10:00 11:00 12:00 13:00 14:00",
       7,
       4},
      {"several HIDE lines",
       {"HIDE Anna Berg", "HIDE Gate"},
       {"HIDE Bert Kalm", "HIDE Hub"},
       "09:00 10:00 12:00",
       3,
       2},
      {"every call",
       {"HIDE Anna Berg", "HIDE Sysop", "HIDE Sysop Two"},
       {"HIDE Bert Kalm", "HIDE Bremen", "HIDE Gate"},
       "",
       0,
       0},
  };
  for (const auto& c : kCases) {
    ProgramDir dir;
    LayOutCalls(dir);
    std::vector<std::string> control = {"BBS Nordlys BBS", "TEXTPATH txt"};
    control.insert(control.end(), c.Above.begin(), c.Above.end());
    control.push_back("LASTCALL lastcall.bbs");
    control.push_back("VELMOX 3 history.dat");
    control.insert(control.end(), c.Below.begin(), c.Below.end());
    dir.WriteControl(control);

    const ProcessResult r = dir.Run(kDay);

    ASSERT_EQ(r.ExitCode, 0) << c.Label << r.Out << r.Err;
    const std::string todays = dir.Get("txt/TODAYS.ASC");
    const std::string welcome = dir.Get("txt/WELCOME1.ASC");
    EXPECT_EQ(RowStarts(todays), c.Starts) << c.Label;
    EXPECT_EQ(RowStarts(welcome), c.Starts) << c.Label;
    const std::string calls = std::to_string(c.Calls);
    const std::string bbs = std::to_string(c.Bbs);
    EXPECT_NE(
        todays.find(" \x0B[0B" + calls + "\x0B[09 calls today (\x0B[0B" + bbs + "\x0B[09 on bbs)"),
        std::string::npos)
        << c.Label;
    EXPECT_NE(welcome.find("Total Callers Today  : \x0B[0B" + calls + "\r\n"), std::string::npos)
        << c.Label;
    EXPECT_NE(welcome.find("Bbs Callers Today    : \x0B[0B" + bbs + "\r\n"), std::string::npos)
        << c.Label;
    // The console says nothing per hidden call; its count is of the calls kept.
    const std::vector<std::string> lines = r.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Sorting (" + calls + " calls)"), lines.end())
        << c.Label;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find(kMark), std::string::npos) << c.Label << ": " << line;
    }
  }
}

TEST(HideRun, AHideLineWithoutANameHidesNothingAndSaysSo) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
  ProgramDir dir;
  LayOutCalls(dir);
  // Spaces alone behind the keyword are no name either.
  dir.WriteControl({"TEXTPATH txt", "HIDE", "hide   ", "LASTCALL lastcall.bbs"});

  const ProcessResult r = dir.Run(kDay);

  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  const std::string warning = kMark + " WARNING empty HIDE line; it hides nothing";
  const std::vector<std::string> want = {
      "Reading " + dir.dir() + "TALVERO.CTL",
      warning,
      warning,
      "Reading lastcall.bbs",
      "Sorting (4 calls)",
  };
  std::vector<std::string> lines = r.lines();
  auto from = std::find(lines.begin(), lines.end(), want[0]);
  ASSERT_NE(from, lines.end());
  EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(want.size())), want);
}

TEST(HideRun, CheckListsEachHideLineWithTheCallsItLeavesOut) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
  ProgramDir dir;
  LayOutCalls(dir);
  dir.WriteControl({
      "TEXTPATH txt",
      "HIDE Sysop",
      "LASTCALL lastcall.bbs",
      "VELMOX 3 history.dat",
      "HIDE nobody",
      "HIDE",
      "HIDE  gate ",
  });

  const ProcessResult r = dir.Run(kDay, {"--check"});

  EXPECT_EQ(r.ExitCode, 1) << r.Out;
  for (const std::string& want : {
           std::string("line 3: LASTCALL " + dir.dir() +
                       "lastcall.bbs: 4 records, 3 count today, 1 more left out by HIDE\n"),
           std::string("line 4: VELMOX line 3, " + dir.dir() +
                       "history.dat: 4 records, 1 count today, 2 more left out by HIDE\n"),
           std::string("line 6: problem: HIDE without a name: it hides nothing\n"),
           std::string("line 2: HIDE \"Sysop\": 2 calls of today left out\n"
                       "line 5: HIDE \"nobody\": 0 calls of today left out\n"
                       "line 7: HIDE \"gate \": 1 call of today left out\n"
                       "calls counted: 4 (a run takes at most 800)\n"),
       }) {
    EXPECT_NE(r.Out.find(want), std::string::npos) << want << "\nin:\n" << r.Out;
  }
}

}  // namespace
}  // namespace talvero
