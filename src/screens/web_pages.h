// The screens as web pages, when TALVERO.CTL has a HTMLPATH line: each run
// writes TODAYS.HTM and WELCOME1.HTM into HtmlPath, and YSTERDAY.HTM when
// it saves YSTERDAY.ASC, each one page (html_page.h) made from the screen
// this run has just put in place.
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

// The page of a screen that is in place, made from source, the file that
// holds it; the screen's name (TODAYS.ASC, ...) is the page's heading.
void WriteTodaysPage(const ShortString& source);
void WriteWelcomePage(const ShortString& source);
// After YSTERDAY.ASC was saved as `yesterday`.
void WriteYesterdayPage(const ScreenFile& yesterday);

}  // namespace talvero

#endif  // TALVERO_SCREENS_WEB_PAGES_H_
