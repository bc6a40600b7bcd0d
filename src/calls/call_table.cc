#include "calls/call_table.h"

#include "app/console.h"
#include "text/text_tools.h"

namespace talvero {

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
  // Exchange neighbours until a pass over the whole range exchanges none.
  // Only a strictly greater start time moves, so equal start times keep the
  // order in which the readers added them.
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 1; i < CallCount; ++i) {
      if (CallAt(i).StartTime > CallAt(i + 1).StartTime) {
        CallEntry held = CallAt(i);
        CallAt(i) = CallAt(i + 1);
        CallAt(i + 1) = held;
        exchanged = true;
      }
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
