#include "platform/windows/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvero::windows {
namespace {

// What a console was asked to do, as one text: attributes as {XX}, the
// clearing and the cursor's return as {clear} and {home}.
class Trace : public ConsoleSink {
 public:
  void Text(const char16_t* text, size_t n) override { trace.append(text, n); }
  void Attribute(uint16_t attribute) override {
    static const char kHex[] = "0123456789ABCDEF";
    trace += u'{';
    trace += static_cast<char16_t>(kHex[(attribute >> 4) & 15]);
    trace += static_cast<char16_t>(kHex[attribute & 15]);
    trace += u'}';
  }
  void ClearScreen() override { trace += u"{clear}"; }
  void CursorHome() override { trace += u"{home}"; }
  std::u16string trace;
};

std::u16string Translated(const std::string& bytes, ConsoleCharset charset, bool attributes,
                          uint16_t own = 0x07) {
  ConsoleTranslator t(charset, attributes, own);
  Trace sink;
  t.Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &sink);
  return sink.trace;
}

TEST(ChooseConsoleWay, ConsoleAndVirtualTerminal) {
  EXPECT_EQ(ChooseConsoleWay(false, false), ConsoleWay::kBytes);
  EXPECT_EQ(ChooseConsoleWay(false, true), ConsoleWay::kBytes);
  EXPECT_EQ(ChooseConsoleWay(true, true), ConsoleWay::kVirtualTerminal);
  EXPECT_EQ(ChooseConsoleWay(true, false), ConsoleWay::kAttributes);
}

TEST(ConsoleTranslator, Cp437IsShownAsItsCharacters) {
  static const struct {
    std::string Bytes;
    std::u16string Shown;
  } kCases[] = {
      {"Reading C:\\RA", u"Reading C:\\RA"},
      {"\xFE ERROR", u"\u25A0 ERROR"},
      {"\x80\x82\xE1\xC4\xDB\xFF", u"\u00C7\u00E9\u00DF\u2500\u2588\u00A0"},
      // The escape byte is its sign, never the start of a sequence.
      {"a\x1b[31mb", u"a\u2190[31mb"},
      {"\r\n", u"\r\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Translated(c.Bytes, ConsoleCharset::kCp437, false), c.Shown) << c.Bytes;
    EXPECT_EQ(Translated(c.Bytes, ConsoleCharset::kCp437, true), c.Shown) << c.Bytes;
  }
}

TEST(ConsoleTranslator, Utf8IsDecoded) {
  static const struct {
    std::string Bytes;
    std::u16string Shown;
  } kCases[] = {
      {"plain", u"plain"},
      {"\xE2\x96\xA0 Velmox \xC3\xA9", u"\u25A0 Velmox \u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      // Bytes that are no part of a character.
      {"a\x80z", u"a\uFFFDz"},
      {"\xC3z", u"\uFFFDz"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD"},
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xE2\x96", u""},  // held over for the next piece
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Translated(c.Bytes, ConsoleCharset::kUtf8, false), c.Shown) << c.Bytes;
  }
}

TEST(ConsoleTranslator, PiecesJoin) {
  const std::string text = "\xE2\x96\xA0 \x1b[0;31;44mred\x1b[0m \xF0\x9F\x98\x80";
  for (bool attributes : {false, true}) {
    const std::u16string whole = Translated(text, ConsoleCharset::kUtf8, attributes);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      ConsoleTranslator t(ConsoleCharset::kUtf8, attributes, 0x07);
      Trace sink;
      t.Put(reinterpret_cast<const uint8_t*>(text.data()), cut, &sink);
      t.Put(reinterpret_cast<const uint8_t*>(text.data()) + cut, text.size() - cut, &sink);
      EXPECT_EQ(sink.trace, whole) << cut;
    }
  }
}

TEST(ConsoleTranslator, VirtualTerminalKeepsSequences) {
  EXPECT_EQ(Translated("\x1b[0;31mred\x1b[H\x1b[2J", ConsoleCharset::kUtf8, false),
            u"\x1b[0;31mred\x1b[H\x1b[2J");
}

TEST(ConsoleTranslator, AttributesFromSequences) {
  static const struct {
    std::string Bytes;
    uint16_t Own;
    std::u16string Done;
  } kCases[] = {
      // The screen renderer's sequences: attribute, reverse, clear.
      {"\x1b[0;31;44mA\x1b[0mB", 0x07, u"{14}A{07}B"},
      {"\x1b[0;5;93;40mA", 0x07, u"{0E}A"},
      {"\x1b[0;7mname\x1b[0m", 0x07, u"{70}name{07}"},
      {"\x1b[H\x1b[2Jtext", 0x07, u"{home}{clear}text"},
      {"\x1b[1;1Hx\x1b[f", 0x07, u"{home}x{home}"},
      // The console's own colour is what 0 gives back, and 39 and 49.
      {"\x1b[32mx\x1b[mY", 0x1F, u"{1A}x{1F}Y"},
      {"\x1b[31;42mx\x1b[39mY\x1b[49mZ", 0x1F, u"{2C}x{2F}Y{1F}Z"},
      {"\x1b[1;34mx\x1b[22mY", 0x07, u"{09}x{01}Y"},
      {"\x1b[97;104mx", 0x07, u"{9F}x"},
      // An attribute set again asks for nothing.
      {"\x1b[0mx\x1b[0;37;40my", 0x07, u"xy"},
      // Colours no console has: their numbers are passed over.
      {"\x1b[38;5;196;32mx\x1b[48;2;1;2;3;41mY", 0x07, u"{02}x{42}Y"},
      // Sequences that ask for nothing shown here are dropped whole.
      {"a\x1b[?25lb\x1b[5Ac\x1b[Kd\x1b"
       "7e\x1b[3Jf",
       0x07, u"abcdef"},
      // A sequence broken by a control byte ends there.
      {"a\x1b[3\nb", 0x07, u"ab"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Translated(c.Bytes, ConsoleCharset::kUtf8, true, c.Own), c.Done) << c.Bytes;
  }
}

TEST(AttributeAfterSgr, EmptyListIsTheConsolesOwn) {
  EXPECT_EQ(AttributeAfterSgr(0x4E, 0x1F, nullptr, 0), 0x1F);
  const std::vector<int> zero = {0};
  EXPECT_EQ(AttributeAfterSgr(0x4E, 0x1F, zero.data(), 1), 0x1F);
}

TEST(ForegroundSequence, EveryForeground) {
  static const char* const kSequences[16] = {"\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m",
                                             "\x1b[31m", "\x1b[35m", "\x1b[33m", "\x1b[37m",
                                             "\x1b[90m", "\x1b[94m", "\x1b[92m", "\x1b[96m",
                                             "\x1b[91m", "\x1b[95m", "\x1b[93m", "\x1b[97m"};
  for (int fg = 0; fg < 16; ++fg) {
    char out[8];
    // The background bits are not the foreground's business.
    const size_t n = ForegroundSequence(static_cast<uint8_t>(0x70 | fg), out);
    EXPECT_EQ(std::string(out, n), kSequences[fg]) << fg;
    // The attribute way reads the sequence back as the same foreground.
    const std::u16string back = Translated(std::string(out, n) + "x", ConsoleCharset::kUtf8, true);
    if (fg != 7) {
      EXPECT_EQ(back[2], static_cast<char16_t>("0123456789ABCDEF"[fg])) << fg;
    }
  }
}

}  // namespace
}  // namespace talvero::windows
