/*
 * Checks the code page table from three sides: chosen bytes against literal UTF-8, the low half
 * against itself, and the high half by decoding each encoding and comparing it with
 * Cp437CodePoint.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace talvero {
namespace {

std::string Utf8Of(uint8_t b) {
  char out[4];
  // The length comes from n and not from a terminator, so byte 0 gives a string of one NUL byte.
  size_t n = Cp437ToUtf8(b, out);
  return std::string(out, n);
}

TEST(Cp437ToUtf8, SpotChecks) {
  static const struct {
    uint8_t Byte;
    const char* Utf8;
  } kCases[] = {
      {0x41, "A"},      {0x7E, "~"},      {0x80, "\u00C7"},  // Ç
      {0x81, "\u00FC"}, {0x9E, "\u20A7"}, {0x9F, "\u0192"},  // ü ₧ ƒ
      {0xA9, "\u2310"}, {0xB0, "\u2591"}, {0xB3, "\u2502"},  // ⌐ ░ │
      {0xC4, "\u2500"}, {0xC9, "\u2554"}, {0xDB, "\u2588"},  // ─ ╔ █
      {0xE0, "\u03B1"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"},  // α ß µ
      {0xF9, "\u2219"}, {0xFA, "\u00B7"}, {0xFC, "\u207F"},  // ∙ · ⁿ
      {0xFD, "\u00B2"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},  // ² ■ nbsp
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Utf8, Utf8Of(c.Byte)) << "byte " << int(c.Byte);
  }
}

TEST(Cp437ToUtf8, LowBytesStandForThemselves) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(std::string(1, static_cast<char>(b)), Utf8Of(static_cast<uint8_t>(b))) << b;
  }
}

// Decodes one UTF-8 sequence strictly; 0 when it is not well formed.
uint32_t Decode(const std::string& s) {
  auto cont = [&](size_t i) { return (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80; };
  uint8_t b0 = static_cast<uint8_t>(s[0]);
  if (s.size() == 2 && (b0 & 0xE0) == 0xC0 && cont(1)) {
    uint32_t cp = ((b0 & 0x1Fu) << 6) | (static_cast<uint8_t>(s[1]) & 0x3Fu);
    // A value that fits a shorter form is overlong and refused: C1 81 would decode to 0x41, below
    // 0x80.
    return cp >= 0x80 ? cp : 0;
  }
  if (s.size() == 3 && (b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    // For byte 0xFE the encoding E2 96 A0 gives 0x2000 | 0x580 | 0x20 = 0x25A0.
    uint32_t cp = ((b0 & 0x0Fu) << 12) | ((static_cast<uint8_t>(s[1]) & 0x3Fu) << 6) |
                  (static_cast<uint8_t>(s[2]) & 0x3Fu);
    return cp >= 0x800 ? cp : 0;
  }
  return 0;
}

TEST(Cp437ToUtf8, HighBytesAreDistinctWellFormedCharacters) {
  std::set<uint32_t> seen;
  for (int b = 0x80; b <= 0xFF; ++b) {
    uint32_t cp = Decode(Utf8Of(static_cast<uint8_t>(b)));
    EXPECT_EQ(Cp437CodePoint(static_cast<uint8_t>(b)), cp) << "byte " << b;
    // The lower bound also catches the 0 that Decode gives for a malformed sequence, and keeps out
    // the control codes 0x80 to 0x9F.
    EXPECT_GE(cp, 0xA0u) << "byte " << b;
    seen.insert(cp);
  }
  EXPECT_EQ(128u, seen.size());
}

}  // namespace
}  // namespace talvero
