// A run as a scheduler starts it after a call (talvero --scheduled) loses no
// call that comes while it runs. A scheduler that starts a run whenever a
// call file changes takes a change that comes during the run for that run,
// so nothing else would read the file again. Each call file is stamped
// through the open file as a reader opens it; once the screens are in
// place, each is opened again by its name and stamped afresh, and when one
// is not as the run read it (written, replaced, come or gone), the run reads
// the call files and writes the screens again, at most kReadingsAgainMax
// times, and says so on the console. A run without the option does none of
// this: not one operation more.
#ifndef TALVERO_APP_CALL_FILE_WATCH_H_
#define TALVERO_APP_CALL_FILE_WATCH_H_

#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

constexpr int kReadingsAgainMax = 3;
// Call files of one reading that are watched; those beyond are read as
// ever, and the run says once that they are not watched.
constexpr int kWatchedFilesMax = 64;

// From the command line: this run watches its call files.
void WatchCallFiles();
// Forgets the option and what was noted (tests; a process runs once).
void StopWatchingCallFiles();

// A reader opened the call file `path` as f, or could not (kNoFile). The
// outcome of the stamp is looked at here: a file whose stamp cannot be
// taken counts as changed.
void NoteCallFile(const ShortString& path, FileHandle f);

// Once the screens are in place: true when a call file changed since it was
// read and the run has read them again fewer than kReadingsAgainMax times;
// the change is told on the console and the run values are set as StartUp
// left them (today's date is kept), ready for the reading again. False
// otherwise, after telling a change that is left to the next run.
[[nodiscard]] bool ReadCallFilesAgain();

}  // namespace talvero

#endif  // TALVERO_APP_CALL_FILE_WATCH_H_
