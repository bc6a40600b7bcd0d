#include "history/call_history.h"

#include <cstring>

#include "app/console.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "fileutil/file_utils.h"
#include "history/first_fill.h"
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

// What a run read of its history file, which stays open until the new
// history is in place: the new file takes the records it did not read
// from it, and where nothing changed it is marked written through it.
struct KeptFile {
  FileHandle Handle = kNoFile;
  uint16_t Version = kCallDaysVersion;
  LocalDate LastRun;    // the file's, of which a version-1 table tells
  uint16_t Days = 0;    // the file's day records
  uint16_t Loaded = 0;  // the last of them, read into History.Days
  int64_t ThisMonthAt = 0;
  int64_t LastMonthAt = 0;
  size_t LastMonthSize = 0;
  bool LastMonthRead = false;
  uint8_t Header[kCallDaysHeaderSize] = {};
  // The last day record read, as the file has it, to be compared with the
  // one the run made.
  uint8_t LastDay[kDayRecordSize] = {};
};
KeptFile Kept;

void CloseKept() {
  if (Kept.Handle == kNoFile) return;
  // Only read: a failed close loses nothing.
  (void)Sys().Close(Kept.Handle);
  Kept.Handle = kNoFile;
}

// The records a run reads: the last 7 kept days and the 31 days before
// today are among the last 32 records (the dates rise, the last is not
// after today), and the records of a file that is ahead of today are all
// read.
constexpr int kLoadedDays = 32;

// Pieces of the file, read and compared or made and written, pass through
// one buffer: the day records read (32 at most, one piece) as well, so
// that no other room is touched for them; the caller tables are read
// straight into History.
constexpr int kChunkDays = 32;
uint8_t Chunk[kChunkDays * kDayRecordSize];
static_assert(sizeof Chunk >= kCallDaysHeaderSize && sizeof Chunk >= kCallerEntrySize,
              "room for each part");

// Reads n bytes at offset, all or the read fails: *why tells when the file
// ends first.
HistoryRead ReadPart(int64_t offset, uint8_t* to, size_t n, const char** why, DosError* error) {
  size_t got = 0;
  if (DosError e = Sys().ReadAt(Kept.Handle, offset, to, n, &got)) {
    *error = e;
    return HistoryRead::kUnreadable;
  }
  if (got != n) {
    *why = "the file ends before its parts do";
    return HistoryRead::kDamaged;
  }
  return HistoryRead::kRead;
}

// Reads the caller table at `at` into *month: its entries straight into
// their place, which then holds them as the file does (DecodeCallerEntries;
// a version-1 table is made into this version's there).
HistoryRead ReadTable(int64_t at, MonthCallers* month, const char** why, DosError* error) {
  uint8_t header[kCallerTableHeaderSize];
  HistoryRead r = ReadPart(at, header, kCallerTableHeaderSize, why, error);
  if (r != HistoryRead::kRead) return r;
  if (!DecodeCallerTableHeader(header, month, why)) return HistoryRead::kDamaged;
  const uint16_t count = month->Count;
  month->Count = 0;
  auto* entries = reinterpret_cast<uint8_t*>(month->Entries);
  r = ReadPart(at + static_cast<int64_t>(kCallerTableHeaderSize), entries,
               count * CallerEntrySize(Kept.Version), why, error);
  if (r != HistoryRead::kRead) return r;
  if (!DecodeCallerEntries(entries, count, Kept.Version, month->Entries, why)) {
    return HistoryRead::kDamaged;
  }
  month->Count = count;
  if (Kept.Version == kCallDaysOldVersion) UpgradeOldTable(Kept.LastRun, month);
  return HistoryRead::kRead;
}

HistoryRead ReadLastMonth(const char** why, DosError* error) {
  const HistoryRead r = ReadTable(Kept.LastMonthAt, &History.LastMonth, why, error);
  if (r == HistoryRead::kRead) {
    History.LastMonthUnread = false;
    Kept.LastMonthRead = true;
  }
  return r;
}

// Reads of the open history file what the run needs: its header, its last
// days (all of them when it is ahead of today), this month's callers, and
// last month's when the screens show them (the first 7 days of a month).
// The sizes of every part are checked against the file's size.
HistoryRead ReadNeeded(const LocalDate& today, const char** why, DosError* error) {
  int64_t size = 0;
  if (DosError e = Sys().SizeOfOpen(Kept.Handle, &size)) {
    *error = e;
    return HistoryRead::kUnreadable;
  }
  size_t got = 0;
  if (DosError e = Sys().ReadAt(Kept.Handle, 0, Kept.Header, kCallDaysHeaderSize, &got)) {
    *error = e;
    return HistoryRead::kUnreadable;
  }
  CallDaysHeader header;
  const HistoryVerdict verdict = DecodeHeader(Kept.Header, got, &header, why);
  if (verdict == HistoryVerdict::kForeign) return HistoryRead::kForeign;
  if (size > static_cast<int64_t>(kMaxCallDaysSize)) {
    *why = "it is larger than a history can be";
    return HistoryRead::kDamaged;
  }
  if (verdict == HistoryVerdict::kDamaged) return HistoryRead::kDamaged;
  Kept.Version = header.Version;
  Kept.LastRun = header.LastRun;
  Kept.Days = header.DayCount;
  History.LastRun = header.LastRun;
  History.FilledDays = header.FilledDays;

  const int64_t days_end = static_cast<int64_t>(kCallDaysHeaderSize + Kept.Days * kDayRecordSize);
  if (size < days_end) {
    *why = "the file ends inside the day records";
    return HistoryRead::kDamaged;
  }
  const bool ahead = header.DayCount > 0 && DateBefore(today, header.LastRun);
  Kept.Loaded = ahead || Kept.Days < kLoadedDays ? Kept.Days : kLoadedDays;
  const int first = Kept.Days - Kept.Loaded;
  HistoryRead r = HistoryRead::kRead;
  for (int i = 0; i < Kept.Loaded;) {
    const int n = Kept.Loaded - i < kChunkDays ? Kept.Loaded - i : kChunkDays;
    r = ReadPart(static_cast<int64_t>(kCallDaysHeaderSize + (first + i) * kDayRecordSize), Chunk,
                 n * kDayRecordSize, why, error);
    if (r != HistoryRead::kRead) return r;
    for (int j = 0; j < n; ++j, ++i) {
      if (!DecodeDay(Chunk + j * kDayRecordSize, &History.Days[i], why)) {
        return HistoryRead::kDamaged;
      }
      if (i > 0 && !DateBefore(History.Days[i - 1].Date, History.Days[i].Date)) {
        *why = "the day records' dates do not rise";
        return HistoryRead::kDamaged;
      }
    }
    if (i == Kept.Loaded)
      std::memcpy(Kept.LastDay, Chunk + (n - 1) * kDayRecordSize, kDayRecordSize);
  }
  History.DayCount = Kept.Loaded;
  History.EarlierDays = static_cast<uint16_t>(first);
  if (Kept.Loaded > 0 && DateBefore(History.LastRun, History.Days[Kept.Loaded - 1].Date)) {
    *why = "a day is kept after the date of the last run";
    return HistoryRead::kDamaged;
  }

  Kept.ThisMonthAt = days_end;
  r = ReadTable(Kept.ThisMonthAt, &History.ThisMonth, why, error);
  if (r != HistoryRead::kRead) return r;
  Kept.LastMonthAt = Kept.ThisMonthAt +
                     static_cast<int64_t>(CallerTableSize(History.ThisMonth.Count, Kept.Version));
  uint8_t last_header[kCallerTableHeaderSize];
  r = ReadPart(Kept.LastMonthAt, last_header, kCallerTableHeaderSize, why, error);
  if (r != HistoryRead::kRead) {
    if (r == HistoryRead::kDamaged) *why = "the file ends inside a caller table";
    return r;
  }
  if (!DecodeCallerTableHeader(last_header, &History.LastMonth, why)) return HistoryRead::kDamaged;
  Kept.LastMonthSize = CallerTableSize(History.LastMonth.Count, Kept.Version);
  if (size != Kept.LastMonthAt + static_cast<int64_t>(Kept.LastMonthSize)) {
    *why = size < Kept.LastMonthAt + static_cast<int64_t>(Kept.LastMonthSize)
               ? "the file ends inside a caller table"
               : "bytes follow the caller tables";
    return HistoryRead::kDamaged;
  }
  History.LastMonth.Year = History.LastMonth.Month = 0;
  History.LastMonth.Flags = 0;
  History.LastMonth.Count = 0;
  History.LastMonth.UnknownDays = History.LastMonth.UnknownDaysBefore = 0;
  History.LastMonthUnread = true;
  if (today.Day <= 7) return ReadLastMonth(why, error);
  return HistoryRead::kRead;
}

void EncodeNewHeader(uint8_t* out) {
  CallDaysHeader header;
  header.DayCount = static_cast<uint16_t>(History.EarlierDays + History.DayCount);
  header.LastRun = History.LastRun;
  header.FilledDays = History.FilledDays;
  EncodeHeader(header, out);
}

// Whether the table is the one at `at` in the file read. The old bytes are
// read again in pieces through the file's descriptor: cheaper than keeping
// a copy of the whole table, which would have to be paged in. Entries that
// were not written since they were read (entries_kept) are the file's:
// only the header is read again then.
bool SameTable(const MonthCallers& month, int64_t at, bool entries_kept = false) {
  uint8_t header[kCallerTableHeaderSize];
  EncodeCallerTableHeader(month, header);
  size_t got = 0;
  if (Sys().ReadAt(Kept.Handle, at, Chunk, kCallerTableHeaderSize, &got) ||
      got != kCallerTableHeaderSize || std::memcmp(Chunk, header, kCallerTableHeaderSize) != 0) {
    return false;
  }
  if (entries_kept) return true;
  // The entries are in memory as in the file (DecodeCallerEntries).
  const auto* entries = reinterpret_cast<const uint8_t*>(month.Entries);
  const size_t size = month.Count * kCallerEntrySize;
  for (size_t done = 0; done < size; done += got) {
    const size_t n = size - done < sizeof Chunk ? size - done : sizeof Chunk;
    if (Sys().ReadAt(Kept.Handle, at + static_cast<int64_t>(kCallerTableHeaderSize + done), Chunk,
                     n, &got) ||
        got != n || std::memcmp(Chunk, entries + done, n) != 0) {
      return false;
    }
  }
  return true;
}

// Whether the history the run made is, byte for byte, the file it read:
// the parts not read are the file's in both, so only the parts read are
// compared; the caller tables' entries not at all when the run left them
// as it read them (month_kept).
bool SameAsKept(bool month_kept) {
  if (History.EarlierDays != Kept.Days - Kept.Loaded || History.DayCount != Kept.Loaded) {
    return false;
  }
  // (A file of version 1 differs here: it is always written again.)
  EncodeNewHeader(Chunk);
  if (std::memcmp(Chunk, Kept.Header, kCallDaysHeaderSize) != 0) return false;
  // With the header, the date of the last run is the same: no day was
  // added, and of the days only the last one can have been made again.
  if (History.DayCount > 0) {
    const int last = History.DayCount - 1;
    EncodeDay(History.Days[last], Chunk);
    if (std::memcmp(Chunk, Kept.LastDay, kDayRecordSize) != 0) return false;
  }
  if (!SameTable(History.ThisMonth, Kept.ThisMonthAt, month_kept)) return false;
  if (History.LastMonthUnread) return true;
  // Last month's table is written only with this month's.
  return Kept.LastMonthRead && SameTable(History.LastMonth, Kept.LastMonthAt, month_kept);
}

void WriteTable(const OpenFile& out, const MonthCallers& month) {
  EncodeCallerTableHeader(month, Chunk);
  size_t n = kCallerTableHeaderSize;
  for (int i = 0; i < month.Count; ++i) {
    if (n + kCallerEntrySize > sizeof Chunk) {
      WriteOrDie(out, Chunk, n, TALVERO_HERE);
      n = 0;
    }
    EncodeCallerEntry(month.Entries[i], Chunk + n);
    n += kCallerEntrySize;
  }
  WriteOrDie(out, Chunk, n, TALVERO_HERE);
}

// Copies the day records of the file read that the new history keeps and
// did not read, checking them as a whole read would: false, with *why,
// when they do not hold.
bool CopyEarlierDays(const ShortString& name, const OpenFile& out, const char** why) {
  const OpenFile in{Kept.Handle, name};
  const int end = Kept.Days - Kept.Loaded;
  LocalDate before;
  for (int i = end - History.EarlierDays; i < end;) {
    const int n = end - i < kChunkDays ? end - i : kChunkDays;
    const size_t bytes = n * kDayRecordSize;
    if (ReadAtOrDie(in, static_cast<int64_t>(kCallDaysHeaderSize + i * kDayRecordSize), Chunk,
                    bytes, TALVERO_HERE) != bytes) {
      *why = "the file ends inside the day records";
      return false;
    }
    for (int j = 0; j < n; ++j) {
      DayRecord day;
      if (!DecodeDay(Chunk + j * kDayRecordSize, &day, why)) return false;
      if (before.Known() && !DateBefore(before, day.Date)) {
        *why = "the day records' dates do not rise";
        return false;
      }
      before = day.Date;
    }
    WriteOrDie(out, Chunk, bytes, TALVERO_HERE);
    i += n;
  }
  if (before.Known() && History.DayCount > 0 && !DateBefore(before, History.Days[0].Date)) {
    *why = "the day records' dates do not rise";
    return false;
  }
  return true;
}

// Writes the new history as CALLDAYS.NEW, from the parts the run holds and
// the records of the file read that it did not read, and puts it in place
// as PutScreenInPlace does a screen that changed (the file read is closed
// first: a system may not replace an open file). False, with the temporary
// file gone, when a part of the old file that the run had not read does
// not hold (*why, *read).
bool WriteHistory(const ScreenFile& file, const char** why, HistoryRead* read, DosError* error) {
  const OpenFile out = CreateNewOrDie(file.Temp, TALVERO_HERE);
  EncodeNewHeader(Chunk);
  WriteOrDie(out, Chunk, kCallDaysHeaderSize, TALVERO_HERE);
  *read = HistoryRead::kRead;
  if (Kept.Handle != kNoFile && !CopyEarlierDays(file.Target, out, why)) {
    *read = HistoryRead::kDamaged;
  }
  if (*read == HistoryRead::kRead && History.LastMonthUnread) *read = ReadLastMonth(why, error);
  if (*read != HistoryRead::kRead) {
    CloseOrDie(out, TALVERO_HERE);
    (void)EraseFile(file.Temp);
    return false;
  }
  for (int i = 0; i < History.DayCount; i += kChunkDays) {
    const int n = History.DayCount - i < kChunkDays ? History.DayCount - i : kChunkDays;
    for (int j = 0; j < n; ++j) EncodeDay(History.Days[i + j], Chunk + j * kDayRecordSize);
    WriteOrDie(out, Chunk, n * kDayRecordSize, TALVERO_HERE);
  }
  WriteTable(out, History.ThisMonth);
  WriteTable(out, History.LastMonth);
  CloseOrDie(out, TALVERO_HERE);
  CloseKept();
  if (DosError e = Sys().Flush(file.Temp, file.Entry.Kind == EntryKind::kFile)) {
    (void)EraseFile(file.Temp);
    FailWith(e, "writing", file.Temp, TALVERO_HERE);
  }
  ReplaceOrDie(file.Temp, file.Target, TALVERO_HERE);
  return true;
}

void WarnRead(const ShortString& name, HistoryRead read, const char* why, DosError error) {
  switch (read) {
    case HistoryRead::kRead:
    case HistoryRead::kMissing:
      break;
    case HistoryRead::kForeign:
      WarnLeftAlone(name, "is not a call history of this program", why);
      break;
    case HistoryRead::kDamaged:
      WarnLeftAlone(name, "is damaged", why);
      break;
    case HistoryRead::kUnreadable:
      WarnLeftAlone(name, "cannot be read", ErrorReason(error));
      break;
  }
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
  ClearHistory(&History);
  Kept = KeptFile();
  // Whether there is a history is the open's to tell: a look-up that
  // failed must not make a history that is there look absent.
  HistoryRead read = HistoryRead::kMissing;
  if (DosError e = Sys().OpenScreen(file.Target, &Kept.Handle)) {
    Kept.Handle = kNoFile;
    if (e != kErrFileNotFound) {
      error = e;
      read = HistoryRead::kUnreadable;
    }
  } else {
    read = ReadNeeded(TodayDate, &why, &error);
  }
  if (read == HistoryRead::kMissing) {
    // The first use: the days before today from the mailer files.
    PutFilledDays(FillFirstDays(TodayDate), &History);
  }
  if (read == HistoryRead::kRead || read == HistoryRead::kMissing) {
    bool month_kept = false;
    const RecordOutcome outcome =
        RecordToday(TodayDate, &CallAt(1), CallCount, &History, &month_kept);
    if (outcome == RecordOutcome::kDateBehind) {
      ShortString line = WarningLine("today is before the last day kept in ");
      line.Append(file.Target);
      line.Append("; the history is left as it is");
      ConsoleLine(line);
    } else {
      RefuseReadOnly(file, kCallDaysName);
      // A history that did not change is left in place, marked written now
      // through the file that was compared, as a screen is.
      const bool left =
          read == HistoryRead::kRead && SameAsKept(month_kept) && !Sys().MarkWritten(Kept.Handle);
      if (!left && !WriteHistory(file, &why, &read, &error))
        WarnRead(file.Target, read, why, error);
    }
  } else {
    WarnRead(file.Target, read, why, error);
  }
  CloseKept();
  if (read != HistoryRead::kRead && read != HistoryRead::kMissing) {
    // The screens show today's calls alone.
    ClearHistory(&History);
    (void)RecordToday(TodayDate, &CallAt(1), CallCount, &History);
  }
  WriteActivityScreen(History, TodayDate);
  WriteTopCallScreen(History, TodayDate);
}

}  // namespace talvero
