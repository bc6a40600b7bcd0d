// CALLDAYS.DAT, the history the runs keep with STATS: one fixed-size record
// per local date (the calls and minutes online of each hour of the day, by
// the start time, for BBS calls, mailer calls and binkd sessions, and the
// day's totals), and the callers of this month and of the last, with their
// calls and minutes and the days on which they called. The one
// implementation of the layout: the run, the dump tool and the tests all
// encode and decode through it.
//
// The file, little-endian throughout:
//   header, 32 bytes:
//     0  "TALVERO CALLDAYS" (16 bytes), the format's name
//    16  u16 version (2; a file of version 1 is read, and written again as
//        version 2)
//    18  u16 size of a day record (464)
//    20  u16 size of a caller entry (80; 72 in version 1)
//    22  u16 number of day records that follow (at most 400)
//    24  u16 year, u8 month, u8 day: the date of the last run, whose calls
//        are the callers' "today" counts
//    28  u16 days filled from the mailer files at first use, u16 0
//   day records, oldest first, dates strictly rising, 464 bytes each:
//     0  u16 year, u8 month, u8 day
//     4  24 hours of 3 kinds (BBS, mailer, binkd): u16 calls, u32 minutes
//   436  the day's totals: u16 calls and u32 minutes of each kind
//   454  u16 distinct BBS callers, u8 flags (bit 0: filled from the mailer
//        files, the BBS part unknown), 9 bytes 0
//   two caller tables (this month, then the one before), each:
//     0  u16 year, u8 month, u8 flags (bit 0: names of the month dropped for
//        room; bit 1: names of the month before dropped for room, from this
//        table or from that month's), u16 number of entries (at most 2000),
//        u8 n: the callers' days of the days 1 to n of the month are not
//        kept (0: all are; a table read from a file of version 1 kept
//        none), u8 the same of the month before, 8 bytes 0
//    16  entries of 80 bytes: name (length byte and 35 bytes), city (length
//        byte and 25 bytes), u16 calls and u32 minutes of the days before
//        the last run's, u16 calls and u16 minutes of the last run's day,
//        u32 the days of the month on which the name called (bit d - 1 for
//        day d), u32 the days of the month before on which it called
//        (version 1 entries end after the last run's minutes, at 72)
// On a new month the names that called in the last 29 days of the month
// before come into the new table with no calls yet and those days, so that
// this month's table alone tells the callers of the last 7 and 30 days.
#ifndef TALVERO_HISTORY_CALL_DAYS_H_
#define TALVERO_HISTORY_CALL_DAYS_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

constexpr char kCallDaysName[] = "CALLDAYS.DAT";
constexpr char kCallDaysTemp[] = "CALLDAYS.NEW";
constexpr char kCallDaysMagic[] = "TALVERO CALLDAYS";  // 16 bytes, no NUL kept
constexpr uint16_t kCallDaysVersion = 2;
// The version before, whose caller entries kept no days: read and upgraded.
constexpr uint16_t kCallDaysOldVersion = 1;

constexpr size_t kCallDaysHeaderSize = 32;
constexpr size_t kDayRecordSize = 464;
constexpr size_t kCallerEntrySize = 80;
constexpr size_t kOldCallerEntrySize = 72;
constexpr size_t kCallerTableHeaderSize = 16;
constexpr int kMaxDays = 400;
constexpr int kMaxMonthCallers = 2000;
constexpr size_t kMaxCallDaysSize =
    kCallDaysHeaderSize + kMaxDays * kDayRecordSize +
    2 * (kCallerTableHeaderSize + kMaxMonthCallers * kCallerEntrySize);
static_assert(kMaxCallDaysSize < 512 * 1024, "the history stays under 512 KB");

// The kinds of call a day record counts apart.
enum CallKind : uint8_t { kBbsCall = 0, kMailerCall = 1, kBinkdSession = 2 };
constexpr int kCallKinds = 3;
constexpr int kHours = 24;

struct HourCounts {
  uint16_t Calls[kCallKinds] = {0, 0, 0};
  uint32_t Minutes[kCallKinds] = {0, 0, 0};
};

constexpr uint8_t kDayFilledFromMailers = 0x01;

struct DayRecord {
  LocalDate Date;
  HourCounts Hours[kHours];
  uint16_t Callers = 0;  // distinct BBS caller names
  uint8_t Flags = 0;
  // The day's totals of one kind.
  [[nodiscard]] uint32_t Calls(int kind) const;
  [[nodiscard]] uint32_t Minutes(int kind) const;
  // Of every kind.
  [[nodiscard]] uint32_t AllCalls() const;
  [[nodiscard]] uint32_t AllMinutes() const;
};

// Laid out as the file's entry (call_days.cc); texts are set through
// FromBytes, which keeps the bytes past the length 0.
struct CallerCount {
  BoundedString<35> Name;
  BoundedString<25> City;
  uint16_t Calls = 0;  // the days of the month before the last run's
  uint32_t Minutes = 0;
  uint16_t TodayCalls = 0;  // the last run's day
  uint16_t TodayMinutes = 0;
  uint32_t Days = 0;        // bit d - 1: the name called on day d of the month
  uint32_t DaysBefore = 0;  // the same, of the month before
  [[nodiscard]] uint32_t AllCalls() const { return Calls + TodayCalls; }
  [[nodiscard]] uint32_t AllMinutes() const { return Minutes + TodayMinutes; }
};

constexpr uint8_t kCallersDropped = 0x01;
constexpr uint8_t kCallersBeforeDropped = 0x02;

// The bit of day d (1-31) in a caller's Days.
constexpr uint32_t DayBit(int d) { return uint32_t{1} << (d - 1); }

struct MonthCallers {
  int Year = 0;
  int Month = 0;
  uint8_t Flags = 0;
  uint16_t Count = 0;
  // The first days of the month (of the month before) whose callers' days
  // are not kept: a table read from a file of version 1 did not keep them.
  uint8_t UnknownDays = 0;
  uint8_t UnknownDaysBefore = 0;
  CallerCount Entries[kMaxMonthCallers];
};

struct CallHistory {
  // The version of the file read (DecodeHistory; ClearHistory sets
  // kCallDaysVersion); EncodeHistory writes kCallDaysVersion whatever it is.
  // 0 before either, so that the run's history, all zeros, takes no room in
  // the program file.
  uint16_t Version = 0;
  LocalDate LastRun;        // the date whose calls are the "today" counts
  uint16_t FilledDays = 0;  // days filled from the mailer files at first use
  uint16_t DayCount = 0;
  DayRecord Days[kMaxDays];  // oldest first
  // A run holds only the last days of its file: the records before Days[0]
  // that stay in the file (0 when the whole history is here).
  uint16_t EarlierDays = 0;
  MonthCallers ThisMonth;
  MonthCallers LastMonth;
  // True when LastMonth was left in the file unread (and is empty here).
  bool LastMonthUnread = false;
};

// The header's values.
struct CallDaysHeader {
  uint16_t Version = kCallDaysVersion;
  uint16_t DayCount = 0;
  LocalDate LastRun;
  uint16_t FilledDays = 0;
};

// Clears a history to hold nothing.
void ClearHistory(CallHistory* history);

// What decoding a file found.
enum class HistoryVerdict : uint8_t {
  kGood,
  kForeign,  // not this format, or a version this program does not know
  kDamaged,  // this format, but its sizes, dates or totals do not hold
};

// Decodes the bytes of a file; *why tells, for kDamaged and kForeign, what
// did not hold (a literal).
HistoryVerdict DecodeHistory(const uint8_t* bytes, size_t n, CallHistory* out, const char** why);

// The parts of the file, for a run that reads and writes only the parts it
// needs; DecodeHistory and EncodeHistory are made of them.
HistoryVerdict DecodeHeader(const uint8_t* bytes, size_t n, CallDaysHeader* out, const char** why);
void EncodeHeader(const CallDaysHeader& header, uint8_t* out);
// A day record of kDayRecordSize bytes.
bool DecodeDay(const uint8_t* p, DayRecord* day, const char** why);
void EncodeDay(const DayRecord& day, uint8_t* p);
// A caller table's header of kCallerTableHeaderSize bytes (Count is 0 when
// it does not hold), and its entries of CallerEntrySize(version) bytes.
bool DecodeCallerTableHeader(const uint8_t* p, MonthCallers* month, const char** why);
void EncodeCallerTableHeader(const MonthCallers& month, uint8_t* p);
// count entries of the file's version at once, p either apart from out or
// out's own bytes (a run reads a table straight into its place). Entries
// of this version are then in memory as the file holds them
// (EncodeCallerEntry); those of version 1 are made into this version's,
// with no days known (UpgradeOldTable tells which).
bool DecodeCallerEntries(const uint8_t* p, int count, uint16_t version, CallerCount* out,
                         const char** why);
void EncodeCallerEntry(const CallerCount& c, uint8_t* e);
// A table of a version-1 file, decoded, as this version keeps it: of the
// month of the last run, the callers of that day have it among their days,
// and the days before it are not known; of another month, no day is known.
void UpgradeOldTable(const LocalDate& last_run, MonthCallers* month);
constexpr size_t CallerEntrySize(uint16_t version) {
  return version == kCallDaysOldVersion ? kOldCallerEntrySize : kCallerEntrySize;
}
constexpr size_t CallerTableSize(int count, uint16_t version = kCallDaysVersion) {
  return kCallerTableHeaderSize + static_cast<size_t>(count) * CallerEntrySize(version);
}

// Encodes a history into out (room for kMaxCallDaysSize); the file's size.
size_t EncodeHistory(const CallHistory& history, uint8_t* out);

// Days between two dates (b - a), by the proleptic Gregorian calendar.
int32_t DaysBetween(const LocalDate& a, const LocalDate& b);
// The date n days after (or before, n < 0) d.
LocalDate AddDays(const LocalDate& d, int32_t n);
// a < b as dates.
bool DateBefore(const LocalDate& a, const LocalDate& b);
// The days of the month.
int DaysInMonth(int year, int month);

}  // namespace talvero

#endif  // TALVERO_HISTORY_CALL_DAYS_H_
