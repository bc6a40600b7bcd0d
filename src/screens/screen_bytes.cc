/*
 * Writes colour codes only on a change of attribute, and hands a finished line to the writer in
 * pieces that fit a ShortString: 600 bytes go out as 255, 255 and 90.
 */
#include "screens/screen_bytes.h"

namespace talvero {

void ScreenBytes::Attribute(uint8_t a) {
  if (attribute_ == a) return;
  static const char kHex[] = "0123456789ABCDEF";
  Byte(0x0B);
  Byte('[');
  Byte(static_cast<uint8_t>(kHex[a >> 4]));
  Byte(static_cast<uint8_t>(kHex[a & 0xF]));
  attribute_ = a;
}

void ScreenBytes::Line(BufferedWriter* out, Location at) {
  size_t done = 0;
  while (done < length_) {
    const size_t room = static_cast<size_t>(ShortString::kMax);
    const size_t piece = length_ - done < room ? length_ - done : room;
    out->Text(ShortString::FromBytes(bytes_ + done, piece), at);
    done += piece;
  }
  out->Text("\r\n", at);
  length_ = 0;
  // No byte equals -1, so the next line's first Attribute call writes its code.
  attribute_ = -1;
}

}  // namespace talvero
