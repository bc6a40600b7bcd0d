/*
 * Checks storing, joining, field decoding, comparison and the position-based operations of bounded
 * texts, mostly with tables of cases run in a loop. Inputs become bounded texts through one
 * helper, and results are mostly read back as views, so one expectation covers length and content
 * together. The loops print their inputs on failure, because the line number alone would not tell
 * which case failed.
 */
#include "text/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace talvero {
namespace {

// Takes the size from the std::string instead of looking for a NUL, so texts with a 0 byte inside
// can be built.
ShortString Text(const std::string& s) { return ShortString::FromBytes(s.data(), s.size()); }

// Count bytes of S from the 1-based Index on, and what the operation under
// test makes of them.
struct SpanCase {
  const char* S;
  int Index;
  int Count;
  const char* Want;
};

TEST(ShortStringTest, StoreKeepsFirstBytesOfTheTarget) {
  std::string sixty(60, 'x');
  // Varied letters show which end was kept: the first five bytes are "ABCDE", the last five would
  // be "DEFGH".
  for (int i = 0; i < 60; ++i) sixty[i] = static_cast<char>('A' + i % 26);
  ShortString source = Text(sixty);

  BoundedString<55> caller = source;
  EXPECT_EQ(55, caller.length());
  EXPECT_EQ(sixty.substr(0, 55), caller.view());

  BoundedString<5> clock = source;
  EXPECT_EQ(5, clock.length());
  EXPECT_EQ("ABCDE", clock.view());

  // Exactly at the capacity nothing is cut.
  BoundedString<5> fits = Text("12:30");
  EXPECT_EQ("12:30", fits.view());
}

TEST(ShortStringTest, JoinStopsAt255Bytes) {
  ShortString a = Text(std::string(200, 'a'));
  // After 200 bytes there is room for 55: the 45 of 'b' and 10 of 'c' fit, the 45 of 'd' are
  // dropped. A letter for each part shows where the cut falls.
  ShortString b = Text(std::string(45, 'b') + std::string(10, 'c') + std::string(45, 'd'));
  ShortString joined = a + b;
  EXPECT_EQ(255, joined.length());
  EXPECT_EQ(std::string(200, 'a') + std::string(45, 'b') + std::string(10, 'c'), joined.view());

  // Storing the join cuts again to the target.
  BoundedString<5> small = Text("ab") + Text("cdefg");
  EXPECT_EQ("abcde", small.view());
}

TEST(ShortStringTest, ContentMayHoldAnyByte) {
  // The explicit 3 is needed: from the literal alone the std::string would stop at the NUL and
  // hold just "a".
  ShortString s = Text(std::string("a\0b", 3));
  EXPECT_EQ(3, s.length());
  EXPECT_EQ(0, s.at(2));
  EXPECT_TRUE(Text(std::string("a\0", 2)) > Text("a"));
}

TEST(ShortStringTest, FieldLengthAboveRoomIsCut) {
  // The length byte 9 is cut to the room of 3, so the 'Z' bytes past the field stay out of the
  // value.
  const uint8_t field[] = {9, 'a', 'b', 'c', 'Z', 'Z'};  // room 3, then other bytes
  EXPECT_EQ("abc", ShortString::FromField(field, 3).view());
  const uint8_t shorter[] = {2, 'a', 'b', 'c'};
  EXPECT_EQ("ab", ShortString::FromField(shorter, 3).view());
}

TEST(ShortStringTest, CompareIsBytewiseUnsigned) {
  static const struct {
    const char* A;
    const char* B;
    int Sign;  // -1: A < B, 0: equal, 1: A > B
  } cases[] = {
      // clang-format off
      {"12:05", "12:30", -1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"Z", "a", -1},
      {"9:00", "10:00", 1},  // clock texts order by time only in the same form
      {"abc", "abc", 0},
      {"", "", 0},
      {"", "a", -1},
      {"\x80", "\x7F", 1},  // bytes above 0x7F are large, not negative
      {"\xFF", "a", 1},
      {"a", "A", 1},
      // clang-format on
  };
  for (const auto& c : cases) {
    int got = Compare(Text(c.A), Text(c.B));
    // Compare promises a sign, not a particular number, so the result is reduced to -1, 0 or 1
    // before it is checked.
    int sign = got < 0 ? -1 : (got > 0 ? 1 : 0);
    EXPECT_EQ(c.Sign, sign) << "compare \"" << c.A << "\" with \"" << c.B << "\"";
    EXPECT_EQ(c.Sign == 0, Text(c.A) == Text(c.B)) << c.A << " == " << c.B;
    EXPECT_EQ(c.Sign < 0, Text(c.A) < Text(c.B)) << c.A << " < " << c.B;
    EXPECT_EQ(c.Sign > 0, Text(c.A) > Text(c.B)) << c.A << " > " << c.B;
  }
  // Different capacities compare by value.
  BoundedString<5> clock = Text("12:05");
  EXPECT_TRUE(clock == Text("12:05"));
}

TEST(ShortStringTest, SubstringClampsIndexAndCount) {
  // Raising a low index to 1 does not shorten the count: "abc" from 0 for 2 bytes gives "ab", not
  // "a".
  static const SpanCase cases[] = {
      {"abc", 1, 2, "ab"}, {"abc", 2, 1, "b"}, {"abc", 0, 2, "ab"},  {"abc", -5, 1, "a"},
      {"abc", 4, 1, ""},   {"abc", 3, 1, "c"}, {"abc", 2, 99, "bc"}, {"abc", 1, 0, ""},
      {"abc", 1, -1, ""},  {"", 1, 1, ""},     {"abc", 1, 3, "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, Substring(Text(c.S), c.Index, c.Count).view())
        << "\"" << c.S << "\" from " << c.Index << ", " << c.Count << " bytes";
  }
}

TEST(ShortStringTest, DeleteBytesRemovesWithinTheText) {
  // Unlike Substring, an index below 1 is not raised to 1: index 0 with count 2 leaves the text
  // whole.
  static const SpanCase cases[] = {
      {"abcdef", 2, 2, "adef"},
      {"abcdef", 1, 1, "bcdef"},
      {"abcdef", 6, 1, "abcde"},
      {"abcdef", 4, 99, "abc"},
      {"abcdef", 1, 6, ""},
      {"abcdef", 7, 1, "abcdef"},
      {"abcdef", 0, 2, "abcdef"},
      {"abcdef", -1, 2, "abcdef"},
      {"abcdef", 2, 0, "abcdef"},
      {"abcdef", 2, -3, "abcdef"},
      {"", 1, 1, ""},
  };
  for (const auto& c : cases) {
    ShortString s = Text(c.S);
    DeleteBytes(&s, c.Index, c.Count);
    EXPECT_EQ(c.Want, s.view()) << "\"" << c.S << "\" delete " << c.Count << " from " << c.Index;
  }
}

TEST(ShortStringTest, SearchFindsFirstOccurrence) {
  // An empty pattern gives 0 even in an empty text. "ab" in "aab" must be found at 2, after a
  // start at 1 that matches in its first byte only.
  static const struct {
    const char* Pattern;
    const char* S;
    int Want;
  } cases[] = {
      {".", "node.1.2", 5}, {".", "node", 0},     {"", "node", 0}, {"node.", "node", 0},
      {"node", "node", 1},  {"de", "node.de", 3}, {"x", "", 0},    {"", "", 0},
      {"2", "node.1.2", 8}, {"ab", "aab", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, Search(Text(c.Pattern), Text(c.S)))
        << "\"" << c.Pattern << "\" in \"" << c.S << "\"";
  }
}

TEST(ShortStringTest, UpCaseByteChangesOnlyAsciiLetters) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    uint8_t want = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : static_cast<uint8_t>(b);
    EXPECT_EQ(want, UpCaseByte(static_cast<uint8_t>(b))) << "byte " << b;
  }
}

}  // namespace
}  // namespace talvero
