#include "calls/call_rows.h"

#include <cstring>

#include "calls/clock_time.h"
#include "text/text_tools.h"

namespace talvero {

uint16_t CollapseMinutes = 0;
CallRow RowTable[kCallTableSize];
uint16_t RowCount = 0;

namespace {

constexpr size_t kCallerWidth = 55;

bool IsNode(const CallEntry& e) { return e.Source != CallSource::kBbs; }

}  // namespace

bool SameCaller(const CallEntry& a, const CallEntry& b) {
  return !a.Who.empty() && IsNode(a) == IsNode(b) && a.Who == b.Who;
}

void FoldCalls() {
  RowCount = 0;
  uint32_t row_end = 0;  // the minute of the day the current row ends
  for (int i = 1; i <= CallCount; ++i) {
    const CallEntry& e = CallAt(i);
    const uint32_t end = MinuteOfDay(e.EndTime);
    if (CollapseMinutes > 0 && RowCount > 0) {
      CallRow& row = RowTable[RowCount - 1];
      if (SameCaller(CallAt(row.First), e) &&
          MinuteOfDay(e.StartTime) <= row_end + CollapseMinutes) {
        ++row.Count;
        if (end >= row_end) {
          row.EndTime = e.EndTime;
          row_end = end;
        }
        continue;
      }
    }
    CallRow& row = RowTable[RowCount++];
    row.First = static_cast<uint16_t>(i);
    row.Count = 1;
    row.EndTime = e.EndTime;
    row_end = end;
  }
}

BoundedString<55> RowCallerText(const CallRow& row) {
  const CallEntry& e = CallAt(row.First);
  if (row.Count <= 1) return e.Caller;
  const ShortString mark = " x" + NumToText(row.Count);
  const size_t mark_length = static_cast<size_t>(mark.length());
  uint8_t text[kCallerWidth];
  const uint8_t* caller = e.Caller.data();
  const size_t caller_length = static_cast<size_t>(e.Caller.length());
  // A mailer's or binkd's caller text ends in " [" tag "]" at byte 55; the
  // names before it are cut by the mark's length, the tag kept whole.
  const size_t tag_length = static_cast<size_t>(e.Who.length());
  const size_t tagged = tag_length + 3;
  if (IsNode(e) && caller_length == kCallerWidth && tagged + mark_length <= kCallerWidth &&
      std::memcmp(caller + kCallerWidth - 1 - tag_length, e.Who.data(), tag_length) == 0) {
    const size_t names = kCallerWidth - tagged - mark_length;
    std::memcpy(text, caller, names);
    std::memcpy(text + names, caller + kCallerWidth - tagged, tagged);
    std::memcpy(text + names + tagged, mark.data(), mark_length);
    return BoundedString<55>::FromBytes(text, kCallerWidth);
  }
  // A BBS call's name and city: the mark right after them, within the 55
  // bytes.
  size_t keep =
      caller_length + mark_length <= kCallerWidth ? caller_length : kCallerWidth - mark_length;
  while (keep > 0 && caller[keep - 1] == ' ') --keep;
  std::memcpy(text, caller, keep);
  std::memcpy(text + keep, mark.data(), mark_length);
  return BoundedString<55>::FromBytes(text, keep + mark_length);
}

}  // namespace talvero
