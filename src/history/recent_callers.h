// The distinct BBS callers of the last days up to today (the last 7 and the
// last 30 of ACTIVITY.ASC), from this month's caller table alone: each name
// keeps the days of this month and of the month before on which it called,
// and the names of the month before come into a new month's table with
// their days (call_days.h).
#ifndef TALVERO_HISTORY_RECENT_CALLERS_H_
#define TALVERO_HISTORY_RECENT_CALLERS_H_

#include <cstdint>

#include "history/call_days.h"
#include "platform/platform.h"

namespace talvero {

enum class CallersKnown : uint8_t {
  kExact,
  // Names were dropped for room from a month the days reach: at least Count.
  kAtLeast,
  // A day of them had BBS callers whose names the history does not hold
  // with their days (a table of version 1, a day two months back), or the
  // table is not of today's month: the number cannot be told.
  kUnknown,
};

struct RecentCallers {
  uint32_t Count = 0;
  CallersKnown Known = CallersKnown::kExact;
};

// The distinct names that called on the `days` days up to today (today
// among them), 1 <= days <= 31.
RecentCallers CallersOfDays(const CallHistory& history, const LocalDate& today, int days);

// The same of n spans at once (n <= kMaxSpans), in one pass over the
// table: out[s] is CallersOfDays(history, today, days[s]).
constexpr int kMaxSpans = 2;
void CallersOfSpans(const CallHistory& history, const LocalDate& today, const int* days, int n,
                    RecentCallers* out);

}  // namespace talvero

#endif  // TALVERO_HISTORY_RECENT_CALLERS_H_
