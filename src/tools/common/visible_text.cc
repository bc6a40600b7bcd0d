/*
 * Converts between code page 437 bytes and UTF-8 and writes control bytes in visible form.
 * QuoteField builds on AppendCp437 for the printable bytes, and Utf8ToCp437 decodes one character
 * at a time and asks Cp437ByteFor for its byte. No state is kept between calls.
 */
#include "tools/common/visible_text.h"

#include <cstdio>

#include "platform/cp437.h"

namespace talvero::tools {

void AppendCp437(std::string* out, uint8_t b) {
  char utf8[4];
  size_t n = Cp437ToUtf8(b, utf8);
  out->append(utf8, n);
}

std::string CaretName(uint8_t b) {
  std::string s = "^";
  // Adding 0x40 moves 0x00-0x1F onto '@' to '_': 0x1B becomes 0x5B, '['. The same sum for 0x7F
  // would leave ASCII, hence its own case.
  s += b == 0x7F ? '?' : static_cast<char>(b + 0x40);
  return s;
}

std::string QuoteField(const uint8_t* bytes, size_t n) {
  std::string s = "\"";
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if (IsControlByte(b)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      s += hex;
    } else if (b == '"' || b == '\\') {
      s += '\\';
      s += static_cast<char>(b);
    } else {
      AppendCp437(&s, b);
    }
  }
  s += '"';
  return s;
}

int Cp437ByteFor(uint32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  // The code page's own table, searched backwards: one table for both ways.
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (Cp437CodePoint(static_cast<uint8_t>(b)) == code_point) return b;
  }
  return -1;
}

// On failure *out keeps the bytes converted before the bad character; on success *bad is left as
// it was.
bool Utf8ToCp437(const std::string& utf8, std::string* out, uint32_t* bad) {
  out->clear();
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t lead = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      extra = 3;
    } else {
      *bad = 0xFFFFFFFF;
      return false;
    }
    // The last continuation byte must lie inside the text: "J\xC3" has i = 1, extra = 1 and size
    // 2, so it is refused as cut off.
    if (i + extra >= utf8.size()) {
      *bad = 0xFFFFFFFF;
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      uint8_t c = static_cast<uint8_t>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) {
        *bad = 0xFFFFFFFF;
        return false;
      }
      // Each continuation byte adds six bits: C3 B6 gives 3, then 3 * 64 + 0x36 = 0xF6, which is
      // byte 0x94.
      cp = (cp << 6) | (c & 0x3F);
    }
    int b = Cp437ByteFor(cp);
    if (b < 0) {
      *bad = cp;
      return false;
    }
    out->push_back(static_cast<char>(b));
    i += extra + 1;
  }
  return true;
}

}  // namespace talvero::tools
