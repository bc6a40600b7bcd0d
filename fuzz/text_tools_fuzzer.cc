// The twelve text tools on arbitrary arguments, each against a plain model
// of what it promises. Input: the byte arguments (width, count, from, n,
// first, word count, mode, ch), four bytes of a 32-bit value, then the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_platform.h"
#include "text/text_tools.h"

namespace talvero {
namespace {

ShortString Text(const std::string& s) { return ShortString::FromBytes(s.data(), s.size()); }

// Positions count from 1, and 0 means there is no such word. Starting inside a word counts the
// rest of it as word 1: in "ab cd" from 2, word 1 starts at 2 and word 2 at 4.
size_t ModelWordStart(size_t from, size_t n, const std::string& t) {
  if (t.empty() || n == 0 || from > t.size()) return 0;
  if (from == 0) from = 1;
  size_t found = 0;
  for (size_t pos = from; pos <= t.size(); ++pos) {
    // Testing pos == from first also keeps t[pos - 2] from being read before the text when pos is
    // 1.
    bool starts = t[pos - 1] != ' ' && (pos == from || t[pos - 2] == ' ');
    if (starts && ++found == n) return pos;
  }
  return 0;
}

std::string ModelExtractWords(size_t first, size_t count, const std::string& t) {
  size_t p = ModelWordStart(1, first, t);
  if (p == 0) return "";
  // The end is found from the start of the word after the wanted ones, counted from p. A count of
  // 255 wraps to 0, which finds no word, so the result runs to the end of the text; a count of 0
  // finds p itself and gives an empty result.
  size_t q = ModelWordStart(p, (count + 1) & 0xFF, t);
  size_t e = t.size();
  if (q != 0) {
    // Blanks are dropped only before a following word: one word of "ab  cd" has q = 5, and e goes
    // from 4 back to 2. Without a following word, trailing blanks stay.
    e = q - 1;
    while (e >= 1 && t[e - 1] == ' ') --e;
  }
  return e < p ? "" : t.substr(p - 1, e - p + 1);
}

// The number the text spells, or 0: spaces, one sign, "$" and hexadecimal
// digits or decimal digits, nothing after them; the low 16 bits.
uint16_t ModelTextToNum(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i == s.size()) return 0;
  uint64_t value = 0;
  int significant = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return 0;
    }
    if (hex) {
      // Leading zeros do not count towards the eight digits, so "$000000001" is still 1.
      if (value != 0 || digit != 0) ++significant;
      if (significant > 8) return 0;
      value = value * 16 + static_cast<uint64_t>(digit);
    } else {
      value = value * 10 + static_cast<uint64_t>(digit);
      // Checked after each digit, so value cannot overflow however long the text is; 2147483648
      // itself passes here because a minus sign may precede it.
      if (value > 2147483648ULL) return 0;
    }
  }
  if (!hex && value == 2147483648ULL && !negative) return 0;
  uint64_t bits = negative ? (0 - value) : value;
  return static_cast<uint16_t>(bits & 0xFFFF);
}

std::string ModelTrim(uint8_t mode, char ch, std::string t) {
  // Either case of the mode letter works; a mode other than L, R, B or A leaves the text as it is.
  if (mode >= 'a' && mode <= 'z') mode = static_cast<uint8_t>(mode - 0x20);
  if (mode == 'L' || mode == 'B') {
    size_t k = 0;
    while (k < t.size() && t[k] == ch) ++k;
    t.erase(0, k);
  }
  if (mode == 'R' || mode == 'B') {
    while (!t.empty() && t.back() == ch) t.pop_back();
  }
  if (mode == 'A') {
    std::string kept;
    for (char c : t) {
      if (c != ch) kept += c;
    }
    t = kept;
  }
  return t;
}

}  // namespace
}  // namespace talvero

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvero;
  uint8_t arg[12] = {};
  // Bytes a short input lacks stay 0, so even an empty input goes through the checks, with an
  // empty text.
  for (size_t i = 0; i < sizeof arg && i < size; ++i) arg[i] = data[i];
  const uint8_t width = arg[0], count = arg[1], from = arg[2], n = arg[3], first = arg[4],
                words = arg[5], mode = arg[6], ch = arg[7];
  const auto value = static_cast<int32_t>(
      static_cast<uint32_t>(arg[8]) | static_cast<uint32_t>(arg[9]) << 8 |
      static_cast<uint32_t>(arg[10]) << 16 | static_cast<uint32_t>(arg[11]) << 24);
  std::string t;
  if (size > sizeof arg) {
    t.assign(reinterpret_cast<const char*>(data + sizeof arg), size - sizeof arg);
  }
  if (t.size() > 255) t.resize(255);
  const ShortString text = Text(t);
  const size_t L = t.size();

  std::string padded = t.substr(0, std::min<size_t>(L, width));
  padded.resize(width, ' ');
  FUZZ_CHECK(Str(PadRight(text, width)) == padded, "PadRight");
  // Unlike PadRight, this keeps a text longer than width whole: at width 3, "abcde" gives "abc"
  // there and "abcde" here.
  FUZZ_CHECK(Str(PadLeft(text, width)) == (L >= width ? t : std::string(width - L, ' ') + t),
             "PadLeft");
  FUZZ_CHECK(Str(LeftPart(count, text)) == (count < L ? t.substr(0, count) : t), "LeftPart");
  FUZZ_CHECK(Str(RightPart(count, text)) == (count < L ? t.substr(L - count) : ""), "RightPart");

  std::string upper = t;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  FUZZ_CHECK(Str(UpperText(text)) == upper, "UpperText");

  size_t word_count = 0;
  for (size_t i = 0; i < L; ++i) {
    if (t[i] != ' ' && (i == 0 || t[i - 1] == ' ')) ++word_count;
  }
  // 255 characters hold at most 128 words: one-character words with single blanks between them,
  // (255 + 1) / 2.
  FUZZ_CHECK(WordCount(text) == word_count && word_count <= 128, "WordCount");
  FUZZ_CHECK(WordStart(from, n, text) == ModelWordStart(from, n, t),
             "WordStart " + std::to_string(from) + " " + std::to_string(n));
  const std::string extracted = Str(ExtractWords(first, words, text));
  FUZZ_CHECK(extracted == ModelExtractWords(first, words, t),
             "ExtractWords " + std::to_string(first) + " " + std::to_string(words));
  FUZZ_CHECK(t.find(extracted) != std::string::npos, "ExtractWords gave bytes not in the text");

  char decimal[16];
  std::snprintf(decimal, sizeof decimal, "%d", static_cast<int>(value));
  FUZZ_CHECK(Str(NumToText(value)) == decimal, decimal);
  // The round trip keeps just the low 16 bits: 65537 comes back as 1 and -1 as 65535.
  FUZZ_CHECK(
      TextToNum(NumToText(value)) == static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF),
      decimal);
  FUZZ_CHECK(TextToNum(text) == ModelTextToNum(t), "TextToNum " + std::to_string(TextToNum(text)));

  FUZZ_CHECK(Str(RepeatChar(count, ch)) == std::string(count, static_cast<char>(ch)), "RepeatChar");
  FUZZ_CHECK(Str(TrimChar(mode, ch, text)) == ModelTrim(mode, static_cast<char>(ch), t),
             "TrimChar mode " + std::to_string(mode));
  return 0;
}
