#include "tools/view/screen_render.h"

#include "tools/common/visible_text.h"

namespace talvero::view {

namespace {

using tools::AppendCp437;
using tools::CaretName;
using tools::IsControlByte;

constexpr uint8_t kPause = 0x01;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kColourCode = 0x0B;
constexpr uint8_t kClearScreen = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;

// Output is handed to the sink in pieces of about this size.
constexpr size_t kFlushAt = 4096;

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// grey) in the ANSI order (black, red, green, yellow, blue, magenta, cyan,
// white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kDosPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

int HexDigit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

void AppendHtmlEscaped(std::string* out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      default:
        // A name from the command line may hold any byte: no control byte
        // goes into the page.
        *out += IsControlByte(static_cast<uint8_t>(c)) ? '?' : c;
    }
  }
}

}  // namespace

const char* DosColour(int colour) { return kDosPalette[colour & 0x0F]; }

std::string AnsiAttribute(uint8_t attribute) {
  int fg = attribute & 0x0F;
  int bg = (attribute >> 4) & 0x07;
  std::string s = "\x1b[0;";
  if (attribute & 0x80) s += "5;";
  s += std::to_string(fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8]);
  s += ';';
  s += std::to_string(40 + kAnsiColour[bg]);
  s += 'm';
  return s;
}

ScreenRenderer::ScreenRenderer(RenderStyle style, ScreenSink* sink) : style_(style), sink_(sink) {}

void ScreenRenderer::Feed(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) Byte(bytes[i]);
  if (out_.size() >= kFlushAt) {
    sink_->Write(out_);
    out_.clear();
  }
}

void ScreenRenderer::Byte(uint8_t b) {
  switch (state_) {
    case State::kAfterCr:
      state_ = State::kText;
      if (b == kLineFeed) {
        NewLine();
        return;
      }
      // A carriage return alone would move the cursor back over the line.
      Visible(kCarriageReturn);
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
        uint8_t attribute = static_cast<uint8_t>(HexDigit(held_[1]) * 16 + HexDigit(b));
        state_ = State::kText;
        held_count_ = 0;
        if (attribute != attribute_) {
          // An HTML span ends where its colour ends; an SGR sequence simply
          // overrides the one before.
          if (style_ == RenderStyle::kHtml) DropAttribute();
          attribute_ = attribute;
          attribute_shown_ = false;
        }
        return;
      }
      AbandonCode();
      break;
    case State::kText:
      break;
  }

  if (every_control_visible_ && IsControlByte(b) && b != kCarriageReturn && b != kLineFeed) {
    Visible(b);
    return;
  }
  switch (b) {
    case kCarriageReturn:
      state_ = State::kAfterCr;
      return;
    case kLineFeed:
      NewLine();
      return;
    case kColourCode:
      state_ = State::kAfterK;
      return;
    case kClearScreen:
      ClearScreen();
      return;
    case kPause:
      PauseHere();
      return;
    default:
      break;
  }
  if (IsControlByte(b)) {
    Visible(b);
  } else {
    TextByte(b);
  }
}

bool LooksLikeScreen(const uint8_t* bytes, size_t n, const char** why) {
  size_t odd = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if (b == 0) {
      *why = "it holds NUL bytes";
      return false;
    }
    if (IsControlByte(b) && b != kCarriageReturn && b != kLineFeed && b != kColourCode &&
        b != kClearScreen && b != kPause && b != '\t') {
      ++odd;
    }
  }
  if (odd * 4 > n) {
    *why = "most of it is control bytes";
    return false;
  }
  return true;
}

void ScreenRenderer::AbandonCode() {
  int count = held_count_;
  uint8_t held[2] = {held_[0], held_[1]};
  held_count_ = 0;
  state_ = State::kText;
  Visible(kColourCode);
  for (int i = 0; i < count; ++i) TextByte(held[i]);
}

void ScreenRenderer::OpenBlock() {
  if (style_ != RenderStyle::kHtml || block_open_) return;
  if (blocks_ > 0) out_ += "<div class=\"cleared\">^L: the screen is cleared</div>\n";
  // A line end right after <pre> is dropped by the HTML parser: this one
  // goes, so that an empty first line of the screen stays.
  out_ += "<pre class=\"screen\">\n";
  block_open_ = true;
  ++blocks_;
}

void ScreenRenderer::ApplyAttribute() {
  if (attribute_shown_) return;
  if (style_ == RenderStyle::kAnsi) {
    out_ += AnsiAttribute(attribute_);
  } else if (style_ == RenderStyle::kHtml) {
    out_ += "<span class=\"f";
    out_ += std::to_string(attribute_ & 0x0F);
    out_ += " b";
    out_ += std::to_string((attribute_ >> 4) & 0x07);
    if (attribute_ & 0x80) out_ += " k";
    out_ += "\">";
  }
  attribute_shown_ = true;
}

void ScreenRenderer::DropAttribute() {
  if (!attribute_shown_) return;
  if (style_ == RenderStyle::kAnsi) {
    out_ += "\x1b[0m";
  } else if (style_ == RenderStyle::kHtml) {
    out_ += "</span>";
  }
  attribute_shown_ = false;
}

void ScreenRenderer::TextByte(uint8_t b) {
  OpenBlock();
  ApplyAttribute();
  std::string glyph;
  AppendCp437(&glyph, b);
  if (style_ == RenderStyle::kHtml) {
    AppendHtmlEscaped(&out_, glyph);
  } else {
    out_ += glyph;
  }
  at_line_start_ = false;
}

void ScreenRenderer::Visible(uint8_t control) {
  OpenBlock();
  std::string name = CaretName(control);
  switch (style_) {
    case RenderStyle::kAnsi:
      DropAttribute();
      out_ += "\x1b[0;7m" + name + "\x1b[0m";
      break;
    case RenderStyle::kPlain:
      out_ += name;
      break;
    case RenderStyle::kHtml:
      DropAttribute();
      out_ += "<span class=\"ctl\" title=\"control byte\">" + name + "</span>";
      break;
  }
  at_line_start_ = false;
}

void ScreenRenderer::NewLine() {
  OpenBlock();
  // Colours end with the line, so that no background bleeds into the rest
  // of the terminal's line.
  DropAttribute();
  out_ += '\n';
  at_line_start_ = true;
}

void ScreenRenderer::ClearScreen() {
  switch (style_) {
    case RenderStyle::kAnsi:
      DropAttribute();
      out_ += "\x1b[H\x1b[2J";
      at_line_start_ = true;
      break;
    case RenderStyle::kPlain:
      // Plain text keeps what was shown before; the text after starts on a
      // line of its own.
      if (!at_line_start_) out_ += '\n';
      at_line_start_ = true;
      break;
    case RenderStyle::kHtml:
      if (block_open_) {
        DropAttribute();
        out_ += "</pre>\n";
        block_open_ = false;
      }
      at_line_start_ = true;
      break;
  }
}

void ScreenRenderer::PauseHere() {
  switch (style_) {
    case RenderStyle::kAnsi:
      sink_->Write(out_);
      out_.clear();
      sink_->Pause();
      break;
    case RenderStyle::kPlain:
      break;
    case RenderStyle::kHtml:
      OpenBlock();
      DropAttribute();
      out_ += "<span class=\"pause\" title=\"^A: the BBS waits here for Enter\">_</span>";
      at_line_start_ = false;
      break;
  }
}

void ScreenRenderer::Finish() {
  if (state_ == State::kAfterCr) {
    state_ = State::kText;
    Visible(kCarriageReturn);
  } else if (state_ != State::kText) {
    AbandonCode();
  }
  DropAttribute();
  if (style_ == RenderStyle::kHtml) {
    if (block_open_) {
      out_ += "</pre>\n";
      block_open_ = false;
    } else if (blocks_ == 0) {
      out_ += "<pre class=\"screen\"></pre>\n";
    }
  } else if (!at_line_start_) {
    out_ += '\n';
    at_line_start_ = true;
  }
  sink_->Write(out_);
  out_.clear();
}

std::string HtmlPageStart(const std::string& title) {
  std::string s =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  AppendHtmlEscaped(&s, title);
  s += "</title>\n"
       "<style>\n"
       "body { background: #000000; color: #AAAAAA; margin: 16px;\n"
       "       font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace; "
       "}\n"
       "h1 { font-size: 16px; font-weight: normal; color: #FFFFFF; margin: 16px 0 8px 0; }\n"
       "pre.screen { font-family: inherit; font-size: 16px; line-height: 1.25; width: 80ch;\n"
       "             margin: 0 0 8px 0; padding: 0; background: #000000; color: #AAAAAA;\n"
       "             white-space: break-spaces; word-break: break-all; line-break: anywhere; }\n"
       "div.cleared { font-size: 12px; color: #555555; margin: 0 0 8px 0; }\n"
       ".ctl { color: #000000; background: #AAAAAA; }\n"
       ".pause { animation: blink 1s steps(1) infinite; }\n"
       ".k { animation: blink 1s steps(1) infinite; }\n"
       "@keyframes blink { 50% { color: transparent; } }\n";
  for (int c = 0; c < 16; ++c) {
    s += ".f" + std::to_string(c) + " { color: " + kDosPalette[c] + "; }\n";
  }
  for (int c = 0; c < 8; ++c) {
    s += ".b" + std::to_string(c) + " { background: " + kDosPalette[c] + "; }\n";
  }
  s += "</style>\n"
       "</head>\n"
       "<body>\n";
  return s;
}

std::string HtmlFileHeading(const std::string& name) {
  std::string s = "<h1>";
  AppendHtmlEscaped(&s, name);
  s += "</h1>\n";
  return s;
}

std::string HtmlPageEnd() { return "</body>\n</html>\n"; }

}  // namespace talvero::view
