// A screen line of any length, built in fixed room: the chart's lines hold
// a colour code for most cells and pass the 255 bytes of a ShortString.
#ifndef TALVERO_SCREENS_SCREEN_BYTES_H_
#define TALVERO_SCREENS_SCREEN_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "platform/buffered_writer.h"
#include "platform/fatal.h"
#include "text/short_string.h"

namespace talvero {

class ScreenBytes {
 public:
  static constexpr size_t kRoom = 1024;

  void Byte(uint8_t b) {
    if (length_ < kRoom) bytes_[length_++] = b;
  }
  void Text(const char* text) {
    while (*text != '\0') Byte(static_cast<uint8_t>(*text++));
  }
  template <int N>
  void Text(const BoundedString<N>& text) {
    for (int i = 1; i <= text.length(); ++i) Byte(text.at(i));
  }
  // The colour code of attribute a, unless a is in force already.
  void Attribute(uint8_t a);
  // The line and CR LF into out; the line is then empty again, its
  // attribute unknown.
  void Line(BufferedWriter* out, Location at);

 private:
  uint8_t bytes_[kRoom];
  size_t length_ = 0;
  int attribute_ = -1;
};

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREEN_BYTES_H_
