// The screens as web pages, when TALVERO.CTL has a HTMLPATH line: once every
// screen is in place, the run writes TODAYS.HTM and WELCOME1.HTM into
// HtmlPath, and YSTERDAY.HTM when it saved YSTERDAY.ASC, each one page
// (html_page.h) of the screen's bytes as this run kept them.
//
// Each page is headed by the BBS name and the screen's title, the time it
// was made ("updated 14:05") and links to the other pages of the three
// that exist. A page is made only from bytes the run holds itself: the bytes it wrote
// each screen with, and yesterday's as it read them through the old
// TODAYS.ASC it saved, opened without following a link. No screen is read
// back by its name, which another user who may write the directory could
// have swapped for a link to a file of someone else's.
//
// A page is put in place as a screen is (screen_files.h): written under its
// temporary name (TODAYS.HTN, WELCOME1.HTN, YSTERDAY.HTN) in the directory
// it ends up in and renamed onto its name in one step; an unchanged page is
// left in place; the sysop's own links are followed and other users' links
// refused. The pages come after the screens, under HtmlPath's own lock: a
// web folder that cannot be written never holds back the callers' screens.
// A page that cannot be written ends the run, with a line that names it,
// the old page whole and no temporary file left. Without HTMLPATH none of
// this happens.
#ifndef TALVERO_SCREENS_WEB_PAGES_H_
#define TALVERO_SCREENS_WEB_PAGES_H_

#include <cstddef>
#include <cstdint>

#include "platform/buffered_writer.h"
#include "platform/dos_error.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "text/short_string.h"

namespace talvero {

constexpr char kTodaysPage[] = "TODAYS.HTM";
constexpr char kTodaysPageTemp[] = "TODAYS.HTN";
constexpr char kYesterdayPage[] = "YSTERDAY.HTM";
constexpr char kYesterdayPageTemp[] = "YSTERDAY.HTN";
constexpr char kWelcomePage[] = "WELCOME1.HTM";
constexpr char kWelcomePageTemp[] = "WELCOME1.HTN";

// A screen's bytes as the run holds them, for its page.
struct KeptScreen {
  uint8_t Bytes[kScreenMax];
  size_t Size = 0;
  bool Kept = false;   // the run wrote or saved the screen
  bool Whole = false;  // Bytes holds all of it
  // Yesterday's bytes could not be read: the error, and the file.
  DosError ReadError;
  ShortString ReadFrom;
};
extern KeptScreen TodaysKept;
extern KeptScreen YesterdayKept;
extern KeptScreen WelcomeKept;
// With STATS: ACTIVITY.ASC and TOPCALL.ASC, whose pages are ACTIVITY.HTM
// and TOPCALL.HTM.
extern KeptScreen ActivityKept;
extern KeptScreen TopCallKept;

// Forgets what an earlier run of the process kept.
void ForgetKeptScreens();
// With HTMLPATH: the bytes given to `out` from now on are kept for the
// page (KeepWritten, once out is closed).
void KeepForPage(BufferedWriter* out, KeptScreen* kept);
void KeepWritten(const BufferedWriter& out, KeptScreen* kept);
// With HTMLPATH: the bytes of the open screen f (opened as `name`), read
// from its start without moving its position.
void KeepOpenScreen(FileHandle f, const ShortString& name, KeptScreen* kept);

// Under HtmlPath's lock, before the first page: the links among the pages'
// names and what a killed run left under their temporary names.
void PrepareWebPages();
// The pages of the screens kept, in the order of the screens, each made
// and put in place; then CALLS.JSON (calls_json.h), by the same rules.
void WriteWebPages();

}  // namespace talvero

#endif  // TALVERO_SCREENS_WEB_PAGES_H_
