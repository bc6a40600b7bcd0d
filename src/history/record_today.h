// How a run puts today into the history: today's record is made again from
// the run's own call table, so that ten runs of a day leave what one
// leaves, and the days before it are never changed.
#ifndef TALVERO_HISTORY_RECORD_TODAY_H_
#define TALVERO_HISTORY_RECORD_TODAY_H_

#include "calls/call_table.h"
#include "history/call_days.h"
#include "platform/platform.h"

namespace talvero {

enum class RecordOutcome : uint8_t {
  kRecorded,
  kDateBehind,  // today is before the last run's date: nothing changed
};

// The day record of calls[0..count): each call counts in the hour of its
// start time, with the minutes of CallMinutes; a call's kind is BBS when it
// came from the last-callers file, binkd when over IP, mailer otherwise.
// Counts one call in its hour of day (not in day->Callers).
void CountCallIn(const CallEntry& e, DayRecord* day);

void DayOfCalls(const LocalDate& date, const CallEntry* calls, int count, DayRecord* day);

// Puts today's calls into the history:
//  - on a new date, the callers' counts of the last run's day join the
//    month's, and on a new month this month's table becomes last month's
//    (or goes, when the new month does not follow it);
//  - the callers' counts of today are those of calls[] alone;
//  - today's day record is made from calls[], after the others; the oldest
//    records go beyond kMaxDays.
// When a caller table is full, a new name takes the place of the name with
// the fewest calls among those without a call today, or is left out when
// there is none; the table is marked as having dropped names.
// *month_kept (when given) tells whether this month's table was left as
// it was, not a byte of it written: a run of the same date as the last
// whose calls give the table it holds.
RecordOutcome RecordToday(const LocalDate& today, const CallEntry* calls, int count,
                          CallHistory* history, bool* month_kept = nullptr);

// The record of `date`, or nullptr.
const DayRecord* DayOf(const CallHistory& history, const LocalDate& date);

}  // namespace talvero

#endif  // TALVERO_HISTORY_RECORD_TODAY_H_
