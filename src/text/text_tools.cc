#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint8_t kSpace = 0x20;

// Value of a hexadecimal digit, or -1 for any other byte.
int HexDigit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace

ShortString PadRight(const ShortString& text, uint8_t width) {
  ShortString t = text;
  while (t.length() < width) t.AppendByte(kSpace);
  return LeftPart(width, t);
}

ShortString PadLeft(const ShortString& text, uint8_t width) {
  if (text.length() >= width) return text;
  ShortString t = RepeatChar(static_cast<uint8_t>(width - text.length()), kSpace);
  t.Append(text);
  return t;
}

ShortString RightPart(uint8_t count, const ShortString& text) {
  int len = text.length();
  if (count >= len) return ShortString();
  return Substring(text, len - count + 1, count);
}

ShortString LeftPart(uint8_t count, const ShortString& text) {
  if (count >= text.length()) return text;
  return Substring(text, 1, count);
}

ShortString UpperText(const ShortString& text) {
  ShortString t = text;
  for (int pos = 1; pos <= t.length(); ++pos) t.set(pos, UpCaseByte(t.at(pos)));
  return t;
}

uint8_t WordStart(uint8_t from, uint8_t n, const ShortString& text) {
  int len = text.length();
  if (from == 0) from = 1;
  if (len == 0 || n == 0 || from > len) return 0;
  bool in_gap = true;
  int found = 0;
  for (int pos = from; pos <= len; ++pos) {
    bool space = text.at(pos) == kSpace;
    if (in_gap && !space) {
      ++found;
      in_gap = false;
      if (found == n) return static_cast<uint8_t>(pos);
    } else if (!in_gap && space) {
      in_gap = true;
    }
  }
  return 0;
}

uint8_t WordCount(const ShortString& text) {
  bool in_gap = true;
  int count = 0;
  for (int pos = 1; pos <= text.length(); ++pos) {
    bool space = text.at(pos) == kSpace;
    if (in_gap && !space) ++count;
    in_gap = space;
  }
  return static_cast<uint8_t>(count);
}

ShortString ExtractWords(uint8_t first, uint8_t count, const ShortString& text) {
  int len = text.length();
  if (len == 0) return ShortString();
  int p = WordStart(1, first, text);
  if (p == 0) return ShortString();
  // Start of the word after the wanted ones; count 255 wraps to 0 and so
  // finds none, which runs the result to the end of the text.
  int q = WordStart(static_cast<uint8_t>(p), static_cast<uint8_t>(count + 1), text);
  int e = len;
  if (q != 0) {
    e = q - 1;
    while (e >= 1 && text.at(e) == kSpace) --e;
  }
  if (e < p) return ShortString();
  return Substring(text, p, e - p + 1);
}

ShortString NumToText(int32_t value) {
  // Work on the magnitude in 32 unsigned bits so that -2147483648 is whole.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  uint8_t digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortString t;
  if (value < 0) t.AppendByte('-');
  while (n > 0) t.AppendByte(digits[--n]);
  return t;
}

ShortString TwoDigits(int32_t value) {
  // A day or a clock part, nearly always: its two digits at once.
  if (value >= 0 && value <= 99) {
    const uint8_t digits[2] = {static_cast<uint8_t>('0' + value / 10),
                               static_cast<uint8_t>('0' + value % 10)};
    return ShortString::FromBytes(digits, 2);
  }
  ShortString t = NumToText(value);
  if (value < 10) t = "0" + t;
  return t;
}

uint16_t TextToNum(const ShortString& text) { return TextToNum(text.data(), text.length()); }

uint16_t TextToNum(const uint8_t* text, int len) {
  // Two decimal digits, a clock part as the sources write it: what the
  // whole reading below gives for them, at once.
  if (len == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9') {
    return static_cast<uint16_t>((text[0] - '0') * 10 + (text[1] - '0'));
  }
  int pos = 1;
  while (pos <= len && text[pos - 1] == kSpace) ++pos;
  bool negative = false;
  if (pos <= len && (text[pos - 1] == '+' || text[pos - 1] == '-')) {
    negative = text[pos - 1] == '-';
    ++pos;
  }
  bool hex = false;
  if (pos <= len && text[pos - 1] == '$') {
    hex = true;
    ++pos;
  }
  if (pos > len) return 0;  // nothing after the spaces, the sign or the "$"

  // The value stops growing once it is out of range, so a long run of
  // digits cannot overflow; 0x100000000 stands for "too large".
  constexpr uint64_t kTooLarge = 0x100000000ull;
  uint64_t value = 0;
  for (; pos <= len; ++pos) {
    int digit = hex ? HexDigit(text[pos - 1])
                    : (text[pos - 1] >= '0' && text[pos - 1] <= '9' ? text[pos - 1] - '0' : -1);
    if (digit < 0) return 0;
    if (value < kTooLarge) {
      value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
      if (value > kTooLarge) value = kTooLarge;
    }
  }
  uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (value > limit) return 0;
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<uint16_t>(bits & 0xFFFFu);
}

ShortString RepeatChar(uint8_t count, uint8_t ch) {
  ShortString t;
  for (int i = 0; i < count; ++i) t.AppendByte(ch);
  return t;
}

ShortString TrimChar(uint8_t mode, uint8_t ch, const ShortString& text) {
  mode = UpCaseByte(mode);
  int len = text.length();
  int begin = 1;
  int end = len;
  switch (mode) {
    case 'L':
      while (begin <= end && text.at(begin) == ch) ++begin;
      break;
    case 'R':
      while (end >= begin && text.at(end) == ch) --end;
      break;
    case 'B':
      while (begin <= end && text.at(begin) == ch) ++begin;
      while (end >= begin && text.at(end) == ch) --end;
      break;
    case 'A': {
      ShortString t;
      for (int pos = 1; pos <= len; ++pos) {
        if (text.at(pos) != ch) t.AppendByte(text.at(pos));
      }
      return t;
    }
    default:
      return text;
  }
  return Substring(text, begin, end - begin + 1);
}

}  // namespace talvero
