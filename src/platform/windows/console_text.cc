#include "platform/windows/console_text.h"

#include "platform/cp437.h"

namespace talvero::windows {

namespace {

// The console's colour bits of an ANSI colour number (red 1, green 2,
// blue 4 there; blue 1, green 2, red 4 here). The table is its own inverse.
constexpr uint16_t kConsoleColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kEscape = 0x1B;
constexpr char16_t kReplacement = 0xFFFD;
// Code page 437's sign for the escape byte, as a console without escape
// sequences shows it.
constexpr char16_t kLeftArrow = 0x2190;

// The parameters of a sequence: numbers separated by ";", an empty one 0.
int ParseParams(const char* text, size_t n, int* out, int cap) {
  if (n == 0) return 0;
  int count = 0;
  int value = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i == n || text[i] == ';') {
      if (count < cap) out[count++] = value;
      value = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      if (value < 10000) value = value * 10 + (text[i] - '0');
    }
  }
  return count;
}

}  // namespace

ConsoleWay ChooseConsoleWay(bool is_console, bool virtual_terminal_on) {
  if (!is_console) return ConsoleWay::kBytes;
  return virtual_terminal_on ? ConsoleWay::kVirtualTerminal : ConsoleWay::kAttributes;
}

uint16_t AttributeAfterSgr(uint16_t attribute, uint16_t own, const int* params, int count) {
  if (count == 0) return own;
  for (int i = 0; i < count; ++i) {
    const int p = params[i];
    if (p == 0) {
      attribute = own;
    } else if (p == 1) {
      attribute |= 0x08;
    } else if (p == 22) {
      attribute = static_cast<uint16_t>(attribute & ~0x08);
    } else if (p == 7) {
      attribute = static_cast<uint16_t>((attribute & ~0xFF) | ((attribute & 0x0F) << 4) |
                                        ((attribute & 0xF0) >> 4));
    } else if (p >= 30 && p <= 37) {
      attribute = static_cast<uint16_t>((attribute & ~0x07) | kConsoleColour[p - 30]);
    } else if (p == 39) {
      attribute = static_cast<uint16_t>((attribute & ~0x0F) | (own & 0x0F));
    } else if (p >= 40 && p <= 47) {
      attribute = static_cast<uint16_t>((attribute & ~0x70) | kConsoleColour[p - 40] << 4);
    } else if (p == 49) {
      attribute = static_cast<uint16_t>((attribute & ~0xF0) | (own & 0xF0));
    } else if (p >= 90 && p <= 97) {
      attribute = static_cast<uint16_t>((attribute & ~0x0F) | kConsoleColour[p - 90] | 0x08);
    } else if (p >= 100 && p <= 107) {
      attribute =
          static_cast<uint16_t>((attribute & ~0xF0) | (kConsoleColour[p - 100] | 0x08) << 4);
    } else if ((p == 38 || p == 48) && i + 1 < count) {
      // A colour of 256 or of red, green and blue: not a console's; its
      // numbers are passed over.
      i += params[i + 1] == 5 ? 2 : params[i + 1] == 2 ? 4 : 1;
    }
  }
  return attribute;
}

size_t ForegroundSequence(uint8_t attribute, char* out) {
  const int fg = attribute & 0x0F;
  out[0] = '\x1b';
  out[1] = '[';
  out[2] = fg < 8 ? '3' : '9';
  out[3] = static_cast<char>('0' + kConsoleColour[fg & 7]);
  out[4] = 'm';
  return 5;
}

ConsoleTranslator::ConsoleTranslator(ConsoleCharset charset, bool attributes, uint16_t own)
    : charset_(charset), attributes_(attributes), own_(own), attribute_(own) {}

void ConsoleTranslator::Put(const uint8_t* bytes, size_t n, ConsoleSink* sink) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (charset_ == ConsoleCharset::kCp437) {
      Emit(b == kEscape ? kLeftArrow : Cp437CodePoint(b), sink);
      continue;
    }
    if (pending_left_ > 0) {
      if ((b & 0xC0) == 0x80) {
        pending_ = pending_ << 6 | (b & 0x3F);
        if (--pending_left_ == 0) Emit(pending_, sink);
        continue;
      }
      // The character ends before its bytes do.
      pending_left_ = 0;
      Emit(kReplacement, sink);
    }
    if (escape_ != 0 || (b == kEscape && attributes_)) {
      Escape(b, sink);
    } else if (b < 0x80) {
      Emit(b, sink);
    } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
      pending_ = b & 0x1F;
      pending_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      pending_ = b & 0x0F;
      pending_left_ = 2;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
      pending_ = b & 0x07;
      pending_left_ = 3;
    } else {
      Emit(kReplacement, sink);
    }
  }
  Flush(sink);
}

void ConsoleTranslator::Emit(uint32_t c, ConsoleSink* sink) {
  // Surrogates and code points past Unicode's end are no characters; an
  // over-long encoding stands for nothing either.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (out_len_ + 2 > sizeof out_ / sizeof out_[0]) Flush(sink);
  if (c >= 0x10000) {
    c -= 0x10000;
    out_[out_len_++] = static_cast<char16_t>(0xD800 + (c >> 10));
    out_[out_len_++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out_[out_len_++] = static_cast<char16_t>(c);
  }
}

void ConsoleTranslator::Flush(ConsoleSink* sink) {
  if (out_len_ > 0) sink->Text(out_, out_len_);
  out_len_ = 0;
}

void ConsoleTranslator::Escape(uint8_t b, ConsoleSink* sink) {
  switch (escape_) {
    case 0:
      escape_ = 1;
      params_len_ = 0;
      return;
    case 1:
      // ESC and one more byte is a sequence of its own, not shown.
      escape_ = b == '[' ? 2 : 0;
      return;
    default:
      if (b >= 0x30 && b <= 0x3F) {
        if (params_len_ < sizeof params_) params_[params_len_++] = static_cast<char>(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        escape_ = 0;
        Sequence(b, sink);
      } else if (b < 0x20 || b > 0x7E) {
        // Not a sequence after all: it ends here and the byte is dropped.
        escape_ = 0;
      }
      return;
  }
}

void ConsoleTranslator::Sequence(uint8_t final_byte, ConsoleSink* sink) {
  int params[16];
  const int count = ParseParams(params_, params_len_, params, 16);
  // A private sequence ("ESC [ ? ...") asks for nothing shown here.
  if (params_len_ > 0 && (params_[0] < '0' || params_[0] > ';')) return;
  switch (final_byte) {
    case 'm': {
      const uint16_t now = AttributeAfterSgr(attribute_, own_, params, count);
      if (now != attribute_) {
        Flush(sink);
        attribute_ = now;
        sink->Attribute(now);
      }
      break;
    }
    case 'J':
      if (count == 1 && params[0] == 2) {
        Flush(sink);
        sink->ClearScreen();
      }
      break;
    case 'H':
    case 'f':
      if (count == 0 || (count <= 2 && params[0] <= 1 && (count == 1 || params[1] <= 1))) {
        Flush(sink);
        sink->CursorHome();
      }
      break;
    default:
      break;
  }
}

}  // namespace talvero::windows
