/*
 * Turns a screen's bytes into HTML. Feed passes them to the decoder, which calls back the event
 * methods below, and these write their markup through Put into a buffer that Flush hands to the
 * sink. Blocks and colour spans open late, when an event needs them, and two flags tell which are
 * open. Finish must come last, as it closes both and empties the buffer.
 */
#include "screens/screen_html.h"

#include <cstring>

#include "platform/cp437.h"

namespace talvero {

void ScreenHtml::Feed(const uint8_t* bytes, size_t n) { decoder_.Feed(bytes, n); }

void ScreenHtml::Finish() {
  // An event the decoder still raises here must land before the closing tags.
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
  // Flushing first keeps the order of the output when a piece larger than the buffer goes straight
  // to the sink.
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
  // Waits for something to follow the clear: two clears in a row give one mark, a clear at the
  // very end none.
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
  // 0x9E gives "f14 b1 k": the low four bits are 14, the next three 1, and the top bit is set.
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
  // attribute_ itself stays, so text after the clear opens its span in the same colour.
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
