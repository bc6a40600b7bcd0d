#include "history/call_history.h"

#include "app/console.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "history/record_today.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screens/activity_screen.h"
#include "screens/screen_files.h"
#include "screens/topcall_screen.h"
#include "screens/web_pages.h"
#include "text/added_lines.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0801;

// The history as read and as written, and the file's bytes: fixed room, for
// the largest history there can be.
CallHistory History;
uint8_t FileBytes[kMaxCallDaysSize + 1];

void WarnLeftAlone(const ShortString& name, const char* what, const ShortString& why) {
  ShortString line = WarningLine(name);
  line.Append(" ");
  line.Append(what);
  line.Append(" (");
  line.Append(why);
  line.Append(")");
  line.Append("; it is left as it is and today is not kept");
  ConsoleLine(line);
}

void WriteHistory(const ScreenFile& file) {
  const size_t size = EncodeHistory(History, FileBytes);
  const OpenFile f = CreateNewOrDie(file.Temp, TALVERO_HERE);
  WriteOrDie(f, FileBytes, size, TALVERO_HERE);
  CloseOrDie(f, TALVERO_HERE);
  PutScreenInPlace(file, size, TALVERO_HERE);
}

}  // namespace

HistoryRead ReadHistoryFile(const ShortString& name, uint8_t* buffer, CallHistory* history,
                            const char** why, DosError* error) {
  ClearHistory(history);
  *why = nullptr;
  *error = kNoError;
  FileHandle f = kNoFile;
  if (DosError e = Sys().OpenScreen(name, &f)) {
    if (e == kErrFileNotFound) return HistoryRead::kMissing;
    *error = e;
    return HistoryRead::kUnreadable;
  }
  size_t size = 0;
  while (size <= kMaxCallDaysSize) {
    size_t got = 0;
    if (DosError e = Sys().Read(f, buffer + size, kMaxCallDaysSize + 1 - size, &got)) {
      // Only read: a failed close loses nothing.
      (void)Sys().Close(f);
      *error = e;
      return HistoryRead::kUnreadable;
    }
    if (got == 0) break;
    size += got;
  }
  (void)Sys().Close(f);
  if (size > kMaxCallDaysSize) {
    *why = "it is larger than a history can be";
    return size >= 16 && DecodeHistory(buffer, 16, history, why) != HistoryVerdict::kForeign
               ? HistoryRead::kDamaged
               : HistoryRead::kForeign;
  }
  switch (DecodeHistory(buffer, size, history, why)) {
    case HistoryVerdict::kGood:
      return HistoryRead::kRead;
    case HistoryVerdict::kForeign:
      return HistoryRead::kForeign;
    case HistoryVerdict::kDamaged:
      break;
  }
  ClearHistory(history);
  return HistoryRead::kDamaged;
}

HistoryRead ReadKeptHistory(const ShortString& name, const CallHistory** history, const char** why,
                            DosError* error) {
  *history = &History;
  return ReadHistoryFile(name, FileBytes, &History, why, error);
}

void KeepCallHistory() {
  if (!KeepStats) return;
  static const char* const kFiles[][2] = {
      {kCallDaysName, kCallDaysTemp},
      {kActivityName, kActivityTemp},
      {kTopCallName, kTopCallTemp},
  };
  PrepareFilesIn(TextPath, kFiles, 3);

  const ScreenFile file = ScreenFileFor(kCallDaysName, kCallDaysTemp);
  const char* why = nullptr;
  DosError error;
  bool keep = false;
  // Whether there is a history is the open's to tell: a look-up that
  // failed must not make a history that is there look absent.
  switch (ReadHistoryFile(file.Target, FileBytes, &History, &why, &error)) {
    case HistoryRead::kRead:
    case HistoryRead::kMissing:
      keep = true;
      break;
    case HistoryRead::kForeign:
      WarnLeftAlone(file.Target, "is not a call history of this program", why);
      break;
    case HistoryRead::kDamaged:
      WarnLeftAlone(file.Target, "is damaged", why);
      break;
    case HistoryRead::kUnreadable:
      WarnLeftAlone(file.Target, "cannot be read", ErrorReason(error));
      break;
  }
  if (keep) {
    const RecordOutcome outcome = RecordToday(TodayDate, &CallAt(1), CallCount, &History);
    if (outcome == RecordOutcome::kDateBehind) {
      ShortString line = WarningLine("today is before the last day kept in ");
      line.Append(file.Target);
      line.Append("; the history is left as it is");
      ConsoleLine(line);
    } else {
      RefuseReadOnly(file, kCallDaysName);
      WriteHistory(file);
    }
  } else {
    // The screens show today's calls alone.
    ClearHistory(&History);
    (void)RecordToday(TodayDate, &CallAt(1), CallCount, &History);
  }
  WriteActivityScreen(History, TodayDate);
  WriteTopCallScreen(History, TodayDate);
}

}  // namespace talvero
