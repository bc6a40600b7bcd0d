/*
 * Checks the code page conversions in both directions and the visible notations, with expected
 * bytes written out by hand. The round trip covers the full byte range, while the other tests pin
 * single results and the value left in bad on refusal.
 */
#include "tools/common/visible_text.h"

#include <gtest/gtest.h>

namespace talvero::tools {
namespace {

TEST(VisibleTextTest, EveryCodePageByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    // Control bytes are passed too, so the round trip also holds for the bytes that QuoteField
    // would show as \xNN.
    AppendCp437(&utf8, static_cast<uint8_t>(b));
    std::string back;
    uint32_t bad = 0;
    ASSERT_TRUE(Utf8ToCp437(utf8, &back, &bad)) << "byte " << b;
    EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << "byte " << b;
  }
}

TEST(VisibleTextTest, Utf8WithoutCodePageByteIsRefused) {
  static const struct {
    const char* Name;
    std::string Utf8;
    // The code point for a well-formed character that the code page lacks, 0xFFFFFFFF where the
    // UTF-8 itself is broken.
    uint32_t Bad;
  } cases[] = {
      {"euro sign", "price 5 \xe2\x82\xac", 0x20AC},
      {"cut sequence", "J\xc3", 0xFFFFFFFF},
      {"continuation byte alone", "\x80", 0xFFFFFFFF},
      {"emoji", "\xf0\x9f\x98\x80", 0x1F600},
  };
  for (const auto& c : cases) {
    std::string out;
    uint32_t bad = 0;
    EXPECT_FALSE(Utf8ToCp437(c.Utf8, &out, &bad)) << c.Name;
    EXPECT_EQ(bad, c.Bad) << c.Name;
  }
  std::string out;
  uint32_t bad = 0;
  // Two- and three-byte sequences that do have a byte: U+00F6 is 0x94 and U+2500 is 0xC4.
  ASSERT_TRUE(Utf8ToCp437("Malm\xc3\xb6 \xe2\x94\x80", &out, &bad));
  EXPECT_EQ(out, "Malm\x94 \xc4");
}

TEST(VisibleTextTest, CaretNamesAndQuotedFields) {
  EXPECT_EQ(CaretName(0x00), "^@");
  EXPECT_EQ(CaretName(0x01), "^A");
  EXPECT_EQ(CaretName(0x1B), "^[");
  EXPECT_EQ(CaretName(0x1F), "^_");
  EXPECT_EQ(CaretName(0x7F), "^?");
  const uint8_t field[] = {'a', '"', '\\', 0x01, 0x7F, 0x94, 0xFE};
  EXPECT_EQ(QuoteField(field, sizeof field), "\"a\\\"\\\\\\x01\\x7Fö■\"");
  // An empty field still gets its two quotes.
  EXPECT_EQ(QuoteField(field, 0), "\"\"");
}

}  // namespace
}  // namespace talvero::tools
