#include "calls/call_table.h"
#include "screens/screen_lines.h"
#include "screens/screens.h"
#include "text/text_tools.h"

namespace talvero {

namespace {
constexpr uint8_t kCallerWidth = 55;
constexpr uint8_t kBaudWidth = 5;
}  // namespace

// Light blue times, the light cyan caller text padded to 55 bytes, the line
// number in light blue and the speed in light cyan, right-aligned under
// "Baud" when it has at most five digits ("IP" for a session over the
// internet, which has no speed). The table keeps its bytes as read;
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
  row.Append(PadLeft(e.OverIp ? ShortString("IP") : NumToText(e.Baud), kBaudWidth));
  return row;
}

}  // namespace talvero
