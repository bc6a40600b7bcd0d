#include "history/record_today.h"

#include <cstring>

#include "calls/clock_time.h"
#include "text/text_hash.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

uint16_t Saturated16(uint32_t v) { return v > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(v); }

// The hour a start time "HH:MM" counts in. A start time whose hour is not
// one of the day's (a damaged record) counts in the last hour, so that the
// day's totals still hold every call the screens list.
int HourOf(const BoundedString<5>& start) {
  const int hour = TextToNum(start.data(), start.length() < 2 ? start.length() : 2);
  return hour > 23 ? 23 : hour;
}

int KindOf(const CallEntry& e) {
  if (e.FromBbs) return kBbsCall;
  return e.OverIp ? kBinkdSession : kMailerCall;
}

void ClearMonth(MonthCallers* month, int year, int mon) {
  month->Year = year;
  month->Month = mon;
  month->Flags = 0;
  month->Count = 0;
  month->UnknownDays = 0;
  month->UnknownDaysBefore = 0;
}

// The month that follows (year, mon).
bool Follows(int year, int mon, int next_year, int next_mon) {
  return mon == 12 ? next_year == year + 1 && next_mon == 1
                   : next_year == year && next_mon == mon + 1;
}

// This month's table becomes last month's, without the names carried over
// from the month before that did not call in it.
void CopyMonth(const MonthCallers& from, MonthCallers* to) {
  to->Year = from.Year;
  to->Month = from.Month;
  to->Flags = from.Flags;
  to->UnknownDays = from.UnknownDays;
  to->UnknownDaysBefore = from.UnknownDaysBefore;
  int n = 0;
  for (int i = 0; i < from.Count; ++i) {
    if (from.Entries[i].AllCalls() > 0) to->Entries[n++] = from.Entries[i];
  }
  to->Count = static_cast<uint16_t>(n);
}

// A new month's table begins with the names of the month before (`before`)
// that called in its last 29 days, the most that the last 30 days of the
// new month reach, with no calls yet and those days.
void CarryOver(const MonthCallers& before, MonthCallers* month) {
  const int length = DaysInMonth(before.Year, before.Month);
  const uint32_t recent = ~(DayBit(length - 28 > 1 ? length - 28 : 1) - 1);
  month->UnknownDaysBefore = before.UnknownDays;
  if ((before.Flags & kCallersDropped) != 0) month->Flags |= kCallersBeforeDropped;
  for (int i = 0; i < before.Count; ++i) {
    const CallerCount& from = before.Entries[i];
    if ((from.Days & recent) == 0) continue;
    CallerCount& c = month->Entries[month->Count++];
    c = CallerCount();
    c.Name = from.Name;
    c.City = from.City;
    c.DaysBefore = from.Days;
  }
}

// The counts of the last run's day join the days before it.
void FoldToday(MonthCallers* month) {
  for (int i = 0; i < month->Count; ++i) {
    CallerCount& c = month->Entries[i];
    c.Calls = Saturated16(uint32_t{c.Calls} + c.TodayCalls);
    const uint32_t minutes = c.Minutes + c.TodayMinutes;
    c.Minutes = minutes < c.Minutes ? UINT32_MAX : minutes;
    c.TodayCalls = 0;
    c.TodayMinutes = 0;
  }
}

// Today's counts and day of one entry go.
void ForgetTodayOf(CallerCount* c, int day) {
  c->TodayCalls = 0;
  c->TodayMinutes = 0;
  c->Days &= ~DayBit(day);
}

// Whether an entry holds counts or the day of today: whether
// ForgetTodayOf changes it.
bool HasToday(const CallerCount& c, int day) {
  return c.TodayCalls != 0 || c.TodayMinutes != 0 || (c.Days & DayBit(day)) != 0;
}

// An entry that only today's calls gave: it goes with them (a name
// carried over from the month before stays).
bool OnlyToday(const CallerCount& c) { return c.Calls == 0 && c.Minutes == 0 && c.DaysBefore == 0; }

// Today's counts and day go, and with them the names that only today gave.
void ForgetToday(MonthCallers* month, int day) {
  int kept = 0;
  for (int i = 0; i < month->Count; ++i) {
    CallerCount& c = month->Entries[i];
    ForgetTodayOf(&c, day);
    if (OnlyToday(c)) continue;
    if (kept != i) month->Entries[kept] = c;
    ++kept;
  }
  month->Count = static_cast<uint16_t>(kept);
}

// Today's BBS callers: each name of the run's BBS calls once, in the order
// of the calls, with the place of its entry in the month's table (-1 while
// it has none). A run looks up only these few names, in one pass over the
// month's table, instead of indexing every name of the month.
struct TodayName {
  const BoundedString<35>* Name;
  int Entry;
  int FirstCall;  // the first of the calls of the name
};
TodayName TodayNames[kCallTableSize];
int TodayNameCount = 0;
// Which of TodayNames each call's name is; -1 for a call that is not a BBS
// call.
int NameOfCall[kCallTableSize];

// TodayNames by their hash: a slot holds a name's place + 1, or 0. Twice
// the call table's room keeps the probes short.
constexpr int kTodaySlots = 2048;
static_assert(kTodaySlots >= 2 * kCallTableSize, "room for every name");
uint16_t TodaySlots[kTodaySlots];

// A cheap sign of a name, of its length and its last 8 bytes (all of a
// shorter name), which tell apart names that begin alike: a month's name
// whose sign no name of today has is none of them, and is passed without
// its hash. One bit per sign.
constexpr int kSignBits = 12;
constexpr int kSigns = 1 << kSignBits;
uint64_t TodaySigns[kSigns / 64];

uint32_t SignOf(const BoundedString<35>& name) {
  const int n = name.length();
  uint64_t last = 0;
  if (n >= 8) {
    std::memcpy(&last, name.data() + n - 8, 8);
  } else {
    // The bytes past the length never count.
    std::memcpy(&last, name.data(), 8);
    last &= (uint64_t{1} << (8 * n)) - 1;
  }
  return static_cast<uint32_t>(((last ^ static_cast<uint64_t>(n)) * 0x9E3779B97F4A7C15u) >>
                               (64 - kSignBits));
}

bool MaybeToday(const BoundedString<35>& name) {
  const uint32_t sign = SignOf(name);
  return (TodaySigns[sign / 64] >> (sign % 64) & 1) != 0;
}

// The slot of name: the one that holds it, or the empty one where it goes.
uint16_t* TodaySlotOf(const BoundedString<35>& name) {
  uint32_t at = TextHash(name) & (kTodaySlots - 1);
  while (TodaySlots[at] != 0 && !SameBoundedText(*TodayNames[TodaySlots[at] - 1].Name, name)) {
    at = (at + 1) & (kTodaySlots - 1);
  }
  return &TodaySlots[at];
}

// Fills TodayNames and NameOfCall from calls[0..count).
void IndexToday(const CallEntry* calls, int count) {
  std::memset(TodaySlots, 0, sizeof TodaySlots);
  std::memset(TodaySigns, 0, sizeof TodaySigns);
  TodayNameCount = 0;
  for (int i = 0; i < count; ++i) {
    NameOfCall[i] = -1;
    if (!calls[i].FromBbs) continue;
    uint16_t* slot = TodaySlotOf(calls[i].Name);
    if (*slot == 0) {
      TodayNames[TodayNameCount] = TodayName{&calls[i].Name, -1, i};
      *slot = static_cast<uint16_t>(++TodayNameCount);
      const uint32_t sign = SignOf(calls[i].Name);
      TodaySigns[sign / 64] |= uint64_t{1} << (sign % 64);
    }
    NameOfCall[i] = *slot - 1;
  }
}

// Each of today's names is given its entry among the first `count` of the
// month's table: the first, should a table hold one twice.
void FindTodayIn(const MonthCallers& month, int count) {
  if (TodayNameCount == 0) return;
  for (int i = 0; i < count; ++i) {
    const BoundedString<35>& name = month.Entries[i].Name;
    if (!MaybeToday(name)) continue;
    const uint16_t slot = *TodaySlotOf(name);
    if (slot != 0 && TodayNames[slot - 1].Entry < 0) TodayNames[slot - 1].Entry = i;
  }
}

// The entry of a caller new to the month, before its calls count.
void StartEntry(const CallEntry& call, CallerCount* place) {
  *place = CallerCount();
  // Through FromBytes: the bytes past the texts' lengths stay 0, as the
  // file has them.
  place->Name = BoundedString<35>::FromBytes(call.Name.data(), call.Name.length());
  place->City = BoundedString<25>::FromBytes(call.City.data(), call.City.length());
}

// A new entry for the caller, at the end of the table; -1 when the table
// has no room and no name to give way. The name that gives way goes from
// its place and the new one comes last, as it would in a table with room,
// so that a second run of the day, which finds the room that the first
// run's new names took, orders the table as the first did. (The name that
// gives way has no call today: no name of today had its place.)
int NewCaller(MonthCallers* month, const CallEntry& call) {
  if (month->Count == kMaxMonthCallers) {
    int fewest = -1;
    for (int i = 0; i < month->Count; ++i) {
      const CallerCount& c = month->Entries[i];
      if (c.TodayCalls != 0) continue;
      if (fewest < 0 || c.Calls < month->Entries[fewest].Calls) fewest = i;
    }
    // A name carried over that has not called this month (no calls) takes
    // only its days of the month before along.
    month->Flags |= fewest >= 0 && month->Entries[fewest].AllCalls() == 0 ? kCallersBeforeDropped
                                                                          : kCallersDropped;
    if (fewest < 0) return -1;
    std::memmove(&month->Entries[fewest], &month->Entries[fewest + 1],
                 sizeof(CallerCount) * static_cast<size_t>(month->Count - fewest - 1));
    --month->Count;
    for (int t = 0; t < TodayNameCount; ++t) {
      if (TodayNames[t].Entry > fewest) --TodayNames[t].Entry;
    }
  }
  const int at = month->Count++;
  StartEntry(call, &month->Entries[at]);
  return at;
}

void CountCall(CallerCount* c, const CallEntry& e, int day) {
  c->Days |= DayBit(day);
  c->TodayCalls = Saturated16(uint32_t{c->TodayCalls} + 1);
  c->TodayMinutes = Saturated16(c->TodayMinutes + CallMinutes(e.StartTime, e.EndTime));
}

// Each of today's names as the counting of RecordToday leaves its entry.
CallerCount Recounted[kCallTableSize];

bool SameEntry(const CallerCount& a, const CallerCount& b) {
  // The entries are laid out as the file's, their texts' rooms past the
  // lengths 0 (call_days.h): the same bytes are the same entry.
  return std::memcmp(&a, &b, sizeof(CallerCount)) == 0;
}

// Each of today's names is given its entry among the first of the month's
// table, in one pass that also tells whether the table is as ForgetToday
// would keep it in place: the entries it keeps first (the first `*kept`)
// and those of today alone last, and of the first none but today's names'
// entries with counts or a day of today. False when it is not.
bool FindTodayKept(const MonthCallers& month, int day, int* kept) {
  *kept = month.Count;
  for (int i = 0; i < month.Count; ++i) {
    const CallerCount& c = month.Entries[i];
    if (OnlyToday(c)) {
      if (*kept == month.Count) *kept = i;
      continue;
    }
    if (*kept != month.Count) return false;
    bool todays = false;
    if (TodayNameCount > 0 && MaybeToday(c.Name)) {
      const uint16_t slot = *TodaySlotOf(c.Name);
      todays = slot != 0 && TodayNames[slot - 1].Entry < 0;
      if (todays) TodayNames[slot - 1].Entry = i;
    }
    if (!todays && HasToday(c, day)) return false;
  }
  return true;
}

// Whether RecordToday, on a run of the date of the last run, would leave
// every byte of the month's table as it is: the table it would make,
// compared entry by entry with the one there, which is not changed. The
// entries ForgetToday keeps must come first and those of today alone last
// (it would move none); each of today's names then has its entry among
// the first (counted from its forgotten counts) or a new one at the end,
// in the order of the names' first calls (counted from a new entry); a
// table that would have to make room is not looked at.
// REQUIRES: IndexToday(calls, count).
bool MonthWouldStay(MonthCallers* month, const CallEntry* calls, int count, int day) {
  int kept = 0;
  bool same = FindTodayKept(*month, day, &kept);
  int fresh = 0;
  for (int t = 0; t < TodayNameCount && same; ++t) {
    if (TodayNames[t].Entry >= 0) {
      Recounted[t] = month->Entries[TodayNames[t].Entry];
      ForgetTodayOf(&Recounted[t], day);
    } else {
      StartEntry(calls[TodayNames[t].FirstCall], &Recounted[t]);
      ++fresh;
    }
  }
  same = same && kept + fresh == month->Count;
  // Each name's calls count in the order of the calls, in one of the two
  // passes of RecordToday.
  for (int i = 0; i < count && same; ++i) {
    if (NameOfCall[i] >= 0) CountCall(&Recounted[NameOfCall[i]], calls[i], day);
  }
  int at = kept;
  for (int t = 0; t < TodayNameCount && same; ++t) {
    const int entry = TodayNames[t].Entry >= 0 ? TodayNames[t].Entry : at++;
    same = SameEntry(Recounted[t], month->Entries[entry]);
  }
  // RecordToday finds the names again after ForgetToday.
  for (int t = 0; t < TodayNameCount; ++t) TodayNames[t].Entry = -1;
  return same;
}

}  // namespace

void CountCallIn(const CallEntry& e, DayRecord* day) {
  const int kind = KindOf(e);
  HourCounts& hour = day->Hours[HourOf(e.StartTime)];
  hour.Calls[kind] = Saturated16(uint32_t{hour.Calls[kind]} + 1);
  hour.Minutes[kind] += CallMinutes(e.StartTime, e.EndTime);
}

namespace {

// The day record of the calls, with `callers` distinct BBS names.
void DayWithCallers(const LocalDate& date, const CallEntry* calls, int count, int callers,
                    DayRecord* day) {
  *day = DayRecord();
  day->Date = date;
  for (int i = 0; i < count; ++i) CountCallIn(calls[i], day);
  day->Callers = Saturated16(static_cast<uint32_t>(callers));
}

}  // namespace

void DayOfCalls(const LocalDate& date, const CallEntry* calls, int count, DayRecord* day) {
  IndexToday(calls, count);
  DayWithCallers(date, calls, count, TodayNameCount, day);
}

namespace {

// The callers' counts of today put into the month's table (RecordToday).
// REQUIRES: IndexToday(calls, count).
void CountToday(const LocalDate& today, const CallEntry* calls, int count, CallHistory* history) {
  MonthCallers& month = history->ThisMonth;
  if (history->LastRun != today) FoldToday(&month);
  if (month.Year != today.Year || month.Month != today.Month) {
    const bool follows =
        month.Year != 0 && Follows(month.Year, month.Month, today.Year, today.Month);
    if (follows) {
      CopyMonth(month, &history->LastMonth);
    } else {
      ClearMonth(&history->LastMonth, 0, 0);
    }
    history->LastMonthUnread = false;
    ClearMonth(&month, today.Year, today.Month);
    if (follows) CarryOver(history->LastMonth, &month);
  }
  ForgetToday(&month, today.Day);
  FindTodayIn(month, month.Count);
  // The names the table holds first, so that none of today's callers gives
  // way to a new name.
  bool counted[kCallTableSize] = {};
  for (int i = 0; i < count; ++i) {
    const int t = NameOfCall[i];
    if (t < 0 || TodayNames[t].Entry < 0) continue;
    CountCall(&month.Entries[TodayNames[t].Entry], calls[i], today.Day);
    counted[i] = true;
  }
  for (int i = 0; i < count; ++i) {
    const int t = NameOfCall[i];
    if (t < 0 || counted[i]) continue;
    if (TodayNames[t].Entry < 0) TodayNames[t].Entry = NewCaller(&month, calls[i]);
    if (TodayNames[t].Entry >= 0) {
      CountCall(&month.Entries[TodayNames[t].Entry], calls[i], today.Day);
    }
  }
}

// Today's day record made from the calls (RecordToday).
// REQUIRES: IndexToday(calls, count).
void RecordDay(const LocalDate& today, const CallEntry* calls, int count, CallHistory* history) {
  DayRecord* day = nullptr;
  if (history->DayCount > 0 && history->Days[history->DayCount - 1].Date == today) {
    day = &history->Days[history->DayCount - 1];
  } else {
    if (history->EarlierDays + history->DayCount == kMaxDays && history->EarlierDays > 0) {
      // The oldest of those left in the file goes.
      --history->EarlierDays;
    } else if (history->DayCount == kMaxDays) {
      std::memmove(&history->Days[0], &history->Days[1], sizeof(DayRecord) * (kMaxDays - 1));
      --history->DayCount;
    }
    day = &history->Days[history->DayCount++];
  }
  // A day filled from the mailer files at first use is made again from the
  // run's table, which holds the mailer calls of today as well.
  DayWithCallers(today, calls, count, TodayNameCount, day);
  history->LastRun = today;
}

}  // namespace

RecordOutcome RecordToday(const LocalDate& today, const CallEntry* calls, int count,
                          CallHistory* history, bool* month_kept) {
  if (month_kept != nullptr) *month_kept = false;
  if (history->LastRun.Known() && DateBefore(today, history->LastRun)) {
    return RecordOutcome::kDateBehind;
  }
  MonthCallers& month = history->ThisMonth;
  IndexToday(calls, count);
  const bool same_month = month.Year == today.Year && month.Month == today.Month;
  if (history->LastRun == today && same_month && MonthWouldStay(&month, calls, count, today.Day)) {
    if (month_kept != nullptr) *month_kept = true;
  } else {
    CountToday(today, calls, count, history);
  }
  RecordDay(today, calls, count, history);
  return RecordOutcome::kRecorded;
}

const DayRecord* DayOf(const CallHistory& history, const LocalDate& date) {
  for (int i = history.DayCount - 1; i >= 0; --i) {
    if (history.Days[i].Date == date) return &history.Days[i];
    if (DateBefore(history.Days[i].Date, date)) break;
  }
  return nullptr;
}

}  // namespace talvero
