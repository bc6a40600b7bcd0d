// The run's history phase, with STATS: after the screens, today's calls go
// into CALLDAYS.DAT in the text directory, and the screens drawn from the
// history (ACTIVITY.ASC, TOPCALL.ASC, and their pages with HTMLPATH) are
// written. Without STATS nothing of this happens.
//
// CALLDAYS.DAT is put in place as a screen is (screen_files.h): written as
// CALLDAYS.NEW under the text directory's lock, written out to the disk and
// renamed onto its name in one step, so that it is always the whole old
// file or the whole new one; a history that did not change is left in
// place. It is read through a descriptor that refuses links. A file that is
// not a history of this program, or a damaged one, is never replaced: the
// run names it in a warning, leaves it as it is, and draws the screens from
// today's calls alone.
#ifndef TALVERO_HISTORY_CALL_HISTORY_H_
#define TALVERO_HISTORY_CALL_HISTORY_H_

#include <cstddef>
#include <cstdint>

#include "history/call_days.h"
#include "text/short_string.h"

namespace talvero {

void KeepCallHistory();

// What reading a history file found.
enum class HistoryRead : uint8_t {
  kRead,        // a history, in *history
  kMissing,     // no file of the name: a history to begin
  kForeign,     // not a history of this program
  kDamaged,     // a history whose contents do not hold
  kUnreadable,  // it could not be opened or read (*error)
};

// Reads the history file `name` through a descriptor that refuses links;
// *why tells what did not hold (kForeign, kDamaged). The file's bytes pass
// through `buffer` (room for kMaxCallDaysSize + 1).
HistoryRead ReadHistoryFile(const ShortString& name, uint8_t* buffer, CallHistory* history,
                            const char** why, DosError* error);

// ReadHistoryFile of `name` into the run's own room (for talvero --check);
// *history is the history read.
HistoryRead ReadKeptHistory(const ShortString& name, const CallHistory** history, const char** why,
                            DosError* error);

}  // namespace talvero

#endif  // TALVERO_HISTORY_CALL_HISTORY_H_
