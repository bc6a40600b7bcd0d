/*
 * Builds the fixed header and rule lines of a screen and replaces the control bytes in text from
 * outside.
 */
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
  uint8_t safe[ShortString::kMax];
  const uint8_t* bytes = text.data();
  for (int i = 0; i < text.length(); ++i) {
    const uint8_t b = bytes[i];
    // One byte for one keeps the length and so the columns; bytes from 0x80 up pass unchanged.
    safe[i] = b < 0x20 || b == 0x7F ? '?' : b;
  }
  return ShortString::FromBytes(safe, text.length());
}

}  // namespace talvero
