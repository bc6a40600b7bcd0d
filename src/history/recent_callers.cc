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

RecentCallers CallersOfDays(const CallHistory& history, const LocalDate& today, int days) {
  RecentCallers out;
  const MonthCallers& month = history.ThisMonth;
  if (month.Year != today.Year || month.Month != today.Month) {
    out.Known = CallersKnown::kUnknown;
    return out;
  }
  const LocalDate first = AddDays(today, 1 - days);
  const LocalDate month_first{today.Year, today.Month, 1};
  const LocalDate last_before = AddDays(month_first, -1);
  const LocalDate before_first{last_before.Year, last_before.Month, 1};
  const bool reaches_before = DateBefore(first, month_first);
  const uint32_t now_days = DaysFrom(reaches_before ? 1 : first.Day, today.Day);
  const uint32_t before_days =
      !reaches_before ? 0
                      : DaysFrom(DateBefore(first, before_first) ? 1 : first.Day, last_before.Day);
  for (int i = 0; i < month.Count; ++i) {
    const CallerCount& c = month.Entries[i];
    if ((c.Days & now_days) != 0 || (c.DaysBefore & before_days) != 0) ++out.Count;
  }
  // A day whose callers' names are not held with their days: the number
  // cannot be told when its record has BBS callers.
  for (LocalDate d = first; !DateBefore(today, d); d = AddDays(d, 1)) {
    const bool held =
        !DateBefore(d, before_first) &&
        d.Day > (DateBefore(d, month_first) ? month.UnknownDaysBefore : month.UnknownDays);
    if (held) continue;
    const DayRecord* day = DayOf(history, d);
    if (day != nullptr && day->Callers > 0) {
      out.Known = CallersKnown::kUnknown;
      return out;
    }
  }
  if ((month.Flags & kCallersDropped) != 0 ||
      (reaches_before && (month.Flags & kCallersBeforeDropped) != 0)) {
    out.Known = CallersKnown::kAtLeast;
  }
  return out;
}

}  // namespace talvero
