#include "calls/call_table.h"

#include <algorithm>

#include "app/console.h"
#include "calls/call_rows.h"
#include "calls/hidden_callers.h"
#include "calls/line_labels.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

// A start time as one number that orders as the text does: its five bytes,
// zero past its length, then the length. Where the bytes differ, the first
// difference decides, as in the text; a text that is a beginning of the
// other has zeros where the other goes on, or the same bytes and the
// smaller length.
inline uint64_t StartKey(const BoundedString<5>& time) {
  uint64_t key = 0;
  for (int i = 0; i < 5; ++i) key = (key << 8) | (i < time.length() ? time.data()[i] : 0u);
  return (key << 8) | time.length();
}

// A start-time key takes 48 bits; the place of its entry goes below them.
constexpr int kPlaceBits = 10;
constexpr uint64_t kPlaceMask = (uint64_t{1} << kPlaceBits) - 1;
static_assert(kCallTableSize <= (1 << kPlaceBits), "every place fits below the key");
static_assert(48 + kPlaceBits <= 64, "key and place fit in 64 bits");

}  // namespace

CallEntry CallTable[kCallTableSize];
uint16_t CallCount = 0;
uint16_t BbsCallCount = 0;
ShortString BbsName;
ShortString TextPath;
ShortString HtmlPath;
bool HtmlPages = false;
bool KeepStats = false;
BoundedString<2> TodayDay;

CallEntry* AddCall() {
  if (CallCount >= kCallTableSize) return nullptr;
  ++CallCount;
  CallEntry* e = &CallAt(CallCount);
  *e = CallEntry();
  return e;
}

void SortCalls() {
  ConsoleLine("Sorting (" + NumToText(CallCount) + " calls)");
  OrderCalls();
}

void OrderCalls() {
  if (CallCount < 2) return;
  const int n = CallCount;
  // Each entry's start-time key with the entry's place below it. No two of
  // these are equal, and between equal start times the earlier place is the
  // smaller: ordering them gives the table in ascending start-time order
  // with equal start times in the order the readers added them, the result
  // of exchanging neighbours until none is out of order, at a cost that does
  // not grow with the square of the count.
  uint64_t keys[kCallTableSize];
  for (int i = 0; i < n; ++i) {
    keys[i] = (StartKey(CallTable[i].StartTime) << kPlaceBits) | static_cast<uint64_t>(i);
  }
  // Entries usually arrive almost in order: one pass tells whether there is
  // anything to do.
  bool ordered = true;
  for (int i = 1; i < n && ordered; ++i) ordered = keys[i - 1] < keys[i];
  if (ordered) return;
  std::sort(keys, keys + n);

  // Place k now takes the entry from place keys[k] & kPlaceMask. The moves
  // follow each cycle of that permutation, so every entry is copied once,
  // one entry held aside per cycle; a place that is done is marked as
  // taking its own entry.
  for (int k = 0; k < n; ++k) {
    int from = static_cast<int>(keys[k] & kPlaceMask);
    if (from == k) continue;
    const CallEntry held = CallTable[k];
    int to = k;
    while (from != k) {
      CallTable[to] = CallTable[from];
      keys[to] = (keys[to] & ~kPlaceMask) | static_cast<uint64_t>(to);
      to = from;
      from = static_cast<int>(keys[to] & kPlaceMask);
    }
    CallTable[to] = held;
    keys[to] = (keys[to] & ~kPlaceMask) | static_cast<uint64_t>(to);
  }
}

void ClearCallTable() {
  CallCount = 0;
  BbsCallCount = 0;
  BbsName.Clear();
  TextPath.Clear();
  TodayDay.Clear();
  HtmlPath.Clear();
  HtmlPages = false;
  KeepStats = false;
  ClearHiddenCallers();
  ClearLineLabels();
  CollapseMinutes = 0;
  RowCount = 0;
}

}  // namespace talvero
