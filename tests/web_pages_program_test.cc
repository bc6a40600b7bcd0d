// HTMLPATH in whole runs: the pages a run writes beside its screens are
// valid HTML5 by html5lib's strict parser, show the text of their screens
// row by row and callers' bytes only as text, agree with talvero-view
// --html, follow the screens' rules for putting a file in place, and are
// whole after a kill or on a full disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

constexpr int kDay = 14;
const char kPython[] = "/usr/bin/python3";

// Checks a page against its screen file with html5lib in strict mode, which
// fails on any parse error: only the elements and attributes of a screen
// page, no script, the UTF-8 declared, and the text of each <pre> block
// equal to the screen's text between two ^L, row by row, worked out here
// from the screen's bytes alone (code page 437 by Python's codec, colour
// codes dropped, ^A shown as "_", other control bytes as ^X); a viewport
// for phones, and every link to a page that is there beside it. Prints
// "ok", the title, the heading (the BBS name and the screen's title), the
// time it was made and the links ("here:" the page itself, "a:" a link and
// its target), or what is wrong.
const char kPageCheck[] = R"PY(
import os, re, sys
import html5lib
page_path, screen_path = sys.argv[1], sys.argv[2]
raw = open(page_path, 'rb').read()
raw.decode('utf-8')
parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
doc = parser.parse(raw)
allowed = {'html': {'lang'}, 'head': set(), 'meta': {'charset', 'name', 'content'},
           'title': set(), 'style': set(), 'body': set(), 'h1': set(), 'h2': set(),
           'p': {'class'}, 'nav': set(), 'a': {'href'}, 'strong': set(), 'pre': {'class'},
           'span': {'class', 'title'}, 'div': {'class'}}
for e in doc.iter():
    if not isinstance(e.tag, str):
        continue
    if e.tag not in allowed:
        sys.exit('element ' + e.tag)
    for a in e.attrib:
        if a not in allowed[e.tag]:
            sys.exit('attribute ' + a + ' of ' + e.tag)
meta = doc.find('head/meta')
if meta is None or meta.get('charset') != 'utf-8':
    sys.exit('no utf-8 declared')
viewport = [m for m in doc.iter('meta') if m.get('name') == 'viewport']
if len(viewport) != 1 or 'width=device-width' not in viewport[0].get('content'):
    sys.exit('no viewport for phones')
links = []
for e in doc.find('body/nav'):
    if e.tag == 'a':
        if not os.path.exists(os.path.join(os.path.dirname(page_path), e.get('href'))):
            sys.exit('a link to ' + e.get('href') + ', which is not there')
        links.append('a:' + e.get('href') + ':' + e.text)
    else:
        links.append('here:' + e.text)
blocks = [''.join(p.itertext()) for p in doc.iter('pre')]
screen = open(screen_path, 'rb').read().decode('cp437')
screen = re.sub(r'\x0b\[[0-9A-F]{2}', '', screen)
want = []
for part in screen.split('\x0c'):
    if not part:
        continue
    part = part.replace('\r\n', '\n').replace('\x01', '_')
    part = re.sub(r'[\x00-\x09\x0b-\x1f\x7f]',
                  lambda m: '^?' if m.group() == '\x7f' else '^' + chr(ord(m.group()) + 64), part)
    want.append(part)
if len(blocks) != len(want):
    sys.exit('%d blocks, the screen has %d' % (len(blocks), len(want)))
for b, w in zip(blocks, want):
    got_rows, want_rows = b.split('\n'), w.split('\n')
    for i, (g, x) in enumerate(zip(got_rows, want_rows)):
        if g != x:
            sys.exit('row %d: %r, the screen has %r' % (i, g, x))
    if len(got_rows) != len(want_rows):
        sys.exit('%d rows, the screen has %d' % (len(got_rows), len(want_rows)))
print('ok')
print(doc.find('head/title').text)
print(doc.find('body/h1').text)
print(doc.find('body/h2').text if doc.find('body/h2') is not None else '-')
print(doc.find('body/p').text)
print(' '.join(links))
)PY";

bool HaveHtml5lib() {
  return access(kPython, X_OK) == 0 && RunProcess({kPython, "-c", "import html5lib"}).ExitCode == 0;
}

// "ok", the title and the heading, or the first fault found.
std::string CheckPage(const ProgramDir& dir, const std::string& page, const std::string& screen) {
  ProcessResult r = RunProcess({kPython, "-c", kPageCheck, dir.Path(page), dir.Path(screen)});
  return r.Out + r.Err;
}

// The callers of the day, two of them hostile: markup, quotes, ampersands,
// control bytes and C1 bytes in the fields a caller or a remote system
// fills.
void LayOutCalls(const ProgramDir& dir) {
  dir.Put(
      "lastcall.bbs",
      RecordFile(std::vector<LastCallRecord>{
          LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20"),
          LastCall(2, "<script>alert(1)</script>", "a&b \"q\" 'x' &amp;", 9600, "09:00", "09:30"),
          LastCall(3, "\x01\x0b[0C\x0c\x1b[2J\x7f", "\x80\x85\x9b\x9f\xff", 2400, "10:00", "10:05"),
      }));
  dir.Put("history.dat", RecordFile(std::vector<MailerHistoryRecord>{
                             MailerRecord("14 Dec 26", "08:30", 12, 33600, "2:280/17<i>.0",
                                          "Mail</pre>Point", "-->Bremen"),
                         }));
  dir.MakeDir("txt");
  dir.MakeDir("www");
}

std::vector<std::string> Control(const std::string& html_path) {
  std::vector<std::string> lines = {"BBS Nordlys <b>&amp; \"BBS\"", "TEXTPATH txt",
                                    "LASTCALL lastcall.bbs", "VELMOX 3 history.dat"};
  if (!html_path.empty()) lines.push_back("HTMLPATH " + html_path);
  return lines;
}

std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first) {
  auto it = std::find(lines.begin(), lines.end(), first);
  return std::vector<std::string>(it, lines.end());
}

std::string ViewBinary() { return fs::path(TALVERO_BINARY).parent_path() / "talvero-view"; }

class WebPagesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed; the runs need a fixed day";
    LayOutCalls(dir_);
  }
  ProgramDir dir_;
};

TEST_F(WebPagesRun, PagesAreValidHtmlThatShowsTheScreensAndTheCallersBytesAsText) {
  if (!HaveHtml5lib()) {
    GTEST_SKIP() << "/usr/bin/python3 with html5lib is not installed (Debian: python3-html5lib)";
  }
  // A new day, so that all three pages are written.
  dir_.Put("txt/TODAYS.ASC", std::string(20000, 'y'));
  dir_.MarkOld("txt/TODAYS.ASC");
  dir_.WriteControl(Control("www"));

  const ProcessResult r = dir_.Run(kDay);

  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // The pages come once every screen is in place, in the screens' order.
  const std::vector<std::string> want = {
      "Sorting (4 calls)",        "writing txt/TODAYS.ASC", "Writing txt/YSTERDAY.ASC",
      "writing txt/WELCOME1.ASC", "writing www/TODAYS.HTM", "writing www/YSTERDAY.HTM",
      "writing www/WELCOME1.HTM", "writing www/CALLS.JSON",
  };
  EXPECT_EQ(From(r.lines(), "Sorting (4 calls)"), want);
  EXPECT_EQ(Listing(dir_.Path("www")), "CALLS.JSON TODAYS.HTM WELCOME1.HTM YSTERDAY.HTM");
  const std::string title = "Nordlys <b>&amp; \"BBS\"";
  // Each is headed by the BBS name and its screen's title, made at the
  // run's 12:00, and links to the two others.
  EXPECT_EQ(CheckPage(dir_, "www/TODAYS.HTM", "txt/TODAYS.ASC"),
            "ok\nCalls todays at " + title + "\n" + title + "\nCalls todays at " + title +
                "\nupdated 12:00\n"
                "here:Today a:YSTERDAY.HTM:Yesterday a:WELCOME1.HTM:Last 12 calls\n");
  EXPECT_EQ(CheckPage(dir_, "www/WELCOME1.HTM", "txt/WELCOME1.ASC"),
            "ok\nLast 12 calls to " + title + "\n" + title + "\nLast 12 calls to " + title +
                "\nupdated 12:00\n"
                "a:TODAYS.HTM:Today a:YSTERDAY.HTM:Yesterday here:Last 12 calls\n");
  // Yesterday's screen is one long line: the title is what of it lies in
  // the part of the screen a title is looked for in.
  EXPECT_EQ(CheckPage(dir_, "www/YSTERDAY.HTM", "txt/YSTERDAY.ASC"),
            "ok\n" + std::string(1024, 'y') + "\n" + title + "\n" + std::string(1024, 'y') +
                "\nupdated 12:00\n"
                "a:TODAYS.HTM:Today here:Yesterday a:WELCOME1.HTM:Last 12 calls\n");
  // The hostile fields reach the page, as text.
  const std::string todays = dir_.Get("www/TODAYS.HTM");
  EXPECT_NE(todays.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(todays.find("a&amp;b &quot;q&quot; 'x' &amp;amp;"), std::string::npos);
  EXPECT_NE(todays.find("Mail&lt;/pre&gt;Point"), std::string::npos);
}

// The viewer shows every screen a run writes, a BBS name that holds a NUL
// byte (which the screens take as it is) included.
TEST_F(WebPagesRun, ThePageAgreesWithTheViewerButForTheHeading) {
  if (!fs::exists(ViewBinary())) GTEST_SKIP() << "talvero-view is not built";
  const std::string name = Control("www")[0];
  std::string with_nul = name;
  with_nul.insert(8, 1, '\0');
  for (const std::string& bbs : {name, with_nul}) {
    SCOPED_TRACE(bbs.size());
    std::vector<std::string> control = Control("www");
    control[0] = bbs;
    dir_.WriteControl(control);
    ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
    ASSERT_NE(dir_.Get("txt/TODAYS.ASC").find(bbs.substr(4)), std::string::npos);

    for (const char* screen : {"TODAYS", "WELCOME1"}) {
      const std::string asc = std::string("txt/") + screen + ".ASC";
      ProcessResult view = RunProcess({ViewBinary(), "--html", asc}, dir_.dir());
      ASSERT_EQ(view.ExitCode, 0) << view.Err;
      // The viewer heads the screen with its file's name, the run's page
      // with the board's heading, from <h1> to the end of its links.
      std::string page = dir_.Get(std::string("www/") + screen + ".HTM");
      const size_t at = page.find("<h1>");
      const size_t end = page.find("</nav>\n");
      ASSERT_TRUE(at != std::string::npos && end != std::string::npos && at < end) << screen;
      page.replace(at, end + 7 - at, "<h1>" + asc + "</h1>\n");
      EXPECT_EQ(view.Out, page) << screen;
    }
  }
}

// A page links only to the pages that are there: on a normal day of a
// first installation there is no yesterday's page to link to; once an
// earlier day's run has left one, the pages link to it.
TEST_F(WebPagesRun, PagesLinkOnlyToPagesThatExist) {
  if (!HaveHtml5lib()) {
    GTEST_SKIP() << "/usr/bin/python3 with html5lib is not installed (Debian: python3-html5lib)";
  }
  dir_.WriteControl(Control("www"));
  ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
  EXPECT_EQ(Listing(dir_.Path("www")), "CALLS.JSON TODAYS.HTM WELCOME1.HTM");
  const std::string title = "Nordlys <b>&amp; \"BBS\"";
  const std::string head = "ok\nCalls todays at " + title + "\n" + title + "\nCalls todays at " +
                           title + "\nupdated 12:00\n";
  EXPECT_EQ(CheckPage(dir_, "www/TODAYS.HTM", "txt/TODAYS.ASC"),
            head + "here:Today a:WELCOME1.HTM:Last 12 calls\n");
  dir_.Put("www/YSTERDAY.HTM", "yesterday's page of an earlier run");
  ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
  EXPECT_EQ(CheckPage(dir_, "www/TODAYS.HTM", "txt/TODAYS.ASC"),
            head + "here:Today a:YSTERDAY.HTM:Yesterday a:WELCOME1.HTM:Last 12 calls\n");
}

// YSTERDAY.HTM is written exactly when YSTERDAY.ASC is; without HTMLPATH
// no page is written at all.
TEST_F(WebPagesRun, YesterdaysPageExactlyWhenYesterdaysScreenIsWritten) {
  static const struct {
    const char* Label;
    bool HtmlPath;
    bool NewDay;         // the old TODAYS.ASC is of an earlier day
    bool YsterdayToday;  // YSTERDAY.ASC was already written today
    const char* Www;     // what www holds afterwards
  } kCases[] = {
      {"a normal day", true, false, false, "CALLS.JSON TODAYS.HTM WELCOME1.HTM"},
      {"a new day", true, true, false, "CALLS.JSON TODAYS.HTM WELCOME1.HTM YSTERDAY.HTM"},
      {"a second new day on one date: yesterday is kept", true, true, true,
       "CALLS.JSON TODAYS.HTM WELCOME1.HTM"},
      {"no HTMLPATH", false, true, false, ""},
  };
  for (const auto& c : kCases) {
    ProgramDir dir;
    LayOutCalls(dir);
    dir.WriteControl(Control(c.HtmlPath ? "www" : ""));
    // A file written just now is one of the run's day (faketime dates the
    // files as it dates the clock).
    // A new day: the old screen is larger than the new one and of an
    // earlier date; a normal day: smaller, and of today.
    dir.Put("txt/TODAYS.ASC", c.NewDay ? std::string(20000, 'y') : "short");
    if (c.NewDay) dir.MarkOld("txt/TODAYS.ASC");
    dir.Put("txt/YSTERDAY.ASC", "the day before");
    if (!c.YsterdayToday) dir.MarkOld("txt/YSTERDAY.ASC");

    const ProcessResult r = dir.Run(kDay);

    ASSERT_EQ(r.ExitCode, 0) << c.Label << r.Out;
    EXPECT_EQ(Listing(dir.Path("www")), c.Www) << c.Label;
    EXPECT_EQ(Listing(dir.Path("txt")), "TODAYS.ASC WELCOME1.ASC YSTERDAY.ASC") << c.Label;
    const std::vector<std::string> lines = r.lines();
    if (!c.HtmlPath) continue;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "writing www/YSTERDAY.HTM"),
              std::count(lines.begin(), lines.end(), "Writing txt/YSTERDAY.ASC"))
        << c.Label;
  }
}

// Pages in the text directory itself take the run's lock on it, which the
// run holds already: the run neither waits for itself nor warns.
TEST_F(WebPagesRun, PagesBesideTheScreensShareTheirLock) {
  dir_.WriteControl(Control("txt"));
  ProcessResult r = dir_.Run(kDay);
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(Listing(dir_.Path("txt")),
            "CALLS.JSON TODAYS.ASC TODAYS.HTM WELCOME1.ASC WELCOME1.HTM");
  for (const std::string& line : r.lines()) EXPECT_EQ(line.find(kMark), std::string::npos) << line;
}

TEST_F(WebPagesRun, AnUnchangedPageIsLeftInPlaceAndAChangedOneReplaced) {
  dir_.WriteControl(Control("www"));
  ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
  struct stat before, after;
  ASSERT_EQ(stat(dir_.Path("www/TODAYS.HTM").c_str(), &before), 0);
  const std::string page = dir_.Get("www/TODAYS.HTM");

  ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
  ASSERT_EQ(stat(dir_.Path("www/TODAYS.HTM").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged page is not replaced";
  EXPECT_EQ(dir_.Get("www/TODAYS.HTM"), page);

  dir_.Put("lastcall.bbs", RecordFile(std::vector<LastCallRecord>{
                               LastCall(1, "Cora Lind", "Umea", 2400, "11:00", "11:05")}));
  ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
  ASSERT_EQ(stat(dir_.Path("www/TODAYS.HTM").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_NE(dir_.Get("www/TODAYS.HTM").find("Cora Lind"), std::string::npos);
  EXPECT_EQ(Listing(dir_.Path("www")).find(".HTN"), std::string::npos) << "no temporary file";
}

// A page that cannot be written is named on the console, then the failure
// line, and nothing of the page in place but whole. The screens are in
// place before the first page is written.
TEST_F(WebPagesRun, APageThatCannotBeWrittenEndsTheRunAsAScreenDoes) {
  static const struct {
    const char* Label;
    const char* HtmlPath;
    bool ReadOnlyPage;
    int Exit;
    const char* Line;  // the last console line
  } kCases[] = {
      {"no such directory", "none", false, 3, " ERROR creating none/TODAYS.HTN: path not found"},
      {"a read-only page", "www", true, 5,
       " ERROR replacing www/TODAYS.HTM: access denied (the file is read-only)"},
  };
  for (const auto& c : kCases) {
    if (c.ReadOnlyPage && geteuid() == 0) continue;  // root writes it anyway
    ProgramDir dir;
    LayOutCalls(dir);
    dir.WriteControl(Control(c.HtmlPath));
    if (c.ReadOnlyPage) {
      dir.Put("www/TODAYS.HTM", "the old page");
      ASSERT_EQ(chmod(dir.Path("www/TODAYS.HTM").c_str(), 0444), 0);
    }
    const ProcessResult r = dir.Run(kDay);
    EXPECT_EQ(r.ExitCode, c.Exit) << c.Label;
    char failure[16];
    std::snprintf(failure, sizeof failure, "Error %03d at 06", c.Exit);
    EXPECT_EQ(r.Out.substr(0, 15), failure) << c.Label << r.Out;
    ASSERT_FALSE(r.lines().empty());
    EXPECT_EQ(r.lines().back(), kMark + c.Line) << c.Label;
    if (c.ReadOnlyPage) {
      EXPECT_EQ(dir.Get("www/TODAYS.HTM"), "the old page");
    }
    EXPECT_TRUE(dir.Has("txt/TODAYS.ASC")) << c.Label;
  }
}

// The sysop's own link is followed: the page goes to its target and the
// link stays. A link of another user is not followed: the run ends with
// the screens in place and no page written.
TEST_F(WebPagesRun, OwnLinksAreFollowedAndOthersRefused) {
  dir_.MakeDir("site");
  ASSERT_EQ(symlink("../site/today.html", dir_.Path("www/TODAYS.HTM").c_str()), 0);
  dir_.WriteControl(Control("www"));
  ProcessResult r = dir_.Run(kDay);
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_TRUE(fs::is_symlink(dir_.Path("www/TODAYS.HTM")));
  EXPECT_NE(dir_.Get("site/today.html").find("<h2>Calls todays at "), std::string::npos);
  EXPECT_EQ(Listing(dir_.Path("site")), "today.html");

  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  ProgramDir other;
  LayOutCalls(other);
  other.WriteControl(Control("www"));
  ASSERT_EQ(symlink("/etc/passwd", other.Path("www/WELCOME1.HTM").c_str()), 0);
  ASSERT_EQ(lchown(other.Path("www/WELCOME1.HTM").c_str(), 65534, 65534), 0);
  r = other.Run(kDay);
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_TRUE(other.Has("txt/TODAYS.ASC")) << "the screens come first";
  EXPECT_TRUE(other.Has("txt/WELCOME1.ASC")) << "the screens come first";
  EXPECT_EQ(Listing(other.Path("www")), "WELCOME1.HTM");
  ASSERT_FALSE(r.lines().empty());
  EXPECT_EQ(r.lines().back(),
            kMark + " ERROR www/WELCOME1.HTM is a link of another user; it is not followed");
}

// A page with the minute it was made in taken out: runs on the real clock
// may fall on either side of a minute's turn.
std::string WithoutMinute(std::string page) {
  static const std::string kUpdated = "<p class=\"updated\">updated ";
  const size_t at = page.find(kUpdated);
  if (at != std::string::npos && at + kUpdated.size() + 5 <= page.size()) {
    page.replace(at + kUpdated.size(), 5, "--:--");
  }
  return page;
}

// Runs killed at any moment leave each page the old one or the new one,
// and the next run ends as one run does.
TEST_F(WebPagesRun, RunsKilledAtAnyMomentLeaveEveryPageWhole) {
  dir_.WriteControl(Control("www"));
  auto lay_new_day = [this] {
    fs::remove_all(dir_.Path("www"));
    dir_.MakeDir("www");
    dir_.Put("www/TODAYS.HTM", "old today");
    dir_.Put("www/WELCOME1.HTM", "old welcome");
    dir_.Put("www/YSTERDAY.HTM", "old yesterday");
    dir_.Put("txt/TODAYS.ASC", std::string(20000, 'y'));
    dir_.Put("txt/YSTERDAY.ASC", "the day before");
    dir_.MarkOld("txt/TODAYS.ASC");
    dir_.MarkOld("txt/YSTERDAY.ASC");
  };
  // The killed runs run on the real date, as this one.
  lay_new_day();
  ASSERT_EQ(dir_.Run().ExitCode, 0);
  const std::string fresh[3] = {WithoutMinute(dir_.Get("www/TODAYS.HTM")),
                                WithoutMinute(dir_.Get("www/WELCOME1.HTM")),
                                WithoutMinute(dir_.Get("www/YSTERDAY.HTM"))};
  const std::string old[3] = {"old today", "old welcome", "old yesterday"};
  const char* const kPages[3] = {"www/TODAYS.HTM", "www/WELCOME1.HTM", "www/YSTERDAY.HTM"};

  std::mt19937 random(20261224);
  for (int k = 0; k < 60; ++k) {
    lay_new_day();
    const int pid = dir_.Start();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
    kill(pid, SIGKILL);
    WaitForExit(pid);
    for (int i = 0; i < 3; ++i) {
      const std::string page = WithoutMinute(dir_.Get(kPages[i]));
      EXPECT_TRUE(page == old[i] || page == fresh[i]) << "kill " << k << ": " << kPages[i];
    }
    // The feed is not there yet, or whole.
    if (dir_.Has("www/CALLS.JSON")) {
      const std::string feed = dir_.Get("www/CALLS.JSON");
      EXPECT_TRUE(feed.rfind("{\n", 0) == 0 && feed.size() > 4 &&
                  feed.substr(feed.size() - 4) == "]\n}\n")
          << "kill " << k << ": CALLS.JSON";
    }
    ProcessResult next = dir_.Run();
    EXPECT_EQ(next.ExitCode, 0) << "kill " << k << next.Out;
    EXPECT_EQ(Listing(dir_.Path("www")), "CALLS.JSON TODAYS.HTM WELCOME1.HTM YSTERDAY.HTM")
        << "kill " << k;
    if (HasFailure()) break;
  }
}

// A page that does not fit on a full disk ends the run with 101 and leaves
// the old page as it was. Mounting needs root with CAP_SYS_ADMIN.
TEST_F(WebPagesRun, APageThatDoesNotFitEndsWith101AndLeavesTheOldPage) {
  if (mount("tmpfs", dir_.Path("www").c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
    GTEST_SKIP() << "mounting a tmpfs failed (" << std::strerror(errno)
                 << "): it needs root with CAP_SYS_ADMIN, as CI has";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{dir_.Path("www")};
  dir_.Put("www/TODAYS.HTM", "the old page");
  struct statvfs st;
  ASSERT_EQ(statvfs(dir_.Path("www").c_str(), &st), 0);
  const long long free_bytes = static_cast<long long>(st.f_bavail) * st.f_bsize;
  ASSERT_GT(free_bytes, 2048);
  dir_.Put("www/filler", std::string(static_cast<size_t>(free_bytes - 2048), 'f'));
  dir_.WriteControl(Control("www"));

  const ProcessResult r = dir_.Run(kDay);

  EXPECT_EQ(r.ExitCode, 101);
  EXPECT_EQ(r.Out.substr(0, 15), "Error 101 at 06") << r.Out;
  ASSERT_GE(r.lines().size(), 2u);
  EXPECT_EQ(r.lines()[r.lines().size() - 2], "writing www/TODAYS.HTM");
  EXPECT_EQ(r.lines().back(), kMark + " ERROR writing www/TODAYS.HTN: disk full");
  EXPECT_EQ(dir_.Get("www/TODAYS.HTM"), "the old page");

  // With room again the next run cleans up and puts the page in place.
  fs::remove(dir_.Path("www/filler"));
  ASSERT_EQ(dir_.Run(kDay).ExitCode, 0);
  EXPECT_EQ(Listing(dir_.Path("www")), "CALLS.JSON TODAYS.HTM WELCOME1.HTM");
}

// A web folder that cannot be written never holds back the callers'
// screens: they are all new, as without HTMLPATH; then the page that
// cannot be written is named with its reason, the old pages stay as they
// were (or there are none), nothing is left behind, and the run ends with
// the failure line and the error number. A file system of its own needs
// root with CAP_SYS_ADMIN; a folder its user may not write, a user other
// than root. (src/screens/web_pages_test.cc fails the same operations on
// the test platform wherever this cannot be done.)
TEST_F(WebPagesRun, AWebFolderThatCannotBeWrittenLeavesTheScreensNewAndEndsTheRun) {
  enum class Folder { kMissing, kReadOnlyFileSystem, kNotWritable, kFull };
  static const struct {
    const char* What;
    Folder Kind;
    int Exit;
    const char* Line;  // the last console line
  } kCases[] = {
      {"missing", Folder::kMissing, 3, " ERROR creating www/TODAYS.HTN: path not found"},
      // The old page may not be written: it is refused before anything is
      // made.
      {"a read-only file system", Folder::kReadOnlyFileSystem, 5,
       " ERROR replacing www/TODAYS.HTM: access denied (the file is read-only)"},
      {"a folder the user may not write", Folder::kNotWritable, 5,
       " ERROR creating www/TODAYS.HTN: access denied"},
      {"full", Folder::kFull, 101, " ERROR writing www/TODAYS.HTN: disk full"},
  };
  for (const auto& c : kCases) {
    ProgramDir dir;
    LayOutCalls(dir);
    dir.WriteControl(Control("www"));
    // A new day, so that every screen is new.
    dir.Put("txt/TODAYS.ASC", std::string(20000, 'y'));
    dir.MarkOld("txt/TODAYS.ASC");
    const std::string www = dir.Path("www");
    struct Unmount {
      std::string Path;
      bool Mounted = false;
      ~Unmount() {
        if (Mounted) umount2(Path.c_str(), MNT_DETACH);
      }
    } unmount{www};
    if (c.Kind == Folder::kMissing) fs::remove_all(www);
    if (c.Kind == Folder::kReadOnlyFileSystem || c.Kind == Folder::kFull) {
      if (mount("tmpfs", www.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
        std::printf(
            "skipped \"%s\": mounting a tmpfs failed (%s); it needs root with "
            "CAP_SYS_ADMIN\n",
            c.What, std::strerror(errno));
        continue;
      }
      unmount.Mounted = true;
    }
    if (c.Kind == Folder::kNotWritable && geteuid() == 0) {
      std::printf("skipped \"%s\": root may write any folder\n", c.What);
      continue;
    }
    const char* const kOld[] = {"www/TODAYS.HTM", "www/WELCOME1.HTM", "www/YSTERDAY.HTM"};
    if (c.Kind != Folder::kMissing) {
      for (const char* page : kOld) dir.Put(page, std::string("the old ") + page);
    }
    if (c.Kind == Folder::kReadOnlyFileSystem) {
      ASSERT_EQ(mount(nullptr, www.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
          << std::strerror(errno);
    }
    if (c.Kind == Folder::kNotWritable) {
      ASSERT_EQ(chmod(www.c_str(), 0555), 0);
    }
    if (c.Kind == Folder::kFull) {
      struct statvfs st;
      ASSERT_EQ(statvfs(www.c_str(), &st), 0);
      const long long free_bytes = static_cast<long long>(st.f_bavail) * st.f_bsize;
      ASSERT_GT(free_bytes, 2048);
      dir.Put("www/filler", std::string(static_cast<size_t>(free_bytes - 2048), 'f'));
    }
    const std::string www_before = c.Kind == Folder::kMissing ? "" : Listing(www);

    const ProcessResult r = dir.Run(kDay);

    EXPECT_EQ(r.ExitCode, c.Exit) << c.What;
    char failure[16];
    std::snprintf(failure, sizeof failure, "Error %03d at 06", c.Exit);
    EXPECT_EQ(r.Out.substr(0, 15), failure) << c.What << ": " << r.Out;
    ASSERT_GE(r.lines().size(), 2u) << c.What;
    EXPECT_EQ(r.lines().back(), kMark + c.Line) << c.What;
    EXPECT_EQ(r.lines()[r.lines().size() - 2], "writing www/TODAYS.HTM") << c.What;
    // The screens, as a run without HTMLPATH writes them.
    ProgramDir plain;
    LayOutCalls(plain);
    plain.WriteControl(Control(""));
    plain.Put("txt/TODAYS.ASC", std::string(20000, 'y'));
    plain.MarkOld("txt/TODAYS.ASC");
    ASSERT_EQ(plain.Run(kDay).ExitCode, 0);
    EXPECT_EQ(Listing(dir.Path("txt")), "TODAYS.ASC WELCOME1.ASC YSTERDAY.ASC") << c.What;
    for (const char* screen : {"txt/TODAYS.ASC", "txt/WELCOME1.ASC", "txt/YSTERDAY.ASC"}) {
      EXPECT_EQ(dir.Get(screen), plain.Get(screen)) << c.What << ": " << screen;
    }
    if (c.Kind == Folder::kMissing) {
      EXPECT_FALSE(fs::exists(www)) << c.What;
      continue;
    }
    // The old pages whole, and nothing beside them.
    EXPECT_EQ(Listing(www), www_before) << c.What;
    for (const char* page : kOld) {
      EXPECT_EQ(dir.Get(page), std::string("the old ") + page) << c.What;
    }
    if (c.Kind == Folder::kNotWritable) {
      ASSERT_EQ(chmod(www.c_str(), 0755), 0);
    }
  }
}

TEST(WebPagesCheck, CheckReportsAHtmlPathThatDoesNotExistOrCannotBeWritten) {
  ProgramDir dir;
  dir.MakeDir("www");
  dir.Put("file", "not a directory");
  dir.WriteControl({"HTMLPATH www", "HTMLPATH none", "HTMLPATH file"});

  const ProcessResult r = dir.Run(0, {"--check"});

  EXPECT_EQ(r.ExitCode, 1);
  for (const std::string& want : {
           "line 1: HTMLPATH " + dir.dir() + "www/ (the web pages are written there)\n",
           std::string("line 2: problem: HTMLPATH \"none\" is not a directory that exists; a run "
                       "ends when it writes the web pages\n"),
           std::string("line 3: problem: HTMLPATH \"file\" is not a directory that exists; a run "
                       "ends when it writes the web pages\n"),
       }) {
    EXPECT_NE(r.Out.find(want), std::string::npos) << want << "in:\n" << r.Out;
  }
  EXPECT_FALSE(dir.Has("www/TODAYS.HTM")) << "the check writes nothing";
}

}  // namespace
}  // namespace talvero
