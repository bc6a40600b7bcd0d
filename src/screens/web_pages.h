// The screens as web pages, when TALVERO.CTL has a HTMLPATH line: each run
// writes TODAYS.HTM and WELCOME1.HTM into HtmlPath, and YSTERDAY.HTM when
// it saves YSTERDAY.ASC, each one page (html_page.h) made from the bytes of
// the screen this run has just written, and put in place after the screen.
//
// A page is put in place as a screen is (screen_files.h): written under its
// temporary name (TODAYS.HTN, WELCOME1.HTN, YSTERDAY.HTN) in the directory
// it ends up in and renamed onto its name in one step; an unchanged page is
// left in place; the sysop's own links are followed and other users' links
// refused; the text directory's lock covers HtmlPath when it is the same
// directory, and HtmlPath has a lock of its own otherwise. A failure ends
// the run as a screen's does. Without HTMLPATH none of this happens.
#ifndef TALVERO_SCREENS_WEB_PAGES_H_
#define TALVERO_SCREENS_WEB_PAGES_H_

#include <cstddef>

#include "screens/screen_files.h"
#include "text/short_string.h"

namespace talvero {

constexpr char kTodaysPage[] = "TODAYS.HTM";
constexpr char kTodaysPageTemp[] = "TODAYS.HTN";
constexpr char kYesterdayPage[] = "YSTERDAY.HTM";
constexpr char kYesterdayPageTemp[] = "YSTERDAY.HTN";
constexpr char kWelcomePage[] = "WELCOME1.HTM";
constexpr char kWelcomePageTemp[] = "WELCOME1.HTN";

// With the screens' PrepareScreenFiles, before the first screen is made:
// HtmlPath's name length, its lock, the links among the pages' names and
// what a killed run left under their temporary names.
void PrepareWebPages();

// A page written under its temporary name, put in place after its screen.
struct MadePage {
  ScreenFile File;
  size_t Size = 0;
  bool Made = false;  // false without HTMLPATH: nothing to put in place
};

// The page of the new screen that `screen` holds (the screen's temporary
// file, just closed), written under the page's temporary name, so that the
// page shows this run's screen whatever else comes to its name. The
// screen's name (TODAYS.ASC, WELCOME1.ASC) is the page's heading.
[[nodiscard]] MadePage MakeTodaysPage(const ShortString& screen);
[[nodiscard]] MadePage MakeWelcomePage(const ShortString& screen);
// Once the screen is in place.
void PutPageInPlace(const MadePage& page);

// After YSTERDAY.ASC was saved as `yesterday`: its page, made and put in
// place.
void WriteYesterdayPage(const ScreenFile& yesterday);

}  // namespace talvero

#endif  // TALVERO_SCREENS_WEB_PAGES_H_
