#include "calls/call_table.h"
#include "screens/screen_lines.h"
#include "screens/screens.h"
#include "text/text_tools.h"

namespace talvero {

namespace {
constexpr uint8_t kCallerWidth = 55;
constexpr uint8_t kBaudWidth = 5;
constexpr uint8_t kRuleLength = 77;
constexpr uint8_t kHorizontalLine = 0xC4;
}  // namespace

ShortString ColumnHeaderLine() {
  return " " SCREEN_LIGHT_BLUE
         "Call        Name                                         Node      Line  Baud ";
}

ShortString RuleLine() { return " " SCREEN_BLUE + RepeatChar(kRuleLength, kHorizontalLine); }

ShortString ScreenSafeText(const ShortString& text) {
  ShortString safe = text;
  for (int pos = 1; pos <= safe.length(); ++pos) {
    uint8_t b = safe.at(pos);
    if (b < 0x20 || b == 0x7F) safe.set(pos, '?');
  }
  return safe;
}

// Light blue times, the light cyan caller text padded to 55 bytes, the line
// number in light blue and the speed in light cyan, right-aligned under
// "Baud" when it has at most five digits. The table keeps its bytes as read;
// only the row is cleaned.
ShortString CallRowText(int i) {
  const CallEntry& e = CallAt(i);
  ShortString row = " " SCREEN_LIGHT_BLUE;
  row.Append(ScreenSafeText(e.StartTime));
  row.Append("-");
  row.Append(ScreenSafeText(e.EndTime));
  row.Append(" " SCREEN_LIGHT_CYAN);
  row.Append(PadRight(ScreenSafeText(e.Caller), kCallerWidth));
  row.Append("  " SCREEN_LIGHT_BLUE);
  row.Append(NumToText(e.Line));
  row.Append("  " SCREEN_LIGHT_CYAN);
  row.Append(PadLeft(NumToText(e.Baud), kBaudWidth));
  return row;
}

}  // namespace talvero
