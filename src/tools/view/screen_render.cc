/*
 * Turns the bytes of a screen into ANSI, plain text or HTML and hands the result to a sink. In the
 * ANSI and plain styles Feed drives a decoder that calls back into Text, Control, Attribute,
 * NewLine, Clear and Pause, which append to one shared buffer. The HTML style bypasses that buffer
 * and goes through its own renderer. Finish must follow the last Feed, since up to a buffer's
 * worth of output may still be waiting. The functions at the end build the pieces of an HTML page
 * as strings.
 */
#include "tools/view/screen_render.h"

#include "screens/screen_title.h"
#include "tools/common/tool_cli.h"
#include "tools/common/visible_text.h"

namespace talvero::view {

namespace {

using tools::AppendCp437;
using tools::CaretName;
using tools::IsControlByte;

// Output is handed to the sink in pieces of about this size.
constexpr size_t kFlushAt = 4096;

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// grey) in the ANSI order (black, red, green, yellow, blue, magenta, cyan,
// white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// The low four bits are the foreground, bits 4 to 6 the background and bit 7 blinking. 0x1E gives
// foreground 14, so 90 + 3, and background 1, so 40 + 4: "\x1b[0;93;44m". The leading 0 clears a
// blink left by the previous attribute.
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

ScreenRenderer::ScreenRenderer(RenderStyle style, ScreenSink* sink)
    : style_(style), sink_(sink), decoder_(this), html_sink_(sink), html_(&html_sink_) {}

void ScreenRenderer::ShowEveryControlByte() {
  decoder_.ShowEveryControlByte();
  html_.ShowEveryControlByte();
}

void ScreenRenderer::Feed(const uint8_t* bytes, size_t n) {
  if (style_ == RenderStyle::kHtml) {
    html_.Feed(bytes, n);
    return;
  }
  decoder_.Feed(bytes, n);
  if (out_.size() >= kFlushAt) {
    sink_->Write(out_);
    out_.clear();
  }
}

// Sets *why only when it returns false. Empty input passes.
bool LooksLikeScreen(const uint8_t* bytes, size_t n, const char** why) {
  size_t odd = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if (IsControlByte(b) && b != kCarriageReturn && b != kLineFeed && b != kColourCode &&
        b != kClearScreen && b != kPause && b != '\t') {
      ++odd;
    }
  }
  // More than a quarter must be odd to fail: 2 of 8 bytes pass, 3 of 8 do not.
  if (odd * 4 > n) {
    *why = "most of it is control bytes";
    return false;
  }
  return true;
}

// Called just before text is appended, so a run of colour changes with no text between them costs
// one sequence.
void ScreenRenderer::ApplyAttribute() {
  if (attribute_shown_) return;
  if (style_ == RenderStyle::kAnsi) out_ += AnsiAttribute(attribute_);
  attribute_shown_ = true;
}

void ScreenRenderer::DropAttribute() {
  if (!attribute_shown_) return;
  if (style_ == RenderStyle::kAnsi) out_ += "\x1b[0m";
  attribute_shown_ = false;
}

void ScreenRenderer::Text(uint8_t b) {
  ApplyAttribute();
  AppendCp437(&out_, b);
  at_line_start_ = false;
}

void ScreenRenderer::Control(uint8_t b) {
  std::string name = CaretName(b);
  switch (style_) {
    case RenderStyle::kAnsi:
      // The inverse name ends in a full reset, so the colour must count as not shown; the next
      // Text then sends it again.
      DropAttribute();
      out_ += "\x1b[0;7m" + name + "\x1b[0m";
      break;
    case RenderStyle::kPlain:
    case RenderStyle::kHtml:
      out_ += name;
      break;
  }
  at_line_start_ = false;
}

void ScreenRenderer::Attribute(uint8_t a) {
  // An SGR sequence simply overrides the one before.
  if (a == attribute_) return;
  attribute_ = a;
  attribute_shown_ = false;
}

void ScreenRenderer::NewLine() {
  // Colours end with the line, so that no background bleeds into the rest
  // of the terminal's line.
  DropAttribute();
  out_ += '\n';
  at_line_start_ = true;
}

void ScreenRenderer::Clear() {
  switch (style_) {
    case RenderStyle::kAnsi:
      DropAttribute();
      out_ += "\x1b[H\x1b[2J";
      at_line_start_ = true;
      break;
    case RenderStyle::kPlain:
    case RenderStyle::kHtml:
      // Plain text keeps what was shown before; the text after starts on a
      // line of its own.
      if (!at_line_start_) out_ += '\n';
      at_line_start_ = true;
      break;
  }
}

void ScreenRenderer::Pause() {
  switch (style_) {
    case RenderStyle::kAnsi:
      // What precedes the pause has to reach the sink first, or the reader would wait before
      // seeing it.
      sink_->Write(out_);
      out_.clear();
      sink_->Pause();
      break;
    case RenderStyle::kPlain:
    case RenderStyle::kHtml:
      break;
  }
}

void ScreenRenderer::Finish() {
  if (style_ == RenderStyle::kHtml) {
    html_.Finish();
    return;
  }
  // Runs before the closing steps so that whatever the decoder still emits gets its colour reset
  // and its final newline.
  decoder_.Finish();
  DropAttribute();
  if (!at_line_start_) {
    out_ += '\n';
    at_line_start_ = true;
  }
  sink_->Write(out_);
  out_.clear();
}

namespace {

class StringPageSink : public PageSink {
 public:
  void Put(const char* bytes, size_t n) override { Out.append(bytes, n); }
  std::string Out;
};

}  // namespace

std::string HtmlPageStart(const std::string& title) {
  StringPageSink sink;
  PutPageStart(&sink, title.data(), title.size());
  return sink.Out;
}

std::string HtmlFileHeading(const std::string& name) {
  StringPageSink sink;
  PutFileHeading(&sink, reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return sink.Out;
}

std::string HtmlPageEnd() {
  StringPageSink sink;
  PutPageEnd(&sink);
  return sink.Out;
}

std::string HtmlPageTitle(const std::vector<std::string>& files) {
  if (files.size() != 1) return "TALVERO screens";
  uint8_t start[kTitleScanBytes];
  // Stays 0 if the file cannot be opened, so the title search then runs on no bytes and the reason
  // is dropped.
  size_t got = 0;
  std::string why;
  if (std::FILE* f = tools::OpenForReading(files[0], &why)) {
    got = std::fread(start, 1, sizeof start, f);
    std::fclose(f);
  }
  static PageTitle title;
  FindScreenTitle(start, got, &title);
  return std::string(title.Text, title.Length);
}

}  // namespace talvero::view
