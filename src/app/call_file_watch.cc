#include "app/call_file_watch.h"

#include "app/console.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "history/first_fill.h"
#include "platform/files.h"
#include "sources/call_sources.h"
#include "text/added_lines.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

// One call file as the run found it.
struct CallFileState {
  bool Opened = false;   // it could be opened
  bool Stamped = false;  // and its stamp taken
  FileStamp Stamp;
};

struct WatchedFile {
  ShortString Path;
  CallFileState State;
};

bool watching = false;
WatchedFile watched[kWatchedFilesMax];
int watched_count = 0;
bool watch_full = false;
bool told_full = false;
int readings_again = 0;

CallFileState StateOfOpen(FileHandle f) {
  CallFileState state;
  if (f == kNoFile) return state;
  state.Opened = true;
  state.Stamped = Sys().StampOfOpen(f, &state.Stamp) == kNoError;
  return state;
}

// The call file as it is now: opened again by its name, read-only as the
// readers open it, stamped and closed. The outcomes are looked at here; the
// close of a file only read loses nothing.
CallFileState StateNow(const ShortString& path) {
  FileHandle f = kNoFile;
  if (Sys().OpenExisting(path, kOpenReadOnly, &f) != kNoError) return CallFileState{};
  const CallFileState state = StateOfOpen(f);
  (void)Sys().Close(f);
  return state;
}

bool Unchanged(const CallFileState& then, const CallFileState& now) {
  if (then.Opened != now.Opened) return false;
  if (!then.Opened) return true;
  return then.Stamped && now.Stamped && then.Stamp == now.Stamp;
}

// The first watched file that is not as it was read; -1 when none.
int FirstChanged() {
  for (int i = 0; i < watched_count; ++i) {
    if (!Unchanged(watched[i].State, StateNow(watched[i].Path))) return i;
  }
  return -1;
}

}  // namespace

void WatchCallFiles() { watching = true; }

void StopWatchingCallFiles() {
  watching = false;
  watched_count = 0;
  watch_full = false;
  told_full = false;
  readings_again = 0;
}

void NoteCallFile(const ShortString& path, FileHandle f) {
  if (!watching) return;
  if (watched_count == kWatchedFilesMax) {
    watch_full = true;
    return;
  }
  watched[watched_count].Path = path;
  watched[watched_count].State = StateOfOpen(f);
  ++watched_count;
}

bool ReadCallFilesAgain() {
  if (!watching) return false;
  if (watch_full && !told_full) {
    ShortString line = WarningLine("more than ");
    line.Append(NumToText(kWatchedFilesMax));
    line.Append(" call files; changes during the run are looked for in the first ");
    line.Append(NumToText(kWatchedFilesMax));
    line.Append(" only");
    ConsoleLine(line);
    told_full = true;
  }
  const int changed = FirstChanged();
  if (changed < 0) return false;
  const ShortString path = watched[changed].Path;
  if (readings_again == kReadingsAgainMax) {
    ShortString line = WarningLine("still changing after ");
    line.Append(NumToText(kReadingsAgainMax));
    line.Append(" readings again; the next run reads it: ");
    line.Append(path);
    ConsoleLine(line);
    return false;
  }
  ConsoleLine(WarningLine("changed during the run, so the call files are read again: " + path));
  ++readings_again;
  watched_count = 0;
  watch_full = false;
  // The run values as StartUp left them; the run's date stays, so that one
  // run writes one day's screens.
  ClearCallTable();
  ClearCallFileCounts();
  ClearFillFiles();
  TodayDay = TwoDigits(TodayDate.Day);
  return true;
}

}  // namespace talvero
