// The web pages of a whole run under injected faults: every operation of a
// new day's run with HTMLPATH is made to fail in turn, or the run is killed
// right before it. Each page must then be whole, the old one or the new
// one, and the next run must end as one run does.
#include "screens/web_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run.h"
#include "config/control_text.h"
#include "platform/fatal.h"
#include "screens/html_page.h"
#include "screens/screen_html.h"
#include "screens/screen_title.h"
#include "testing/record_fixtures.h"
#include "testing/string_page_sink.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

constexpr int kToday = 7;
const char* const kPages[] = {"TODAYS.HTM", "WELCOME1.HTM", "YSTERDAY.HTM"};
const char* const kOldPages[] = {"the old page of today", "the old welcome page",
                                 "the old page of yesterday"};

// The page of a screen file's bytes, as the page renderer makes it: under
// the board's heading, made at the test platform's 14:05, with the links to
// all three pages (the installation's runs begin a new day).
std::string PageOf(const std::string& screen, const char* name) {
  static PageTitle title;
  const auto* bytes = reinterpret_cast<const uint8_t*>(screen.data());
  FindScreenTitle(bytes, screen.size(), &title);
  StringSink sink;
  PutPageStart(&sink, title.Text, title.Length);
  const std::string here(name, std::strlen(name) - 3);
  const PageLink links[] = {
      {"TODAYS.HTM", "Today", here == "TODAYS.", true},
      {"YSTERDAY.HTM", "Yesterday", here == "YSTERDAY.", true},
      {"WELCOME1.HTM", "Last 12 calls", here == "WELCOME1.", true},
  };
  const char bbs[] = "The Fault Line";
  PutBoardHeading(&sink, reinterpret_cast<const uint8_t*>(bbs), std::strlen(bbs), title.Text,
                  title.Length, "14:05", links, 3);
  ScreenHtml html(&sink);
  html.Feed(bytes, screen.size());
  html.Finish();
  PutPageEnd(&sink);
  return sink.Out;
}

const char* const kScreens[] = {"TODAYS.ASC", "WELCOME1.ASC", "YSTERDAY.ASC"};

class PageInstallation {
 public:
  PageInstallation() {
    const std::string& d = dir_.path();
    PutFile(dir_.Join("TALVERO.CTL"), "BBS The Fault Line\r\nTEXTPATH " + d + "/txt\r\nHTMLPATH " +
                                          d + "/www\r\nLASTCALL " + d + "/LASTCALL.BBS\r\n");
    PutFile(dir_.Join("LASTCALL.BBS"),
            RecordFile(std::vector<LastCallRecord>{
                LastCall(1, "Anna <Berg>", "Oslo & Co", 28800, "14:05", "14:20"),
                LastCall(2, "Bert Kalm", "Turku", 14400, "09:10", "09:40")}));
    std::filesystem::create_directory(dir_.Join("txt"));
    std::filesystem::create_directory(dir_.Join("www"));
    // A new day: the old screen of today is larger than the new one.
    PutFile(dir_.Join("txt/TODAYS.ASC"), std::string(20000, 'y'));
    for (int i = 0; i < 3; ++i) PutFile(dir_.Join("www/") + kPages[i], kOldPages[i]);
  }

  // Runs the whole program; the exit code, -1 when killed. `after` looks
  // at the platform once the run has ended.
  int Run(const std::function<void(TestPlatform&)>& inject, int* operations = nullptr,
          const std::function<void(const TestPlatform&)>& after = nullptr) {
    TestPlatform sys;
    sys.set_program_path(dir_.Join("talvero"));
    sys.set_day_of_month(kToday);
    inject(sys);
    int code = -1;
    try {
      RunProgram();
    } catch (const ExitCalled& e) {
      code = e.Code;
    } catch (const KilledAt&) {
    }
    if (operations != nullptr) *operations = static_cast<int>(sys.operations().size());
    if (after) after(sys);
    return code;
  }

  std::string Page(int i) const { return GetFile(dir_.Join("www/") + kPages[i]); }
  std::string Screen(int i) const { return GetFile(dir_.Join("txt/") + kScreens[i]); }
  std::string Join(const std::string& name) const { return dir_.Join(name); }
  // A file of the web folder as the run names it.
  std::string InWww(const std::string& name) const {
    return dir_.path() + "/www" TALVERO_SEPARATOR + name;
  }
  // The page of the screen now in place.
  std::string PageOfScreen(int i) const {
    return PageOf(GetFile(dir_.Join("txt/") + kScreens[i]), kScreens[i]);
  }
  std::vector<std::string> Www() const { return Names("www"); }
  std::vector<std::string> Names(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Join(sub))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TempDir dir_;
};

TEST(WebPagesFaultTest, EveryPageIsWholeWhateverOperationFailsOrWhereTheRunIsKilled) {
  std::string fresh[3];
  std::string fresh_feed;
  std::string fresh_todays;
  int operations = 0;
  {
    PageInstallation clean;
    ASSERT_EQ(clean.Run([](TestPlatform&) {}, &operations), 0);
    for (int i = 0; i < 3; ++i) {
      fresh[i] = clean.Page(i);
      ASSERT_NE(fresh[i], kOldPages[i]) << kPages[i];
      EXPECT_EQ(fresh[i], clean.PageOfScreen(i)) << kPages[i];
    }
    fresh_feed = GetFile(clean.Join("www/CALLS.JSON"));
    fresh_todays = clean.Screen(0);
  }
  ASSERT_GT(operations, 20);
  const std::vector<std::string> clean_www = {"CALLS.JSON", "TODAYS.HTM", "WELCOME1.HTM",
                                              "YSTERDAY.HTM"};

  for (int n = 1; n <= operations; ++n) {
    for (int fault = 0; fault < 3; ++fault) {
      PageInstallation inst;
      const int code = inst.Run([&](TestPlatform& sys) {
        if (fault == 0) sys.KillAtOperation(n);
        if (fault == 1) sys.FailOperation(n, kErrDiskFull);
        if (fault == 2) sys.FailOperation(n, kErrGeneralFailure);
      });
      const std::string tag = "operation " + std::to_string(n) + " fault " + std::to_string(fault) +
                              " exit " + std::to_string(code);
      // A page is the old one or the page of the screen now in place (a
      // failure the run goes on after, such as a call file that cannot be
      // opened, gives another screen and so another page).
      for (int i = 0; i < 3; ++i) {
        const std::string page = inst.Page(i);
        EXPECT_TRUE(page == kOldPages[i] || page == inst.PageOfScreen(i))
            << tag << ": " << kPages[i];
      }
      // CALLS.JSON is not there yet or whole: that of a clean run, or, when
      // the run went on with other calls, a whole feed of its own.
      if (std::filesystem::exists(inst.Join("www/CALLS.JSON"))) {
        const std::string feed = GetFile(inst.Join("www/CALLS.JSON"));
        const bool whole_other = inst.Screen(0) != fresh_todays && feed.rfind("{\n", 0) == 0 &&
                                 feed.size() > 4 && feed.substr(feed.size() - 4) == "]\n}\n";
        EXPECT_TRUE(feed == fresh_feed || whole_other) << tag << ": CALLS.JSON";
      }
      ASSERT_EQ(inst.Run([](TestPlatform&) {}), 0) << tag << ": the next run";
      EXPECT_EQ(inst.Www(), clean_www) << tag << ": the next run";
      EXPECT_EQ(inst.Page(0), inst.PageOfScreen(0)) << tag << ": the next run";
      EXPECT_EQ(inst.Page(1), inst.PageOfScreen(1)) << tag << ": the next run";
      EXPECT_EQ(GetFile(inst.Join("www/CALLS.JSON")), fresh_feed) << tag << ": the next run";
      if (HasFailure()) return;
    }
  }
}

// A web folder that cannot be written: the screens are all new, as a run
// that writes the pages well leaves them; the page that fails is named with
// its reason, the old pages stay whole, nothing is left beside them, and
// the run ends with the failure line and the error number.
TEST(WebPagesFaultTest, AWebFolderThatCannotBeWrittenLeavesTheScreensNew) {
  static const struct {
    const char* What;
    const char* Kind;  // the operation failed, or "" for a folder removed
    const char* NamePart;
    DosError Error;
    const char* Doing;
  } kCases[] = {
      {"missing", "", "", kErrPathNotFound, "creating"},
      {"not writable", "CreateNew", "www", kErrAccessDenied, "creating"},
      {"write-protected", "CreateNew", "www", kErrWriteProtected, "creating"},
      {"full", "Write", ".HTN", kErrDiskFull, "writing"},
      // A page written whole that cannot take its name goes as well.
      {"refusing the rename", "Replace", ".HTN", kErrAccessDenied, "replacing"},
  };
  std::string screens[3];
  {
    PageInstallation clean;
    ASSERT_EQ(clean.Run([](TestPlatform&) {}), 0);
    for (int i = 0; i < 3; ++i) screens[i] = clean.Screen(i);
  }
  for (const auto& c : kCases) {
    PageInstallation inst;
    if (c.Kind[0] == '\0') std::filesystem::remove_all(inst.Join("www"));
    std::vector<std::string> context;
    std::string out;
    const int code = inst.Run(
        [&](TestPlatform& sys) {
          if (c.Kind[0] != '\0') sys.FailKind(c.Kind, c.NamePart, c.Error);
        },
        nullptr,
        [&](const TestPlatform& sys) {
          context = sys.context_lines();
          out = sys.standard_output();
        });
    EXPECT_EQ(code, c.Error.number()) << c.What;
    char failure[16];
    std::snprintf(failure, sizeof failure, "Error %03d at 06", c.Error.number());
    EXPECT_EQ(out.substr(0, 15), failure) << c.What;
    const std::string named = std::strcmp(c.Doing, "replacing") == 0
                                  ? inst.InWww("TODAYS.HTM") + " with " + inst.InWww("TODAYS.HTN")
                                  : inst.InWww("TODAYS.HTN");
    EXPECT_EQ(context, std::vector<std::string>{"\xFE ERROR " + std::string(c.Doing) + " " + named +
                                                ": " + std::string(ErrorReason(c.Error).view())})
        << c.What;
    EXPECT_EQ(inst.Names("txt"),
              (std::vector<std::string>{"TODAYS.ASC", "WELCOME1.ASC", "YSTERDAY.ASC"}))
        << c.What;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inst.Screen(i), screens[i]) << c.What << kScreens[i];
    if (c.Kind[0] == '\0') continue;
    EXPECT_EQ(inst.Www(), (std::vector<std::string>{"TODAYS.HTM", "WELCOME1.HTM", "YSTERDAY.HTM"}))
        << c.What;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inst.Page(i), kOldPages[i]) << c.What;
  }
}

}  // namespace
}  // namespace talvero
