/*
 * Turns a call history into the bytes of its file and back, and does the calendar arithmetic that
 * goes with it. DecodeHistory clears its target, lets DecodeHeader settle version and sizes, then
 * steps one offset through the day records and the two caller tables, stopping at the first part
 * that does not hold. EncodeHistory walks the same order. Totals are never stored in memory: they
 * are summed from the hours when written and checked against them when read. Caller entries share
 * their layout with the file, so whole tables are copied as blocks, and only version-1 tables are
 * widened and upgraded.
 */
#include "history/call_days.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace talvero {

namespace {

// Writes byte by byte, so p needs no alignment; only the low 16 bits of v are kept.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }

void PutDate(uint8_t* p, const LocalDate& d) {
  Put16(p, static_cast<uint32_t>(d.Year));
  p[2] = static_cast<uint8_t>(d.Month);
  p[3] = static_cast<uint8_t>(d.Day);
}
LocalDate GetDate(const uint8_t* p) { return LocalDate{Get16(p), p[2], p[3]}; }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

int DaysInMonth(int y, int m) {
  // m must be 1 to 12, as it indexes the table unchecked.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

namespace {

// The month is tested before DaysInMonth is called, since && stops at the first failure and a
// month of 0 or 13 would index outside its table.
bool ValidDate(const LocalDate& d) {
  return d.Year >= 1980 && d.Year <= 9999 && d.Month >= 1 && d.Month <= 12 && d.Day >= 1 &&
         d.Day <= DaysInMonth(d.Year, d.Month);
}

// Days from 1 March of year 0 (Howard Hinnant's days_from_civil).
int32_t DayNumber(const LocalDate& d) {
  // January and February count to the year before, which puts the leap day last in its year: 29
  // February 2024 is year 2023, month 11, day 365, with number 739250, and 1 March 2024 follows as
  // 739251.
  const int y = d.Month <= 2 ? d.Year - 1 : d.Year;
  // The division rounds toward zero, so the era is right only for y of 0 or more.
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int mp = (d.Month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.Day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// The inverse of DayNumber, for z of 0 or more.
LocalDate FromDayNumber(int32_t z) {
  const int era = z / 146097;
  const int doe = z - era * 146097;
  // The leap days are taken out before dividing by 365, or the last day of a leap year would fall
  // into the next one. For 739250, doe is 8765 and (8765 - 6) / 365 gives 23; doy is then 365, mp
  // 11 and d 29, which is 29 February 2024.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  return LocalDate{yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace

void EncodeDay(const DayRecord& day, uint8_t* p) {
  // Clearing first leaves the last 9 bytes 0, which DecodeDay insists on.
  std::memset(p, 0, kDayRecordSize);
  PutDate(p, day.Date);
  uint8_t* h = p + 4;
  for (const HourCounts& hour : day.Hours) {
    for (int k = 0; k < kCallKinds; ++k, h += 6) {
      Put16(h, hour.Calls[k]);
      Put32(h + 2, hour.Minutes[k]);
    }
  }
  // After 24 hours of 18 bytes, h stands at 4 + 432 = 436, where the totals begin. They come from
  // the hours themselves.
  for (int k = 0; k < kCallKinds; ++k, h += 6) {
    Put16(h, day.Calls(k));
    Put32(h + 2, day.Minutes(k));
  }
  Put16(h, day.Callers);
  h[2] = day.Flags;
}

// Fills *day as it reads, so after false the record is partly written and must not be used.
bool DecodeDay(const uint8_t* p, DayRecord* day, const char** why) {
  day->Date = GetDate(p);
  if (!ValidDate(day->Date)) {
    *why = "a day record's date is not a date";
    return false;
  }
  const uint8_t* h = p + 4;
  // The sums of the hours (those of Calls and Minutes), as they are read.
  uint32_t calls[kCallKinds] = {0, 0, 0};
  uint32_t minutes[kCallKinds] = {0, 0, 0};
  for (HourCounts& hour : day->Hours) {
    for (int k = 0; k < kCallKinds; ++k, h += 6) {
      hour.Calls[k] = Get16(h);
      hour.Minutes[k] = Get32(h + 2);
      calls[k] += hour.Calls[k];
      minutes[k] += hour.Minutes[k];
    }
  }
  for (int k = 0; k < kCallKinds; ++k, h += 6) {
    // A 32-bit sum of minutes that wraps does so alike here and in DayRecord::Minutes, so the
    // comparison still holds for what EncodeDay wrote.
    if (Get16(h) != calls[k] || Get32(h + 2) != minutes[k]) {
      *why = "a day's totals are not the sums of its hours";
      return false;
    }
  }
  day->Callers = Get16(h);
  day->Flags = h[2];
  // Each distinct caller made at least one BBS call, so there can't be more callers than calls; a
  // day without BBS calls must have 0. Flag bits other than the known one are refused.
  if (day->Callers > calls[kBbsCall] || (day->Flags & ~kDayFilledFromMailers) != 0) {
    *why = "a day record holds values no run writes";
    return false;
  }
  // h is at 454 here, so this covers bytes 455 to 463.
  for (const uint8_t* z = h + 3; z != p + kDayRecordSize; ++z) {
    if (*z != 0) {
      *why = "a day record holds values no run writes";
      return false;
    }
  }
  return true;
}

namespace {

// Writes room + 1 bytes in all; n must not exceed room, or the copy runs into the next field.
void PutField(uint8_t* p, const uint8_t* bytes, uint8_t n, int room) {
  std::memset(p, 0, static_cast<size_t>(room) + 1);
  p[0] = n;
  std::memcpy(p + 1, bytes, n);
}

}  // namespace

void EncodeCallerTableHeader(const MonthCallers& month, uint8_t* p) {
  std::memset(p, 0, kCallerTableHeaderSize);
  Put16(p, static_cast<uint32_t>(month.Year));
  p[2] = static_cast<uint8_t>(month.Month);
  p[3] = month.Flags;
  Put16(p + 4, month.Count);
  p[6] = month.UnknownDays;
  p[7] = month.UnknownDaysBefore;
}

// The fields adjoin from 0 to 79 without a gap, so every byte of e is set and no clearing is
// needed beforehand.
void EncodeCallerEntry(const CallerCount& c, uint8_t* e) {
  PutField(e, c.Name.data(), c.Name.length(), 35);
  PutField(e + 36, c.City.data(), c.City.length(), 25);
  Put16(e + 62, c.Calls);
  Put32(e + 64, c.Minutes);
  Put16(e + 68, c.TodayCalls);
  Put16(e + 70, c.TodayMinutes);
  Put32(e + 72, c.Days);
  Put32(e + 76, c.DaysBefore);
}

bool DecodeCallerTableHeader(const uint8_t* p, MonthCallers* month, const char** why) {
  month->Year = Get16(p);
  month->Month = p[2];
  month->Flags = p[3];
  month->Count = Get16(p + 4);
  month->UnknownDays = p[6];
  month->UnknownDaysBefore = p[7];
  // Year and month both 0 mark a table that was never begun. It is accepted, but only without
  // entries.
  const bool empty = month->Year == 0 && month->Month == 0;
  bool zeros = true;
  for (int i = 8; i < static_cast<int>(kCallerTableHeaderSize); ++i) zeros = zeros && p[i] == 0;
  // Day 1 exists in every month, so ValidDate tests just the year and month here.
  if ((!empty && !ValidDate(LocalDate{month->Year, month->Month, 1})) ||
      (month->Flags & ~(kCallersDropped | kCallersBeforeDropped)) != 0 ||
      month->Count > kMaxMonthCallers || (empty && month->Count != 0) || month->UnknownDays > 31 ||
      month->UnknownDaysBefore > 31 || !zeros) {
    *why = "a caller table's month or size is out of range";
    // The count read may be out of range; 0 keeps later loops over Entries from using it.
    month->Count = 0;
    return false;
  }
  return true;
}

// A caller entry in memory is laid out as in the file (a length byte and
// the room of each text, then the counts and the days, little-endian), and
// its texts' bytes past their lengths are kept 0, as the file's are: a
// table is read and compared as one block. (Bytes past a text's length
// mean nothing: a table read keeps those of the file, which this program
// writes as 0.)
static_assert(std::endian::native == std::endian::little, "the file's byte order");
static_assert(sizeof(CallerCount) == kCallerEntrySize && offsetof(CallerCount, City) == 36 &&
                  offsetof(CallerCount, Calls) == 62 && offsetof(CallerCount, Minutes) == 64 &&
                  offsetof(CallerCount, TodayCalls) == 68 &&
                  offsetof(CallerCount, TodayMinutes) == 70 && offsetof(CallerCount, Days) == 72 &&
                  offsetof(CallerCount, DaysBefore) == 76,
              "a caller entry is laid out as in the file");
static_assert(kOldCallerEntrySize == offsetof(CallerCount, Days),
              "a version-1 entry is this version's without the days");

bool DecodeCallerEntries(const uint8_t* p, int count, uint16_t version, CallerCount* out,
                         const char** why) {
  const size_t size = CallerEntrySize(version);
  // All lengths are checked before anything is moved, so a refused table leaves out as it was.
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = p + i * size;
    if (e[0] > 35 || e[36] > 25) {
      *why = "a caller's name or city is longer than its field";
      return false;
    }
  }
  if (version != kCallDaysOldVersion) {
    // When the table was read straight into place there is nothing to copy, and memcpy may not be
    // given overlapping ranges.
    if (p != reinterpret_cast<const uint8_t*>(out)) {
      std::memcpy(static_cast<void*>(out), p, static_cast<size_t>(count) * size);
    }
    return true;
  }
  // From the last entry back: entry i moves up from i * 72 to i * 80, over
  // bytes of entries already moved only.
  for (int i = count - 1; i >= 0; --i) {
    auto* to = reinterpret_cast<uint8_t*>(&out[i]);
    // In place, source and target overlap: entry 1 goes from bytes 72-151 less the last 8 to
    // 80-151, hence memmove.
    std::memmove(to, p + i * size, size);
    // Clears Days and DaysBefore. For entry 0 in place these are bytes 72 to 79, where the old
    // entry 1 began before it was moved.
    std::memset(to + size, 0, kCallerEntrySize - size);
  }
  return true;
}

// Expects Days already cleared by DecodeCallerEntries, as it sets only the callers of the last
// run's day.
void UpgradeOldTable(const LocalDate& last_run, MonthCallers* month) {
  month->UnknownDaysBefore = 31;
  if (month->Year != last_run.Year || month->Month != last_run.Month) {
    month->UnknownDays = 31;
    return;
  }
  // With a last run on 25 December, December's table gets 24 unknown days, and names with calls
  // that day get bit 24.
  month->UnknownDays = static_cast<uint8_t>(last_run.Day - 1);
  for (int i = 0; i < month->Count; ++i) {
    CallerCount& c = month->Entries[i];
    if (c.TodayCalls > 0) c.Days = DayBit(last_run.Day);
  }
}

namespace {

size_t EncodeCallers(const MonthCallers& month, uint8_t* p) {
  EncodeCallerTableHeader(month, p);
  uint8_t* e = p + kCallerTableHeaderSize;
  for (int i = 0; i < month.Count; ++i, e += kCallerEntrySize) {
    EncodeCallerEntry(month.Entries[i], e);
  }
  return kCallerTableHeaderSize + month.Count * kCallerEntrySize;
}

// 0 when the table does not fit in n bytes or does not hold.
size_t DecodeCallers(const uint8_t* p, size_t n, uint16_t version, const LocalDate& last_run,
                     MonthCallers* month, const char** why) {
  if (n < kCallerTableHeaderSize) {
    *why = "the file ends inside a caller table";
    return 0;
  }
  if (!DecodeCallerTableHeader(p, month, why)) return 0;
  // The header's check holds Count to 2000, so the entries fit in Entries. The size follows the
  // file's version, not the one in memory, because the caller steps through the file by it.
  const size_t size = CallerTableSize(month->Count, version);
  if (size > n) {
    *why = "the file ends inside a caller table";
    return 0;
  }
  if (!DecodeCallerEntries(p + kCallerTableHeaderSize, month->Count, version, month->Entries,
                           why)) {
    return 0;
  }
  // Must come after the entries are widened, since it writes their Days.
  if (version == kCallDaysOldVersion) UpgradeOldTable(last_run, month);
  // At least 16, so 0 can stand for failure.
  return size;
}

}  // namespace

uint32_t DayRecord::Calls(int kind) const {
  uint32_t n = 0;
  for (const HourCounts& h : Hours) n += h.Calls[kind];
  return n;
}
uint32_t DayRecord::Minutes(int kind) const {
  uint32_t n = 0;
  for (const HourCounts& h : Hours) n += h.Minutes[kind];
  return n;
}
uint32_t DayRecord::AllCalls() const {
  return Calls(kBbsCall) + Calls(kMailerCall) + Calls(kBinkdSession);
}
uint32_t DayRecord::AllMinutes() const {
  return Minutes(kBbsCall) + Minutes(kMailerCall) + Minutes(kBinkdSession);
}

// Only counts and scalar fields are reset; Days and Entries keep their old contents, which the
// zero counts put out of use.
void ClearHistory(CallHistory* history) {
  history->Version = kCallDaysVersion;
  history->LastRun = LocalDate();
  history->FilledDays = 0;
  history->DayCount = 0;
  history->ThisMonth.Year = history->ThisMonth.Month = 0;
  history->ThisMonth.Flags = 0;
  history->ThisMonth.Count = 0;
  history->ThisMonth.UnknownDays = history->ThisMonth.UnknownDaysBefore = 0;
  history->LastMonth.Year = history->LastMonth.Month = 0;
  history->LastMonth.Flags = 0;
  history->LastMonth.Count = 0;
  history->LastMonth.UnknownDays = history->LastMonth.UnknownDaysBefore = 0;
  history->EarlierDays = 0;
  history->LastMonthUnread = false;
}

HistoryVerdict DecodeHeader(const uint8_t* bytes, size_t n, CallDaysHeader* out, const char** why) {
  *out = CallDaysHeader();
  // The length is tested first, so that memcmp and the reads below stay inside the buffer.
  if (n < kCallDaysHeaderSize || std::memcmp(bytes, kCallDaysMagic, 16) != 0) {
    *why = "it does not begin with the history's name";
    return HistoryVerdict::kForeign;
  }
  out->Version = Get16(bytes + 16);
  if (out->Version != kCallDaysVersion && out->Version != kCallDaysOldVersion) {
    *why = "it is of another version of the history";
    return HistoryVerdict::kForeign;
  }
  *why = "its header's sizes are not this version's";
  // *why is already set before this test and stays set on success, so it means something only when
  // the verdict is not kGood.
  if (Get16(bytes + 18) != kDayRecordSize || Get16(bytes + 20) != CallerEntrySize(out->Version) ||
      Get16(bytes + 22) > kMaxDays || Get16(bytes + 30) != 0) {
    return HistoryVerdict::kDamaged;
  }
  out->DayCount = Get16(bytes + 22);
  out->LastRun = GetDate(bytes + 24);
  out->FilledDays = Get16(bytes + 28);
  // Without day records the date is not checked, so a history that holds no days can still be
  // read.
  if (out->DayCount > 0 && !ValidDate(out->LastRun)) {
    *why = "the date of the last run is not a date";
    return HistoryVerdict::kDamaged;
  }
  return HistoryVerdict::kGood;
}

void EncodeHeader(const CallDaysHeader& header, uint8_t* out) {
  std::memset(out, 0, kCallDaysHeaderSize);
  std::memcpy(out, kCallDaysMagic, 16);
  Put16(out + 16, header.Version);
  Put16(out + 18, kDayRecordSize);
  Put16(out + 20, static_cast<uint32_t>(CallerEntrySize(header.Version)));
  Put16(out + 22, header.DayCount);
  PutDate(out + 24, header.LastRun);
  Put16(out + 28, header.FilledDays);
}

HistoryVerdict DecodeHistory(const uint8_t* bytes, size_t n, CallHistory* out, const char** why) {
  ClearHistory(out);
  CallDaysHeader header;
  const HistoryVerdict verdict = DecodeHeader(bytes, n, &header, why);
  if (verdict != HistoryVerdict::kGood) return verdict;
  const uint16_t days = header.DayCount;
  out->Version = header.Version;
  out->LastRun = header.LastRun;
  out->FilledDays = header.FilledDays;
  size_t at = kCallDaysHeaderSize;
  // DecodeHeader made sure that n is at least the header's size, so n - at cannot wrap below 0.
  if (n - at < days * kDayRecordSize) {
    *why = "the file ends inside the day records";
    return HistoryVerdict::kDamaged;
  }
  for (int i = 0; i < days; ++i, at += kDayRecordSize) {
    if (!DecodeDay(bytes + at, &out->Days[i], why)) return HistoryVerdict::kDamaged;
    // Strictly rising, so two records of one date are refused too.
    if (i > 0 && !DateBefore(out->Days[i - 1].Date, out->Days[i].Date)) {
      *why = "the day records' dates do not rise";
      return HistoryVerdict::kDamaged;
    }
  }
  // Set only once every record holds; damage among the days leaves the count at 0.
  out->DayCount = days;
  if (days > 0 && DateBefore(out->LastRun, out->Days[days - 1].Date)) {
    *why = "a day is kept after the date of the last run";
    return HistoryVerdict::kDamaged;
  }
  for (MonthCallers* month : {&out->ThisMonth, &out->LastMonth}) {
    const size_t size = DecodeCallers(bytes + at, n - at, header.Version, out->LastRun, month, why);
    if (size == 0) return HistoryVerdict::kDamaged;
    at += size;
  }
  if (at != n) {
    *why = "bytes follow the caller tables";
    return HistoryVerdict::kDamaged;
  }
  return HistoryVerdict::kGood;
}

size_t EncodeHistory(const CallHistory& history, uint8_t* out) {
  // Left at its default version, which must match the 80-byte entries EncodeCallers writes.
  CallDaysHeader header;
  header.DayCount = history.DayCount;
  header.LastRun = history.LastRun;
  header.FilledDays = history.FilledDays;
  EncodeHeader(header, out);
  size_t at = kCallDaysHeaderSize;
  // Writes only the days in memory and looks at neither EarlierDays nor LastMonthUnread, so a
  // history held in part comes out without its other parts.
  for (int i = 0; i < history.DayCount; ++i, at += kDayRecordSize) {
    EncodeDay(history.Days[i], out + at);
  }
  at += EncodeCallers(history.ThisMonth, out + at);
  at += EncodeCallers(history.LastMonth, out + at);
  return at;
}

int32_t DaysBetween(const LocalDate& a, const LocalDate& b) { return DayNumber(b) - DayNumber(a); }

// The result is not held to the years ValidDate accepts.
LocalDate AddDays(const LocalDate& d, int32_t n) { return FromDayNumber(DayNumber(d) + n); }

// Equal dates give false. DecodeHistory relies on this both ways: it refuses a repeated day, yet
// accepts a last run on the date of the last record.
bool DateBefore(const LocalDate& a, const LocalDate& b) {
  if (a.Year != b.Year) return a.Year < b.Year;
  if (a.Month != b.Month) return a.Month < b.Month;
  return a.Day < b.Day;
}

}  // namespace talvero
