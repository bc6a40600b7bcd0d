#include "text/text_tools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace talvero {
namespace {

ShortString Text(const std::string& s) { return ShortString::FromBytes(s.data(), s.size()); }

// The word examples below all use this text: two spaces, "ab", two spaces,
// "cd", one space.
const char kWords[] = "  ab  cd ";

// A text padded (or cut) to a width, and what the padding makes of it.
struct PadCase {
  const char* Text;
  uint8_t Width;
  const char* Want;
};

template <size_t N>
void ExpectPadding(ShortString (*pad)(const ShortString&, uint8_t), const PadCase (&cases)[N]) {
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, pad(Text(c.Text), c.Width).view())
        << "\"" << c.Text << "\", " << int{c.Width};
  }
}

TEST(TextToolsTest, PadRightMakesExactlyWidthBytes) {
  static const PadCase cases[] = {
      {"ab", 5, "ab   "}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"},
      {"abc", 0, ""},     {"", 4, "    "},      {"", 0, ""},
  };
  ExpectPadding(PadRight, cases);
}

TEST(TextToolsTest, PadRightTakesWidthAsLowEightBits) {
  // A column width worked out as 52 - 60 arrives as 248.
  std::string sixty(60, 'n');
  uint8_t width = static_cast<uint8_t>(52 - 60);
  ShortString padded = PadRight(Text(sixty), width);
  EXPECT_EQ(248, padded.length());
  EXPECT_EQ(sixty + std::string(188, ' '), padded.view());

  EXPECT_EQ(std::string(255, ' '), PadRight(ShortString(), 255).view());
}

TEST(TextToolsTest, PadLeftNeverShortens) {
  static const PadCase cases[] = {
      {"2400", 5, " 2400"}, {"28800", 5, "28800"}, {"123456", 5, "123456"},
      {"", 3, "   "},       {"ab", 0, "ab"},       {"", 0, ""},
  };
  ExpectPadding(PadLeft, cases);
  std::string long_text(200, 'x');
  EXPECT_EQ(long_text, PadLeft(Text(long_text), 5).view());
  EXPECT_EQ(std::string(55, ' ') + long_text, PadLeft(Text(long_text), 255).view());
}

TEST(TextToolsTest, LeftPartAndRightPart) {
  static const struct {
    uint8_t Count;
    const char* Text;
    const char* Left;
    const char* Right;
  } cases[] = {
      // clang-format off
      {2, "12:34", "12", "34"},
      {1, "; comment", ";", "t"},
      {1, "C:\\DATA\\", "C", "\\"},
      {1, "\\", "\\", ""},  // RightPart of a text not longer than count is empty
      {3, "abc", "abc", ""},
      {9, "abc", "abc", ""},
      {5, "12:34", "12:34", ""},
      {2, "7", "7", ""},
      {0, "abc", "", ""},
      {0, "", "", ""},
      {4, "", "", ""},
      {2, "9:30", "9:", "30"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Left, LeftPart(c.Count, Text(c.Text)).view())
        << "LeftPart " << int{c.Count} << ", \"" << c.Text << "\"";
    EXPECT_EQ(c.Right, RightPart(c.Count, Text(c.Text)).view())
        << "RightPart " << int{c.Count} << ", \"" << c.Text << "\"";
  }
}

TEST(TextToolsTest, UpperTextChangesOnlyAToZ) {
  static const struct {
    const char* Text;
    const char* Want;
  } cases[] = {
      {"lastcall c:\\data", "LASTCALL C:\\DATA"},
      {"m\x81nchen", "M\x81NCHEN"},          // the code page's u-umlaut stays
      {"\x84\x8E\x94", "\x84\x8E\x94"},      // and so do its other letters
      {"az AZ 09 @[`{~", "AZ AZ 09 @[`{~"},  // neighbours of the letter ranges
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, UpperText(Text(c.Text)).view()) << "\"" << c.Text << "\"";
  }
}

TEST(TextToolsTest, WordStartCountsFromPosition) {
  static const struct {
    uint8_t From;
    uint8_t N;
    const char* Text;
    uint8_t Want;
  } cases[] = {
      // clang-format off
      {1, 1, kWords, 3},
      {1, 2, kWords, 7},
      {1, 3, kWords, 0},
      {4, 1, kWords, 4},  // the "b" of "ab" begins a word of its own
      {4, 2, kWords, 7},
      {3, 3, kWords, 0},
      {9, 1, kWords, 0},
      {10, 1, kWords, 0},
      {255, 1, kWords, 0},
      {1, 0, kWords, 0},
      {0, 1, kWords, 3},  // from 0 acts as from 1
      {0, 2, kWords, 7},
      {1, 2, "ab  ", 0},  // no word after the closing spaces
      {1, 1, "", 0},
      {1, 1, "   ", 0},
      {1, 2, "a\tb c", 5},  // a tab is part of a word
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, WordStart(c.From, c.N, Text(c.Text)))
        << int{c.From} << ", " << int{c.N} << ", \"" << c.Text << "\"";
  }
}

TEST(TextToolsTest, WordCountSeparatesOnSpaceOnly) {
  static const struct {
    std::string Text;
    uint8_t Want;
  } cases[] = {
      {kWords, 2}, {"a", 1},    {"   ", 0},   {"", 0},
      {"a\tb", 1}, {"ab  ", 1}, {"a b c", 3}, {"\x01 \xFF", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, WordCount(Text(c.Text))) << "\"" << c.Text << "\"";
  }
  // The most words that fit: 128 single letters between 127 spaces.
  std::string most;
  for (int i = 0; i < 128; ++i) most += i == 0 ? "a" : " a";
  ASSERT_EQ(255u, most.size());
  EXPECT_EQ(128, WordCount(Text(most)));
}

TEST(TextToolsTest, ExtractWordsKeepsInnerSpacing) {
  static const struct {
    uint8_t First;
    uint8_t Count;
    const char* Text;
    const char* Want;
  } cases[] = {
      {1, 1, kWords, "ab"},
      {2, 1, kWords, "cd "},  // the last word keeps the closing spaces
      {1, 2, kWords, "ab  cd "},
      {1, 5, kWords, "ab  cd "},
      {1, 255, kWords, "ab  cd "},  // count + 1 wraps to 0: runs to the end
      {2, 255, kWords, "cd "},
      {3, 1, kWords, ""},
      {0, 1, kWords, ""},
      {1, 0, kWords, ""},
      {1, 1, "", ""},
      {1, 1, "   ", ""},
      {1, 1, "BBS My  Board  ", "BBS"},
      {2, 1, "BBS My  Board  ", "My"},
      {2, 2, "BBS My  Board  ", "My  Board  "},
      {2, 1, "KEYWORD 2 C:\\DATA\\FILE.DAT", "2"},
      {3, 1, "KEYWORD 2 C:\\DATA\\FILE.DAT", "C:\\DATA\\FILE.DAT"},
      {2, 1, "KEYWORD C:\\DATA\\FILE.DAT  ", "C:\\DATA\\FILE.DAT  "},
      {1, 1, "a\tb c", "a\tb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, ExtractWords(c.First, c.Count, Text(c.Text)).view())
        << int{c.First} << ", " << int{c.Count} << ", \"" << c.Text << "\"";
  }
}

TEST(TextToolsTest, NumToTextWritesEveryValueInFull) {
  static const struct {
    int32_t Value;
    const char* Want;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-12, "-12"},
      {28800, "28800"},
      {65535, "65535"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, NumToText(c.Value).view()) << c.Value;
  }
}

// Two bytes are read at once when they are digits; a leading space, which
// the reading skips, takes any pair the whole way: both must agree on every
// pair of bytes.
TEST(TextToolsTest, TextToNumOfTwoBytesAgreesWithTheWholeReading) {
  int failures = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const uint8_t pair[2] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
      const uint8_t spaced[3] = {' ', pair[0], pair[1]};
      if (TextToNum(pair, 2) != TextToNum(spaced, 3) && ++failures <= 10) {
        ADD_FAILURE() << "bytes " << a << " " << b;
      }
    }
  }
}

TEST(TextToolsTest, TextToNumReadsWholeTextOrGivesZero) {
  static const struct {
    std::string Text;
    uint16_t Want;
  } cases[] = {
      {"12", 12},
      {"  12", 12},
      {"07", 7},
      {"+12", 12},
      {" +12", 12},
      {"-5", 65531},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"$2A", 42},
      {"-$1F", 65505},  // "-" negates a hexadecimal value too
      {"+$1F", 31},
      {"70000", 4464},
      {"99999", 34463},
      {"2147483647", 65535},
      {"-2147483647", 1},
      {std::string(250, '0') + "7", 7},  // leading zeros do not count
      {"$FFFFFFFF", 65535},
      {"$000000000012345", 0x2345},
      // Not numbers.
      {"", 0},
      {"  ", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"12 ", 0},
      {"1a", 0},
      {"1.5", 0},
      {"\t5", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"--5", 0},
      {"$-1F", 0},
      {"$ 1", 0},
      {"$1G", 0},
      {"1$", 0},
      {std::string("1\0", 2), 0},
      // Out of range.
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"$100000000", 0},
      {"$" + std::string(40, 'F'), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, TextToNum(Text(c.Text))) << "\"" << c.Text << "\"";
  }
}

TEST(TextToolsTest, RepeatChar) {
  EXPECT_EQ("xxx", RepeatChar(3, 'x').view());
  EXPECT_EQ("", RepeatChar(0, 'x').view());
  EXPECT_EQ(std::string(77, '\xC4'), RepeatChar(77, 0xC4).view());
  EXPECT_EQ(std::string(255, ' '), RepeatChar(255, ' ').view());
  EXPECT_EQ(std::string(2, '\0'), RepeatChar(2, 0).view());
}

TEST(TextToolsTest, TrimCharByMode) {
  static const struct {
    uint8_t Mode;
    uint8_t Ch;
    const char* Text;
    const char* Want;
  } cases[] = {
      // clang-format off
      {'B', ' ', "  ab cd  ", "ab cd"},
      {'L', ' ', "  ab ", "ab "},
      {'l', ' ', "  ab ", "ab "},
      {'R', ' ', "  ab ", "  ab"},
      {'r', ' ', "  ab ", "  ab"},
      {'A', ' ', " a b ", "ab"},
      {'a', 'a', "banana", "bnn"},
      {'B', 'a', "abA", "bA"},  // ch is matched exactly, without case folding
      {'b', ' ', "    ", ""},
      {'L', ' ', "    ", ""},
      {'R', ' ', "    ", ""},
      {'A', 'x', "abc", "abc"},
      {'A', 'a', "aaa", ""},
      {'X', ' ', " a ", " a "},
      {' ', ' ', " a ", " a "},
      {'B', ' ', "", ""},
      {'B', ' ', "ab", "ab"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, TrimChar(c.Mode, c.Ch, Text(c.Text)).view())
        << "mode '" << c.Mode << "', ch '" << c.Ch << "', \"" << c.Text << "\"";
  }
}

}  // namespace
}  // namespace talvero
