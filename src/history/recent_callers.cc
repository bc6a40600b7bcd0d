#include "history/recent_callers.h"

#include "history/record_today.h"

namespace talvero {

namespace {

// The bits of days first..last (1-31) of a month.
uint32_t DaysFrom(int first, int last) {
  if (first > last) return 0;
  return (DayBit(last + 1) - 1) & ~(DayBit(first) - 1);
}

}  // namespace

void CallersOfSpans(const CallHistory& history, const LocalDate& today, const int* days, int n,
                    RecentCallers* out) {
  const MonthCallers& month = history.ThisMonth;
  for (int s = 0; s < n; ++s) out[s] = RecentCallers();
  if (month.Year != today.Year || month.Month != today.Month) {
    for (int s = 0; s < n; ++s) out[s].Known = CallersKnown::kUnknown;
    return;
  }
  const LocalDate month_first{today.Year, today.Month, 1};
  const LocalDate last_before = AddDays(month_first, -1);
  const LocalDate before_first{last_before.Year, last_before.Month, 1};
  LocalDate first[kMaxSpans];
  bool reaches_before[kMaxSpans];
  // Of every span the room holds, those not asked for with no days, so
  // that the pass over the table is one of fixed steps.
  uint32_t now_days[kMaxSpans] = {};
  uint32_t before_days[kMaxSpans] = {};
  uint32_t counts[kMaxSpans] = {};
  for (int s = 0; s < n; ++s) {
    first[s] = AddDays(today, 1 - days[s]);
    reaches_before[s] = DateBefore(first[s], month_first);
    now_days[s] = DaysFrom(reaches_before[s] ? 1 : first[s].Day, today.Day);
    before_days[s] =
        !reaches_before[s]
            ? 0
            : DaysFrom(DateBefore(first[s], before_first) ? 1 : first[s].Day, last_before.Day);
  }
  for (int i = 0; i < month.Count; ++i) {
    const CallerCount& c = month.Entries[i];
    for (int s = 0; s < kMaxSpans; ++s) {
      counts[s] += ((c.Days & now_days[s]) | (c.DaysBefore & before_days[s])) != 0 ? 1 : 0;
    }
  }
  for (int s = 0; s < n; ++s) out[s].Count = counts[s];
  for (int s = 0; s < n; ++s) {
    // A day whose callers' names are not held with their days: the number
    // cannot be told when its record has BBS callers.
    bool unknown = false;
    for (LocalDate d = first[s]; !unknown && !DateBefore(today, d); d = AddDays(d, 1)) {
      const bool held =
          !DateBefore(d, before_first) &&
          d.Day > (DateBefore(d, month_first) ? month.UnknownDaysBefore : month.UnknownDays);
      if (held) continue;
      const DayRecord* day = DayOf(history, d);
      unknown = day != nullptr && day->Callers > 0;
    }
    if (unknown) {
      out[s].Known = CallersKnown::kUnknown;
    } else if ((month.Flags & kCallersDropped) != 0 ||
               (reaches_before[s] && (month.Flags & kCallersBeforeDropped) != 0)) {
      out[s].Known = CallersKnown::kAtLeast;
    }
  }
}

RecentCallers CallersOfDays(const CallHistory& history, const LocalDate& today, int days) {
  RecentCallers out;
  CallersOfSpans(history, today, &days, 1, &out);
  return out;
}

}  // namespace talvero
