#include "screens/html_page.h"

#include <cstring>

#include "platform/cp437.h"

namespace talvero {

namespace {

constexpr const char* kDosPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

bool IsControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

int HexDigit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

// "^A" for 0x01 ... "^_" for 0x1F, "^?" for 0x7F, "^@" for 0x00.
void CaretName(uint8_t b, char out[3]) {
  out[0] = '^';
  out[1] = b == 0x7F ? '?' : static_cast<char>(b + 0x40);
  out[2] = '\0';
}

void PutText(PageSink* sink, const char* text) { sink->Put(text, std::strlen(text)); }

// UTF-8 text with the characters that mean something to HTML escaped.
void PutEscaped(PageSink* sink, const char* text, size_t n) {
  size_t plain = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    sink->Put(text + plain, i - plain);
    PutText(sink, entity);
    plain = i + 1;
  }
  sink->Put(text + plain, n - plain);
}

// The code point of the UTF-8 sequence at bytes[0..n), its length in *len;
// -1 when it is not a well-formed one (an overlong form, a surrogate, past
// U+10FFFF, cut short).
long DecodeUtf8(const uint8_t* bytes, size_t n, size_t* len) {
  const uint8_t lead = bytes[0];
  size_t extra;
  long cp;
  long least;
  if (lead < 0x80) {
    *len = 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    least = 0x10000;
  } else {
    return -1;
  }
  if (extra >= n) return -1;
  for (size_t k = 1; k <= extra; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (bytes[k] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  *len = extra + 1;
  return cp;
}

// Characters an HTML page may not hold as text: the controls (but for the
// ones of white space, which a name has no use for either) and the
// noncharacters.
bool UnfitForPage(long cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return true;
  return (cp & 0xFFFE) == 0xFFFE;
}

bool IsFitUtf8(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n;) {
    size_t len = 0;
    if (DecodeUtf8(bytes + i, n - i, &len) < 0) return false;
    i += len;
  }
  return true;
}

// Finds the title among a screen's events: the first line that shows
// something.
class TitleFinder : public ScreenEvents {
 public:
  explicit TitleFinder(PageTitle* title) : title_(title) { title_->Length = 0; }

  bool found() const { return found_; }

  void Text(uint8_t b) override {
    if (found_) return;
    char utf8[4];
    const size_t n = Cp437ToUtf8(b, utf8);
    Append(utf8, n);
    if (b != ' ') shows_ = true;
  }
  void Control(uint8_t b) override {
    if (found_) return;
    char name[3];
    CaretName(b, name);
    Append(name, 2);
    shows_ = true;
  }
  void Attribute(uint8_t) override {}
  void NewLine() override { EndLine(); }
  void Clear() override { EndLine(); }
  void Pause() override { Control(kPause); }

  // The end of the text looked at: the line so far counts too.
  void Finish() {
    EndLine();
    if (!found_) {
      title_->Length = 0;
      Append(kNoTitle, sizeof kNoTitle - 1);
    }
  }

 private:
  void Append(const char* bytes, size_t n) {
    if (n > PageTitle::kMax - title_->Length) n = PageTitle::kMax - title_->Length;
    std::memcpy(title_->Text + title_->Length, bytes, n);
    title_->Length += n;
  }
  void EndLine() {
    if (found_) return;
    if (!shows_) {
      title_->Length = 0;
      return;
    }
    // Without the spaces around it.
    size_t start = 0;
    while (start < title_->Length && title_->Text[start] == ' ') ++start;
    size_t end = title_->Length;
    while (end > start && title_->Text[end - 1] == ' ') --end;
    std::memmove(title_->Text, title_->Text + start, end - start);
    title_->Length = end - start;
    found_ = true;
  }

  PageTitle* title_;
  bool shows_ = false;
  bool found_ = false;
};

}  // namespace

const char* DosColour(int colour) { return kDosPalette[colour & 0x0F]; }

void FindScreenTitle(const uint8_t* bytes, size_t n, PageTitle* title) {
  TitleFinder finder(title);
  ScreenDecoder decoder(&finder);
  decoder.Feed(bytes, n < kTitleScanBytes ? n : kTitleScanBytes);
  decoder.Finish();
  finder.Finish();
}

void PutPageStart(PageSink* sink, const char* title, size_t n) {
  PutText(sink,
          "<!DOCTYPE html>\n"
          "<html lang=\"en\">\n"
          "<head>\n"
          "<meta charset=\"utf-8\">\n"
          "<title>");
  PutEscaped(sink, title, n);
  PutText(sink,
          "</title>\n"
          "<style>\n"
          "body { background: #000000; color: #AAAAAA; margin: 16px;\n"
          "       font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", "
          "monospace; }\n"
          "h1 { font-size: 16px; font-weight: normal; color: #FFFFFF; margin: 16px 0 8px 0; }\n"
          "pre.screen { font-family: inherit; font-size: 16px; line-height: 1.25; width: 80ch;\n"
          "             margin: 0 0 8px 0; padding: 0; background: #000000; color: #AAAAAA;\n"
          "             white-space: break-spaces; word-break: break-all; line-break: anywhere; }\n"
          "div.cleared { font-size: 12px; color: #555555; margin: 0 0 8px 0; }\n"
          ".ctl { color: #000000; background: #AAAAAA; }\n"
          ".pause { animation: blink 1s steps(1) infinite; }\n"
          ".k { animation: blink 1s steps(1) infinite; }\n"
          "@keyframes blink { 50% { color: transparent; } }\n");
  char rule[64];
  for (int c = 0; c < 16; ++c) {
    // ".f15 { color: #FFFFFF; }"
    std::memcpy(rule, ".f", 2);
    size_t at = 2;
    if (c >= 10) rule[at++] = '1';
    rule[at++] = static_cast<char>('0' + c % 10);
    std::memcpy(rule + at, " { color: ", 10);
    at += 10;
    std::memcpy(rule + at, kDosPalette[c], 7);
    at += 7;
    std::memcpy(rule + at, "; }\n", 4);
    sink->Put(rule, at + 4);
  }
  for (int c = 0; c < 8; ++c) {
    std::memcpy(rule, ".b", 2);
    size_t at = 2;
    rule[at++] = static_cast<char>('0' + c);
    std::memcpy(rule + at, " { background: ", 15);
    at += 15;
    std::memcpy(rule + at, kDosPalette[c], 7);
    at += 7;
    std::memcpy(rule + at, "; }\n", 4);
    sink->Put(rule, at + 4);
  }
  PutText(sink,
          "</style>\n"
          "</head>\n"
          "<body>\n");
}

void PutFileHeading(PageSink* sink, const uint8_t* name, size_t n) {
  PutText(sink, "<h1>");
  const bool utf8 = IsFitUtf8(name, n);
  for (size_t i = 0; i < n;) {
    char shown[4];
    size_t shown_length = 1;
    size_t len = 1;
    if (utf8) {
      const long cp = DecodeUtf8(name + i, n - i, &len);
      if (UnfitForPage(cp)) {
        shown[0] = '?';
      } else {
        std::memcpy(shown, name + i, len);
        shown_length = len;
      }
    } else if (IsControlByte(name[i])) {
      shown[0] = '?';
    } else {
      shown_length = Cp437ToUtf8(name[i], shown);
    }
    PutEscaped(sink, shown, shown_length);
    i += len;
  }
  PutText(sink, "</h1>\n");
}

void PutPageEnd(PageSink* sink) { PutText(sink, "</body>\n</html>\n"); }

void ScreenDecoder::Feed(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) Byte(bytes[i]);
}

void ScreenDecoder::Byte(uint8_t b) {
  switch (state_) {
    case State::kAfterCr:
      state_ = State::kText;
      if (b == kLineFeed) {
        events_->NewLine();
        return;
      }
      // A carriage return alone would move the cursor back over the line.
      events_->Control(kCarriageReturn);
      break;
    case State::kAfterK:
      if (b == '[') {
        held_[0] = b;
        held_count_ = 1;
        state_ = State::kAfterBracket;
        return;
      }
      AbandonCode();
      break;
    case State::kAfterBracket:
      if (HexDigit(b) >= 0) {
        held_[1] = b;
        held_count_ = 2;
        state_ = State::kAfterDigit;
        return;
      }
      AbandonCode();
      break;
    case State::kAfterDigit:
      if (HexDigit(b) >= 0) {
        state_ = State::kText;
        held_count_ = 0;
        events_->Attribute(static_cast<uint8_t>(HexDigit(held_[1]) * 16 + HexDigit(b)));
        return;
      }
      AbandonCode();
      break;
    case State::kText:
      break;
  }

  if (every_control_visible_ && IsControlByte(b) && b != kCarriageReturn && b != kLineFeed) {
    events_->Control(b);
    return;
  }
  switch (b) {
    case kCarriageReturn:
      state_ = State::kAfterCr;
      return;
    case kLineFeed:
      events_->NewLine();
      return;
    case kColourCode:
      state_ = State::kAfterK;
      return;
    case kClearScreen:
      events_->Clear();
      return;
    case kPause:
      events_->Pause();
      return;
    default:
      break;
  }
  if (IsControlByte(b)) {
    events_->Control(b);
  } else {
    events_->Text(b);
  }
}

// The bytes held for a colour code that turned out not to be one: ^K is
// shown visibly, and the bytes after it are taken as text again.
void ScreenDecoder::AbandonCode() {
  const int count = held_count_;
  const uint8_t held[2] = {held_[0], held_[1]};
  held_count_ = 0;
  state_ = State::kText;
  events_->Control(kColourCode);
  for (int i = 0; i < count; ++i) events_->Text(held[i]);
}

void ScreenDecoder::Finish() {
  if (state_ == State::kAfterCr) {
    state_ = State::kText;
    events_->Control(kCarriageReturn);
  } else if (state_ != State::kText) {
    AbandonCode();
  }
}

void ScreenHtml::Feed(const uint8_t* bytes, size_t n) { decoder_.Feed(bytes, n); }

void ScreenHtml::Finish() {
  decoder_.Finish();
  DropAttribute();
  if (block_open_) {
    Put("</pre>\n");
    block_open_ = false;
  } else if (blocks_ == 0) {
    Put("<pre class=\"screen\"></pre>\n");
  }
  Flush();
}

void ScreenHtml::Put(const char* text) { Put(text, std::strlen(text)); }

void ScreenHtml::Put(const char* bytes, size_t n) {
  if (n > sizeof out_ - used_) Flush();
  if (n > sizeof out_) {
    sink_->Put(bytes, n);
    return;
  }
  std::memcpy(out_ + used_, bytes, n);
  used_ += n;
}

void ScreenHtml::Flush() {
  if (used_ > 0) sink_->Put(out_, used_);
  used_ = 0;
}

void ScreenHtml::OpenBlock() {
  if (block_open_) return;
  if (blocks_ > 0) Put("<div class=\"cleared\">^L: the screen is cleared</div>\n");
  // A line end right after <pre> is dropped by the HTML parser: this one
  // goes, so that an empty first line of the screen stays.
  Put("<pre class=\"screen\">\n");
  block_open_ = true;
  ++blocks_;
}

void ScreenHtml::ApplyAttribute() {
  if (attribute_shown_) return;
  char span[32] = "<span class=\"f";
  size_t at = std::strlen(span);
  const int fg = attribute_ & 0x0F;
  if (fg >= 10) span[at++] = '1';
  span[at++] = static_cast<char>('0' + fg % 10);
  span[at++] = ' ';
  span[at++] = 'b';
  span[at++] = static_cast<char>('0' + ((attribute_ >> 4) & 0x07));
  if (attribute_ & 0x80) {
    span[at++] = ' ';
    span[at++] = 'k';
  }
  span[at++] = '"';
  span[at++] = '>';
  Put(span, at);
  attribute_shown_ = true;
}

void ScreenHtml::DropAttribute() {
  if (!attribute_shown_) return;
  Put("</span>");
  attribute_shown_ = false;
}

void ScreenHtml::Text(uint8_t b) {
  OpenBlock();
  ApplyAttribute();
  switch (b) {
    case '&':
      Put("&amp;");
      return;
    case '<':
      Put("&lt;");
      return;
    case '>':
      Put("&gt;");
      return;
    case '"':
      Put("&quot;");
      return;
    default:
      break;
  }
  char utf8[4];
  Put(utf8, Cp437ToUtf8(b, utf8));
}

void ScreenHtml::Control(uint8_t b) {
  OpenBlock();
  DropAttribute();
  char name[3];
  CaretName(b, name);
  Put("<span class=\"ctl\" title=\"control byte\">");
  Put(name, 2);
  Put("</span>");
}

void ScreenHtml::Attribute(uint8_t a) {
  if (a == attribute_) return;
  // A span ends where its colour ends.
  DropAttribute();
  attribute_ = a;
  attribute_shown_ = false;
}

void ScreenHtml::NewLine() {
  OpenBlock();
  DropAttribute();
  Put("\n");
}

void ScreenHtml::Clear() {
  if (!block_open_) return;
  DropAttribute();
  Put("</pre>\n");
  block_open_ = false;
}

void ScreenHtml::Pause() {
  OpenBlock();
  DropAttribute();
  Put("<span class=\"pause\" title=\"^A: the BBS waits here for Enter\">_</span>");
}

}  // namespace talvero
