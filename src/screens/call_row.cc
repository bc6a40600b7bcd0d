#include "calls/call_rows.h"
#include "calls/call_table.h"
#include "calls/line_labels.h"
#include "screens/screen_lines.h"
#include "screens/screens.h"
#include "text/text_tools.h"

namespace talvero {

namespace {
constexpr uint8_t kCallerWidth = 55;
constexpr uint8_t kBaudWidth = 5;

// Light blue times, the light cyan caller text padded to 55 bytes, the line
// number in light blue and the speed in light cyan, right-aligned under
// "Baud" when it has at most five digits ("IP" for a session over the
// internet, which has no speed; the LINE label of a labelled line). The
// table keeps its bytes as read; only the row is cleaned.
ShortString RowText(const CallEntry& e, const ShortString& end, const ShortString& caller) {
  ShortString row = " " SCREEN_LIGHT_BLUE;
  row.Append(ScreenSafeText(e.StartTime));
  row.Append("-");
  row.Append(ScreenSafeText(end));
  row.Append(" " SCREEN_LIGHT_CYAN);
  row.Append(PadRight(ScreenSafeText(caller), kCallerWidth));
  row.Append("  " SCREEN_LIGHT_BLUE);
  row.Append(NumToText(e.Line));
  row.Append("  " SCREEN_LIGHT_CYAN);
  row.Append(PadLeft(ScreenSafeText(BaudText(e)), kBaudWidth));
  return row;
}

}  // namespace

ShortString BaudText(const CallEntry& e) {
  if (const BoundedString<kLineLabelMax>* label = LineLabel(e.Line)) return *label;
  return e.OverIp ? ShortString("IP") : NumToText(e.Baud);
}

ShortString CallRowText(int i) {
  const CallEntry& e = CallAt(i);
  return RowText(e, e.EndTime, e.Caller);
}

ShortString FoldedRowText(int r) {
  const CallRow& row = RowAt(r);
  return RowText(CallAt(row.First), row.EndTime, RowCallerText(row));
}

}  // namespace talvero
