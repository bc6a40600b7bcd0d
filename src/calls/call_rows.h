// The rows the screens show: one for each call, or, with COLLAPSE, one for
// each run of repeats of one caller.
//
// Calls of one caller that follow each other in the sorted table, each
// starting no later than CollapseMinutes after the latest end of the run
// before it, fold into one row: the first start, the latest end, and
// " x<n>" at the end of the caller text. A call of another caller in between
// ends the run. One caller is one name for calls of the BBS and one node
// tag for calls of a mailer or binkd (a mailer's and binkd's calls of one
// tag are one caller's); a call without a name or tag never folds. The
// counts of the screens count calls, not rows.
#ifndef TALVERO_CALLS_CALL_ROWS_H_
#define TALVERO_CALLS_CALL_ROWS_H_

#include <cstdint>

#include "calls/call_table.h"
#include "text/short_string.h"

namespace talvero {

// The most minutes COLLAPSE takes: a whole day.
constexpr uint16_t kCollapseMax = 1440;

struct CallRow {
  uint16_t First = 0;        // entry number of its first call
  uint16_t Count = 0;        // calls folded into it, at least 1
  BoundedString<5> EndTime;  // the latest end of its calls
};

// COLLAPSE's minutes; 0 without COLLAPSE, when every call is a row.
extern uint16_t CollapseMinutes;
extern CallRow RowTable[kCallTableSize];
extern uint16_t RowCount;

// Row i, 1 <= i <= RowCount.
inline const CallRow& RowAt(int i) { return RowTable[i - 1]; }

// Whether two entries are calls of one caller.
[[nodiscard]] bool SameCaller(const CallEntry& a, const CallEntry& b);

// Builds RowTable from entries 1..CallCount, which SortCalls has ordered.
void FoldCalls();

// The caller text of a row, 55 bytes at most: its first call's, and for a
// folded row " x<n>" at its end; the name part is cut to make room, never
// the node tag.
[[nodiscard]] BoundedString<55> RowCallerText(const CallRow& row);

}  // namespace talvero

#endif  // TALVERO_CALLS_CALL_ROWS_H_
