// Whole runs of a board whose hub polls every fifteen minutes: COLLAPSE
// folds the repeats of one caller into one row, LINE labels a line's Baud
// column, and the online total is the time the calls took; talvero --check
// tells what COLLAPSE and LINE make of today's calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "program_runner.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/process.h"
#include "testing/record_fixtures.h"
#include "testing/screen_fixtures.h"

namespace talvero {
namespace {

// Lays out one fixed day of calls from three sources, a last-callers file, a dial-up mailer
// history and a binkd log, runs the program on it and compares the screens, the JSON feed and the
// check's report. The fixture writes the call files once per test; a test then writes its control
// file through Control, runs with kDay and reads the rows back with TodaysRows. The day has 16
// calls, 12 polls, 1 mailer call and 3 BBS calls, and the expected counts, minutes and row numbers
// follow from these. A call added to the fixture therefore changes expectations in nearly all the
// tests. The day number must agree with the dates in the fixtures.
constexpr int kDay = 14;
const char kPython[] = "/usr/bin/python3";
const char kJq[] = "/usr/bin/jq";

// Reads CALLS.JSON with Python's own parser (strict: no NaN, no
// duplicated names) and compares it with TODAYS.ASC as a caller sees it:
// the same rows in the same order, each row's times, caller, tag, fold
// count, line and Baud column, and the totals line. Prints "ok" and the
// number of rows, or what is wrong.
const char kFeedCheck[] = R"PY(
import json, re, sys
feed_path, screen_path = sys.argv[1], sys.argv[2]
def no_dups(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        sys.exit('a name twice')
    return dict(pairs)
feed = json.loads(open(feed_path, 'rb').read().decode('utf-8'), object_pairs_hook=no_dups,
                  parse_constant=lambda c: sys.exit('constant ' + c))
if feed['format'] != 'talvero-calls' or feed['version'] != 1:
    sys.exit('format')
if not re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d', feed['made']):
    sys.exit('made ' + feed['made'])
screen = open(screen_path, 'rb').read().decode('cp437')
lines = re.sub(r'\x0b\[[0-9A-F]{2}', '', screen).split('\r\n')
rows = []
for l in lines[5:]:
    if not l:
        break
    rows.append(l)
if len(rows) != len(feed['rows']):
    sys.exit('%d rows, the screen has %d' % (len(feed['rows']), len(rows)))
for i, (r, line) in enumerate(zip(feed['rows'], rows)):
    caller = r['caller']
    if r['node'] is not None:
        caller = caller.ljust(55 - len(r['node']) - 3 - (len(' x%d' % r['count']) if r['count'] > 1 else 0))
        caller = caller + ' [' + r['node'] + ']'
    if r['count'] > 1:
        caller += ' x%d' % r['count']
    baud = r['label'] if r['label'] is not None else ('IP' if r['speed'] is None else str(r['speed']))
    want = ' %s-%s %s  %d  %s' % (r['start'], r['end'], caller.ljust(55), r['line'], baud.rjust(5))
    if want != line:
        sys.exit('row %d: %r, the screen has %r' % (i, want, line))
    if r['source'] not in ('bbs', 'mailer', 'ip') or (r['source'] == 'bbs') != (r['node'] is None):
        sys.exit('row %d: source %s' % (i, r['source']))
totals = ' %d calls today (%d on bbs), total online time %s.' % (
    feed['calls'], feed['bbs_calls'], feed['online'])
if totals not in lines:
    sys.exit('totals %r' % totals)
print('ok', len(feed['rows']))
)PY";

// access returns 0 when the file may be executed; both tools are needed, since the JSON test runs
// them one after the other.
bool HavePythonAndJq() { return access(kPython, X_OK) == 0 && access(kJq, X_OK) == 0; }

// The hub's polls over binkd, every fifteen minutes from 09:00 to 11:45,
// ten seconds each.
std::string Polls() {
  std::string log;
  for (int i = 0; i < 12; ++i) {
    // Each session has its own id, 200 to 211, so the log's sessions can be told apart.
    BinkdSessionLog s;
    s.Date = "14 Dec";
    s.Id = std::to_string(200 + i);
    char start[16];
    char end[16];
    // Four polls make an hour: i = 5 gives hour 9 + 5 / 4 = 10 and minute (5 % 4) * 15 = 15, so
    // that poll runs from 10:15:05 to 10:15:15. The last one, i = 11, starts at 11:45:05.
    std::snprintf(start, sizeof start, "%02d:%02d:05", 9 + i / 4, (i % 4) * 15);
    std::snprintf(end, sizeof end, "%02d:%02d:15", 9 + i / 4, (i % 4) * 15);
    s.Start = start;
    s.End = end;
    s.Sys = "Nordlys Hub";
    s.Zyz = "Anna Berg";
    s.Address = "2:280/464@fidonet";
    log += s.Lines();
  }
  return log;
}

// clang-format off
std::string Row(const std::string& times, const std::string& caller, const std::string& line,
                const std::string& baud) {
  // The colour codes, \x0B with a bracket and two hex digits, take no room on the screen. Nothing
  // is padded here: the caller's text must come 55 characters wide and the Baud text 5, or the row
  // will not match.
  return " \x0B[09" + times + " \x0B[0B" + caller + "  \x0B[09" + line + "  \x0B[0B" + baud;
}
// clang-format on

class CollapseRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running. The call files carry fixed dates,
    // so on another day their calls would not be today's.
    if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
    // Anna twice in a row between two polls, Carl once between two others.
    dir_.Put("lastcall.bbs", RecordFile(std::vector<LastCallRecord>{
                                 LastCall(1, "Anna Berg", "Oslo", 38400, "10:02", "10:05"),
                                 LastCall(1, "Anna Berg", "Oslo", 38400, "10:06", "10:12"),
                                 LastCall(2, "Carl Dahl", "Umea", 2400, "11:20", "11:25")}));
    // The hub once more, by the dial-up mailer, after its last poll.
    dir_.Put("history.dat",
             RecordFile(std::vector<MailerHistoryRecord>{MailerRecord(
                 "14 Dec 26", "11:50", 3, 9600, "2:280/464.0", "Nordlys Hub", "Anna Berg")}));
    // The log writes the hub's address as 2:280/464@fidonet and the mailer's record as
    // 2:280/464.0; the rows show both as 2:280/464, which lets calls from the two sources fold
    // together.
    dir_.Put("binkd.log", Polls());
    dir_.MakeDir("txt");
  }

  std::vector<std::string> Control(const std::vector<std::string>& more) const {
    std::vector<std::string> lines = {"BBS Nordlys BBS", "TEXTPATH txt", "LASTCALL lastcall.bbs",
                                      "VELMOX 2 history.dat", "BINKD 5 binkd.log"};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  }

  // The rows of TODAYS.ASC, between the rule and the empty line.
  std::vector<std::string> TodaysRows() const {
    const std::vector<std::string> lines = ScreenLines(dir_.Get("txt/TODAYS.ASC"));
    std::vector<std::string> rows;
    // The first five lines are the screen's heading. The bound on i also ends the loop when no
    // empty line follows the rows.
    for (size_t i = 5; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(lines[i]);
    return rows;
  }

  ProgramDir dir_;
};

// The three texts are all 55 characters wide: the fold count takes its 3 characters from the
// blanks before the address, so the columns after it stay in place.
const std::string kHub = "Nordlys Hub, Anna Berg                      [2:280/464]";
const std::string kHubX5 = "Nordlys Hub, Anna Berg                   [2:280/464] x5";
const std::string kHubX3 = "Nordlys Hub, Anna Berg                   [2:280/464] x3";

// Calls fold when the same caller's follow each other with no other caller between. The polls from
// 09:00 to 10:00 make x5. The one at 10:15 comes just 15 minutes later, but Anna's calls lie
// between, so it opens a new row. The last row joins the polls of 11:30 and 11:45 with the mailer
// call of 11:50 to 11:53, and keeps the line and Baud text of its first call.
TEST_F(CollapseRun, RepeatsFoldIntoOneRowAndTheCountsStillCountCalls) {
  dir_.WriteControl(Control({"COLLAPSE 30", "LINE 1 Telnt"}));
  const ProcessResult r = dir_.Run(kDay);
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(TodaysRows(),
            (std::vector<std::string>{
                Row("09:00-10:00", kHubX5, "5", "   IP"),
                Row("10:02-10:12", "Anna Berg, Oslo x2                                     ", "1",
                    "Telnt"),
                Row("10:15-11:15", kHubX5, "5", "   IP"),
                Row("11:20-11:25", "Carl Dahl, Umea                                        ", "2",
                    " 2400"),
                Row("11:30-11:53", kHubX3, "5", "   IP"),
            }));
  // 16 calls, 3 of them on the BBS; the polls' 120 seconds are 2 minutes,
  // the other calls 3 + 6 + 5 + 3.
  const std::vector<std::string> todays = ScreenLines(dir_.Get("txt/TODAYS.ASC"));
  // The totals stand third from the end. The online time is 2 + 3 + 6 + 5 + 3 = 19 minutes, the
  // time of the calls themselves, not the longer spans the folded rows show.
  EXPECT_EQ(todays[todays.size() - 3],
            " \x0B[0B"
            "16"
            "\x0B[09 calls today ("
            "\x0B[0B"
            "3"
            "\x0B[09 on bbs), total online time 19 mins.");
  const std::vector<std::string> welcome = ScreenLines(dir_.Get("txt/WELCOME1.ASC"));
  // Guards the fixed positions used below, which would otherwise reach past the end of a short
  // screen.
  ASSERT_GE(welcome.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(welcome.begin() + 5, welcome.begin() + 10),
            std::vector<std::string>(TodaysRows()));
  EXPECT_EQ(welcome[11],
            " \x0B[09Total Minutes Online : \x0B[0B"
            "19 mins");
  EXPECT_EQ(welcome[12],
            " \x0B[09Total Callers Today  : \x0B[0B"
            "16");
}

// With HTMLPATH the run writes CALLS.JSON beside the pages: valid JSON that
// Python's parser and jq read, row for row what TODAYS.ASC shows.
TEST_F(CollapseRun, CallsJsonIsValidAndEqualsTheScreen) {
  if (!HavePythonAndJq()) GTEST_SKIP() << "python3 or jq is not installed (Debian: jq)";
  dir_.MakeDir("www");
  // Both passes use the same directory, so the second run replaces the screen and the feed of the
  // first before they are compared.
  for (const bool collapse : {true, false}) {
    std::vector<std::string> more = {"HTMLPATH www", "LINE 1 Telnt"};
    if (collapse) more.push_back("COLLAPSE 30");
    dir_.WriteControl(Control(more));
    const ProcessResult r = dir_.Run(kDay);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    // The script gets the feed as its first argument and the screen as its second.
    const ProcessResult check = RunProcess(
        {kPython, "-c", kFeedCheck, dir_.Path("www/CALLS.JSON"), dir_.Path("txt/TODAYS.ASC")});
    // A failed check leaves through sys.exit with a text, which Python writes to standard error;
    // joining both outputs puts that reason into the test's message.
    EXPECT_EQ(check.Out + check.Err, collapse ? "ok 5\n" : "ok 16\n");
    // tostring comes before join so that numbers and nulls print as plain text, and -r leaves off
    // the quotes around the result.
    const ProcessResult jq =
        RunProcess({kJq, "-r",
                    "[.version, .calls, .bbs_calls, .online_minutes, .collapse, (.rows | length), "
                    ".rows[1].caller, .rows[1].count, .rows[1].label, .rows[0].source, "
                    ".rows[0].speed] | map(tostring) | join(\"|\")",
                    dir_.Path("www/CALLS.JSON")});
    EXPECT_EQ(jq.ExitCode, 0) << jq.Err;
    EXPECT_EQ(jq.Out, collapse ? "1|16|3|19|30|5|Anna Berg, Oslo|2|Telnt|ip|null\n"
                               : "1|16|3|19|null|16|Nordlys Hub, Anna Berg|1|null|ip|null\n");
  }
}

TEST_F(CollapseRun, WithoutTheKeywordsEveryCallIsARow) {
  dir_.WriteControl(Control({}));
  const ProcessResult r = dir_.Run(kDay);
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  const std::vector<std::string> rows = TodaysRows();
  ASSERT_EQ(rows.size(), 16u);
  // A poll of ten seconds starts and ends within the same minute, so its row shows one time twice.
  EXPECT_EQ(rows[0], Row("09:00-09:00", kHub, "5", "   IP"));
  // Five polls, 09:00 to 10:00, take rows 0 to 4, which makes Anna's first call row 5. The
  // mailer's call, the latest of the day, is row 15.
  EXPECT_EQ(rows[5], Row("10:02-10:05", "Anna Berg, Oslo                                        ",
                         "1", "38400"));
  EXPECT_EQ(rows[15], Row("11:50-11:53", kHub, "2", " 9600"));
}

TEST_F(CollapseRun, BadValuesAreWarnedOfAndChangeNothing) {
  // The values lie just outside 1 to 1440, a line number is above 255, one label is missing and
  // one is a byte too long. The first four have no effect on the screens; the long label is cut
  // and still used.
  dir_.WriteControl(
      Control({"COLLAPSE 0", "COLLAPSE 1441", "LINE 300 Telnt", "LINE 2", "LINE 1 Telnet"}));
  const ProcessResult r = dir_.Run(kDay);
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  for (const char* warning : {
           "\xE2\x96\xA0 WARNING COLLAPSE 0: the minutes are 1 to 1440; this line folds nothing",
           "\xE2\x96\xA0 WARNING COLLAPSE 1441: the minutes are 1 to 1440; this line folds nothing",
           "\xE2\x96\xA0 WARNING LINE 300 Telnt: a line number of 0 to 255 and a label are wanted; "
           "this "
           "line labels nothing",
           "\xE2\x96\xA0 WARNING LINE 2: a line number of 0 to 255 and a label are wanted; this "
           "line "
           "labels nothing",
           "\xE2\x96\xA0 WARNING LINE 1 label \"Telnet\" is longer than 5 bytes: the screens show "
           "\"Telne\"",
       }) {
    // The console shows the mark as UTF-8.
    const std::vector<std::string> lines = r.lines();
    // The whole line has to match, not a part of it, so a changed ending is noticed as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(), warning), lines.end()) << warning << r.Out;
  }
  const std::vector<std::string> rows = TodaysRows();
  ASSERT_EQ(rows.size(), 16u);
  // "Telnet" has 6 bytes and the column 5, so "Telne" stands where the speed 38400 would be
  // without a label.
  EXPECT_EQ(rows[5], Row("10:02-10:05", "Anna Berg, Oslo                                        ",
                         "1", "Telne"));
}

TEST_F(CollapseRun, CheckTellsWhatCollapseAndLineMakeOfToday) {
  dir_.WriteControl(Control({"COLLAPSE 30", "LINE 1 Telnt", "LINE 7 Modem", "LINE 2 Dialup"}));
  const ProcessResult r = dir_.Run(kDay, {"--check"});
  EXPECT_EQ(r.ExitCode, 1) << r.Out;
  // The folded rows hold 5 + 2 + 5 + 3 = 15 calls in 4 rows; Carl's single call is the fifth row
  // and the sixteenth call.
  for (const char* line : {
           "line 7: LINE 1: its calls show \"Telnt\" in the Baud column\n",
           "line 9: problem: LINE label \"Dialup\" is 6 bytes long: the Baud column holds 5, and "
           "a run shows its first 5\n",
           "line 6: COLLAPSE 30: 15 calls of today fold into 4 rows; the screens show 5 rows "
           "for 16 calls\n",
           "line 8: LINE 7: no call of today came in on this line\n",
       }) {
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;
  }
  EXPECT_EQ(r.Out.find("line 7: LINE 1: no call"), std::string::npos) << r.Out;
}

}  // namespace
}  // namespace talvero
