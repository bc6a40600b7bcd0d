// The built program with and without STATS: without it a run writes what
// it always wrote and nothing more; with it the history's screens come
// beside the others, HIDE leaves names out of the top callers, and the
// pages of the new screens are valid HTML5 (html5lib, strict).

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

const char kPython[] = "/usr/bin/python3";

void LayOutCalls(const ProgramDir& dir) {
  dir.PutCallFiles(
      {
          LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20"),
          LastCall(2, "Bo <b>Kalm</b>", "Turku & Abo", 9600, "09:00", "09:30"),
          LastCall(1, "Anna Berg", "Oslo", 28800, "18:00", "18:02"),
      },
      {
          MailerRecord("14 Dec 26", "08:30", 12, 33600, "2:280/17.0", "Mail", "Point"),
          MailerRecord("15 Dec 26", "08:30", 3, 33600, "2:280/17.0", "Mail", "Point"),
      });
  dir.MakeDir("www");
}

std::vector<std::string> Control(bool stats, const std::vector<std::string>& more = {}) {
  std::vector<std::string> lines = {"BBS Nordlys", "TEXTPATH txt", "LASTCALL lastcall.bbs",
                                    "VELMOX 3 history.dat"};
  if (stats) lines.push_back("STATS");
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The console's lines but those that name the history's files.
std::vector<std::string> WithoutHistoryLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const auto& l : lines) {
    if (l.find("ACTIVITY.") == std::string::npos && l.find("TOPCALL.") == std::string::npos) {
      kept.push_back(l);
    }
  }
  return kept;
}

TEST(StatsProgramTest, WithoutStatsARunWritesWhatItAlwaysWrote) {
  ProgramDir without, with;
  for (ProgramDir* d : {&without, &with}) LayOutCalls(*d);
  without.WriteControl(Control(false));
  with.WriteControl(Control(true));
  const ProcessResult a = without.Run(14);
  const ProcessResult b = with.Run(14);
  ASSERT_EQ(a.ExitCode, 0) << a.Err;
  ASSERT_EQ(b.ExitCode, 0) << b.Err;
  EXPECT_EQ(a.Out, b.Out);
  EXPECT_EQ(Listing(without.Path("txt")), "TODAYS.ASC WELCOME1.ASC");
  EXPECT_EQ(Listing(with.Path("txt")),
            "ACTIVITY.ASC CALLDAYS.DAT TODAYS.ASC TOPCALL.ASC WELCOME1.ASC");
  EXPECT_EQ(without.Get("txt/TODAYS.ASC"), with.Get("txt/TODAYS.ASC"));
  EXPECT_EQ(without.Get("txt/WELCOME1.ASC"), with.Get("txt/WELCOME1.ASC"));
  // The lines are the same but for the directory that the control file
  // is read from.
  std::vector<std::string> a_lines = a.lines();
  std::vector<std::string> b_lines = WithoutHistoryLines(b.lines());
  for (std::string& l : a_lines) {
    if (l.find(without.dir()) != std::string::npos)
      l.replace(l.find(without.dir()), without.dir().size(), "$D/");
  }
  for (std::string& l : b_lines) {
    if (l.find(with.dir()) != std::string::npos)
      l.replace(l.find(with.dir()), with.dir().size(), "$D/");
  }
  EXPECT_EQ(a_lines, b_lines);
}

TEST(StatsProgramTest, TopCallersCountTheMonthAndLeaveHiddenNamesOut) {
  ProgramDir dir;
  LayOutCalls(dir);
  dir.WriteControl(Control(true));
  ASSERT_EQ(dir.Run(14).ExitCode, 0);
  ASSERT_EQ(dir.Run(14).ExitCode, 0);
  const std::string top = dir.Get("txt/TOPCALL.ASC");
  // Anna Berg: 2 calls, 17 minutes; Bert: 1 call, 30 minutes; Oslo 2 calls.
  EXPECT_NE(top.find(" 1 \x0B[0B"
                     "Anna Berg            2"),
            std::string::npos)
      << top;
  EXPECT_NE(top.find(" 1 \x0B[0B"
                     "Bo <b>Kalm</b>      30"),
            std::string::npos)
      << top;
  EXPECT_NE(top.find(" 1 \x0B[0B"
                     "Oslo                 2"),
            std::string::npos)
      << top;

  dir.WriteControl(Control(true, {"HIDE Anna Berg"}));
  ASSERT_EQ(dir.Run(15).ExitCode, 0);
  const std::string hidden = dir.Get("txt/TOPCALL.ASC");
  EXPECT_EQ(hidden.find("Anna Berg"), std::string::npos) << hidden;
  EXPECT_EQ(hidden.find("Oslo"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find("Bo <b>Kalm</b>"), std::string::npos) << hidden;
}

// html5lib's strict parser fails on any parse error; the text of the <pre>
// block is the screen's, colour codes dropped.
const char kPageCheck[] = R"PY(
import re, sys
import html5lib
raw = open(sys.argv[1], 'rb').read()
doc = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(raw.decode('utf-8'))
blocks = [''.join(p.itertext()) for p in doc.iter('pre')]
screen = open(sys.argv[2], 'rb').read().decode('cp437')
screen = re.sub(r'\x0b\[[0-9A-F]{2}', '', screen).replace('\x0c', '').replace('\x01', '_')
screen = screen.replace('\r\n', '\n')
if blocks != [screen]:
    sys.exit('text %r, the screen %r' % (blocks, screen))
print('ok')
)PY";

TEST(StatsProgramTest, PagesOfTheNewScreensAreValidHtml) {
  if (access(kPython, X_OK) != 0 || RunProcess({kPython, "-c", "import html5lib"}).ExitCode != 0) {
    GTEST_SKIP() << "python3-html5lib is not installed";
  }
  ProgramDir dir;
  LayOutCalls(dir);
  dir.WriteControl(Control(true, {"HTMLPATH www"}));
  ASSERT_EQ(dir.Run(14).ExitCode, 0);
  for (const char* name : {"ACTIVITY", "TOPCALL"}) {
    const ProcessResult r =
        RunProcess({kPython, "-c", kPageCheck, dir.Path(std::string("www/") + name + ".HTM"),
                    dir.Path(std::string("txt/") + name + ".ASC")});
    EXPECT_EQ(r.Out + r.Err, "ok\n") << name;
  }
}

}  // namespace
}  // namespace talvero
