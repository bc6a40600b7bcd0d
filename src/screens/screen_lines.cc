#include "screens/screen_lines.h"

#include <cstdint>

#include "text/text_tools.h"

namespace talvero {

namespace {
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

}  // namespace talvero
