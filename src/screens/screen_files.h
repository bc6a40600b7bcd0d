// Where the screen files go, and how they are put in place whole.
//
// Each screen is written under a temporary name in the directory it ends up
// in and then renamed onto its name in one step, so the BBS always finds
// either the whole old screen or the whole new one:
//   TODAYS.ASC    written as TODAYS.BAK
//   WELCOME1.ASC  written as WELCOME1.NEW
//   YSTERDAY.ASC  made as YSTERDAY.NEW (a second name for the old
//                 TODAYS.ASC's data where the file system allows, else a
//                 copy)
// A screen name that is a symbolic link the running user (or root) owns is
// the sysop's own: the screen is put in place at the link's target, in the
// target's directory, and the link stays. A link owned by anybody else is
// never followed, read, replaced or removed: the run ends with error 5
// before any screen is written.
#ifndef TALVERO_SCREENS_SCREEN_FILES_H_
#define TALVERO_SCREENS_SCREEN_FILES_H_

#include <cstddef>
#include <cstdint>

#include "platform/buffered_writer.h"
#include "platform/fatal.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

constexpr char kTodaysName[] = "TODAYS.ASC";
constexpr char kTodaysTemp[] = "TODAYS.BAK";
constexpr char kYesterdayName[] = "YSTERDAY.ASC";
constexpr char kYesterdayTemp[] = "YSTERDAY.NEW";
constexpr char kWelcomeName[] = "WELCOME1.ASC";
constexpr char kWelcomeTemp[] = "WELCOME1.NEW";
// The longest of the names above: TextPath may hold at most 79 bytes less.
constexpr size_t kLongestScreenName = 12;

struct ScreenFile {
  ShortString Target;  // the file the screen ends up in
  ShortString Temp;    // written first, in the target's directory
  EntryInfo Entry;     // what the target was when it was looked up (Kind
                       // kOther when there was none)
};

// Before the directory's lock is taken: ends the run with error 3 when dir
// and a screen name would pass the 79-byte limit of a name, and with error
// 5 when every user may write dir and it has no sticky bit.
void RefuseUnsafeDirectory(const ShortString& dir);

// Under the text directory's lock, before the first screen file is made:
// refuses links of other users among the screen names, and removes the
// temporary files a killed run left.
void PrepareScreenFiles();

// PrepareScreenFiles for files of another directory (the web pages of
// HtmlPath), under its lock: names[i][0] is a file's name, names[i][1] its
// temporary name.
void PrepareFilesIn(const ShortString& dir, const char* const (*names)[2], int count);

// Ends the run with error 5, as creating the file would, when the screen's
// file existed when it was looked up and the running user may not write it. (TODAYS.ASC is the
// exception: it is replaced like any other.)
void RefuseReadOnly(const ScreenFile& file, const char* name);
// RefuseReadOnly for a file of the directory dir.
void RefuseReadOnlyIn(const ShortString& dir, const ScreenFile& file, const char* name);

// Where the screen `name` of TextPath goes, with its temporary name. Ends
// the run on a link of another user or a target whose names are too long.
[[nodiscard]] ScreenFile ScreenFileFor(const char* name, const char* temp_name);
// ScreenFileFor for a file of the directory dir (empty or ending in a
// separator).
[[nodiscard]] ScreenFile ScreenFileIn(const ShortString& dir, const char* name,
                                      const char* temp_name);

// What becomes of a whole temporary file that cannot be put in place: a
// screen's stays, for the BBS's sysop to find (the next run clears it); a
// web page's goes, so that nothing but whole pages is left in the web
// folder.
enum class TempOnFailure : uint8_t { kKept, kErased };

// Puts the screen written under file.temp, of `size` bytes, in place as
// file.target in one step, or ends the run (the failure at `at`). A screen
// whose bytes are those of the target already is not put there again: the
// temporary file goes and the target is marked written now, as a new file
// would be. Where either cannot be done, the screen is put in place all the
// same.
void PutScreenInPlace(const ScreenFile& file, size_t size, Location at,
                      TempOnFailure temp = TempOnFailure::kKept);

// PutScreenInPlace for a screen made through a writer that held its bytes
// (BufferedWriter(name) of file.Temp), closed: when they are those of the
// target already, no temporary file is made at all and the target is
// marked written now; otherwise they are written out under file.Temp and
// put in place.
void PutHeldScreenInPlace(const ScreenFile& file, BufferedWriter* out, Location at);

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREEN_FILES_H_
