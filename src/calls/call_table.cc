#include "calls/call_table.h"

#include "app/console.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

// A start time as one number that orders as the text does: its five bytes,
// zero past its length, then the length. Where the bytes differ, the first
// difference decides, as in the text; a text that is a beginning of the
// other has zeros where the other goes on, or the same bytes and the
// smaller length. One comparison of numbers, without the data-dependent
// branches of a byte loop, is what makes the ordering passes cheap.
inline uint64_t StartKey(const BoundedString<5>& time) {
  uint64_t key = 0;
  for (int i = 0; i < 5; ++i) key = (key << 8) | (i < time.length() ? time.data()[i] : 0u);
  return (key << 8) | time.length();
}

}  // namespace

CallEntry CallTable[kCallTableSize];
uint16_t CallCount = 0;
uint16_t BbsCallCount = 0;
ShortString BbsName;
ShortString TextPath;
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
  if (CallCount < 2) return;
  // Passes over the whole range, each exchanging every neighbour pair whose
  // first start time is strictly greater, until a pass exchanges none. Only
  // a strictly greater start time moves, so equal start times keep the
  // order in which the readers added them.
  //
  // An entry that is exchanged keeps being compared with the next one in
  // the same pass. It is held aside while it moves on, and each entry it
  // passes moves one place back, so a run of exchanges copies each entry
  // once instead of three times; the comparisons and the resulting order are
  // those of the exchanges one by one.
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 1; i < CallCount; ++i) {
      const uint64_t key = StartKey(CallAt(i).StartTime);
      if (key <= StartKey(CallAt(i + 1).StartTime)) continue;
      const CallEntry held = CallAt(i);
      do {
        CallAt(i) = CallAt(i + 1);
        ++i;
      } while (i < CallCount && key > StartKey(CallAt(i + 1).StartTime));
      CallAt(i) = held;
      exchanged = true;
      // The held entry is not greater than the one after it: the pass goes
      // on from there.
    }
  }
}

void ClearCallTable() {
  CallCount = 0;
  BbsCallCount = 0;
  BbsName.Clear();
  TextPath.Clear();
  TodayDay.Clear();
}

}  // namespace talvero
