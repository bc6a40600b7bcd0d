#include "history/first_fill.h"

#include <cstring>

#include "calls/call_table.h"
#include "calls/clock_time.h"
#include "history/record_today.h"
#include "platform/buffered_reader.h"
#include "platform/files.h"
#include "sources/binkd_log_reader.h"
#include "sources/binkd_log_scan.h"
#include "sources/binkd_sessions.h"
#include "sources/call_decision.h"
#include "sources/mailer_history_record.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0802;

struct NamedFile {
  FillFileKind Kind = FillFileKind::kLastCalls;
  ShortString Path;
};
NamedFile Files[kFillFilesMax];
int FileCount = 0;

FillResult Result;
// The 30 days before today, oldest first, as a day and a month.
LocalDate Window[kFillDays];
uint8_t WindowDays[kFillDays][2];

constexpr const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                     "jul", "aug", "sep", "oct", "nov", "dec"};

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// The words of a date text: [begin, end) of each of the first three.
int Words(const uint8_t* text, int n, int (*words)[2]) {
  int count = 0;
  int i = 0;
  while (count < 3) {
    while (i < n && text[i] == ' ') ++i;
    if (i == n) break;
    words[count][0] = i;
    while (i < n && text[i] != ' ') ++i;
    words[count][1] = i;
    ++count;
  }
  return count;
}

bool Digits(const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return n > 0;
}

int Number(const uint8_t* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// Where a VELMOX date text falls: its day, its month ("Jan" to "Dec", of
// any case, or its number) and, when a third word follows, its year (two
// digits or four); without a year, the day and month of the window's, or
// of today. A day of the window (0 to kFillDays - 1), or one of these.
constexpr int kNoMonth = -1;    // the text gives no month
constexpr int kEarlier = -2;    // a date before the window
constexpr int kNotFilled = -3;  // today, a later date, or no date at all

int MonthOf(const uint8_t* p, int n) {
  if (n == 3) {
    for (int m = 0; m < 12; ++m) {
      if (Lower(p[0]) == kMonths[m][0] && Lower(p[1]) == kMonths[m][1] &&
          Lower(p[2]) == kMonths[m][2]) {
        return m + 1;
      }
    }
  }
  if (n <= 2 && Digits(p, n)) {
    const int m = Number(p, n);
    return m >= 1 && m <= 12 ? m : 0;
  }
  return 0;
}

int WindowDayOfText(const BoundedString<11>& date, const LocalDate& today) {
  int words[3][2];
  const int count = Words(date.data(), date.length(), words);
  const uint8_t* t = date.data();
  if (count < 2) return kNoMonth;
  const int day_length = words[0][1] - words[0][0];
  const int month = MonthOf(t + words[1][0], words[1][1] - words[1][0]);
  if (month == 0) return kNoMonth;
  if (day_length > 2 || !Digits(t + words[0][0], day_length)) return kNotFilled;
  const int day = Number(t + words[0][0], day_length);
  if (count == 3) {
    const int n = words[2][1] - words[2][0];
    if ((n != 2 && n != 4) || !Digits(t + words[2][0], n)) return kNotFilled;
    int year = Number(t + words[2][0], n);
    if (n == 2) year += today.Year / 100 * 100;
    const LocalDate d{year, month, day};
    if (DateBefore(d, Window[0])) return kEarlier;
    for (int i = 0; i < kFillDays; ++i) {
      if (Window[i] == d) return i;
    }
    return kNotFilled;
  }
  for (int i = 0; i < kFillDays; ++i) {
    if (Window[i].Day == day && Window[i].Month == month) return i;
  }
  return today.Day == day && today.Month == month ? kNotFilled : kEarlier;
}

void AddNote(FillGap gap, const ShortString& path) {
  if (Result.NoteCount == kFillNotesMax) return;
  FillNote& note = Result.Notes[Result.NoteCount++];
  note = FillNote();
  note.Gap = gap;
  note.Path = path;
}

// Opens a call file to read; kNoFile, with a note, when it does not open.
OpenFile OpenToFill(const ShortString& path) {
  OpenFile f{kNoFile, path};
  if (DosError e = Sys().OpenExisting(path, kOpenReadOnly, &f.Handle)) {
    f.Handle = kNoFile;
    AddNote(FillGap::kUnreadable, path);
    Result.Notes[Result.NoteCount - 1].Error = e;
  }
  return f;
}

// The first day of the window that a file tells of, or kFillDays.
int FillVelmox(const ShortString& path, const LocalDate& today, const BoundedString<2>& today_day,
               DayRecord* days) {
  const OpenFile f = OpenToFill(path);
  if (f.Handle == kNoFile) return kFillDays;
  int first = kFillDays;
  int32_t no_month = 0;
  BufferedReader in(f);
  size_t count = 0;
  while (const uint8_t* bytes = in.NextRecords(kMailerHistoryRecordSize, &count, TALVERO_HERE)) {
    for (const uint8_t* end = bytes + count * kMailerHistoryRecordSize; bytes != end;
         bytes += kMailerHistoryRecordSize) {
      const MailerHistoryRecord record = DecodeMailerHistoryRecord(bytes);
      if (HiddenIndexOfMailer(record) >= 0) continue;
      const int at = WindowDayOfText(record.DateText, today);
      if (at == kNoMonth) {
        // Today's records are the run's, whatever their date says.
        if (!MailerRecordIsToday(bytes, today_day)) ++no_month;
        continue;
      }
      if (at == kEarlier) {
        // The file tells of the whole window.
        first = 0;
        continue;
      }
      if (at == kNotFilled) continue;
      if (at < first) first = at;
      // A call that ends after midnight is left out, as a run leaves it.
      if (AddMinutes(record.ConnectTime, record.Duration) < record.ConnectTime) continue;
      CallEntry entry;
      FillEntryFromMailer(record, 0, &entry);
      CountCallIn(entry, &days[at]);
    }
  }
  CloseOrDie(f, TALVERO_HERE);
  if (no_month > 0) {
    AddNote(FillGap::kNoMonth, path);
    Result.Notes[Result.NoteCount - 1].Count = no_month;
  }
  return first;
}

// The counted sessions of one day of the window go into its record.
class FilledSessions final : public BinkdSessionSink {
 public:
  explicit FilledSessions(DayRecord* day) : day_(day) {}
  void Session(const BinkdSession& session, BinkdOutcome outcome) override {
    if (DecideBinkdSession(session, outcome).Fate != CallFate::kTaken) return;
    CallEntry entry;
    FillEntryFromBinkd(session, 0, &entry);
    CountCallIn(entry, day_);
  }

 private:
  DayRecord* day_;
};

// The window's days and today: the scan stops at a line of another day.
uint8_t ScanDays[kFillDays + 1][2];

int FillBinkd(const ShortString& path, const LocalDate& today, DayRecord* days) {
  const OpenFile f = OpenToFill(path);
  if (f.Handle == kNoFile) return kFillDays;
  std::memcpy(ScanDays, WindowDays, sizeof WindowDays);
  ScanDays[kFillDays][0] = static_cast<uint8_t>(today.Day);
  ScanDays[kFillDays][1] = static_cast<uint8_t>(today.Month);
  const BinkdDaysSpan span = FindLinesOfDays(f, ScanDays, kFillDays + 1);
  for (int i = 0; i < kFillDays; ++i) {
    if (span.DayBegin[i] < 0) continue;
    FilledSessions sink(&days[i]);
    BinkdSessions sessions(WindowDays[i][0], WindowDays[i][1], &sink);
    const int64_t end = span.DayEnd[i] < span.Span.End ? span.DayEnd[i] : span.Span.End;
    ReadBinkdLines(f, span.DayBegin[i], end, &sessions);
  }
  CloseOrDie(f, TALVERO_HERE);
  if (span.Span.Begin > 0) return 0;
  // The log begins inside the window, or today, or holds no line of binkd's
  // form: the days before its first line are not told of.
  int first = kFillDays;
  for (int i = 0; i < kFillDays; ++i) {
    if (WindowDays[i][0] == span.FirstDay && WindowDays[i][1] == span.FirstMonth) {
      first = i;
      break;
    }
  }
  AddNote(FillGap::kLogBeginsLate, path);
  Result.Notes[Result.NoteCount - 1].Date = first < kFillDays ? Window[first] : today;
  return first;
}

DayRecord Filled[kFillDays];

}  // namespace

void ClearFillFiles() { FileCount = 0; }

void NoteFillFile(FillFileKind kind, const ShortString& path) {
  if (FileCount == kFillFilesMax) return;
  Files[FileCount].Kind = kind;
  Files[FileCount].Path = path;
  ++FileCount;
}

const FillResult& FillFirstDays(const LocalDate& today) {
  Result.DayCount = 0;
  Result.NoteCount = 0;
  for (int i = 0; i < kFillDays; ++i) {
    Window[i] = AddDays(today, i - kFillDays);
    WindowDays[i][0] = static_cast<uint8_t>(Window[i].Day);
    WindowDays[i][1] = static_cast<uint8_t>(Window[i].Month);
    Filled[i] = DayRecord();
    Filled[i].Date = Window[i];
    Filled[i].Flags = kDayFilledFromMailers;
  }
  const ShortString day_text = TwoDigits(today.Day);
  const BoundedString<2> today_day =
      BoundedString<2>::FromBytes(day_text.data(), day_text.length());
  int first = kFillDays;
  bool velmox = false;
  bool binkd = false;
  for (int i = 0; i < FileCount; ++i) {
    int from = kFillDays;
    if (Files[i].Kind == FillFileKind::kVelmox) {
      velmox = true;
      from = FillVelmox(Files[i].Path, today, today_day, Filled);
    } else if (Files[i].Kind == FillFileKind::kBinkd) {
      binkd = true;
      from = FillBinkd(Files[i].Path, today, Filled);
    }
    if (from < first) first = from;
  }
  if (!velmox) AddNote(FillGap::kNoVelmox, ShortString());
  if (!binkd) AddNote(FillGap::kNoBinkd, ShortString());
  for (int i = first; i < kFillDays; ++i) Result.Days[Result.DayCount++] = Filled[i];
  return Result;
}

void PutFilledDays(const FillResult& fill, CallHistory* history) {
  for (int i = 0; i < fill.DayCount; ++i) history->Days[history->DayCount++] = fill.Days[i];
  history->FilledDays = static_cast<uint16_t>(fill.DayCount);
}

}  // namespace talvero
