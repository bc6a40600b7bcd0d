/*
 * Gathers bytes through Put, which flushes first when the next piece would not fit, and lets Close
 * write the rest. While held_ is set no file is open, so Flush calls Make before it writes.
 */
#include "platform/buffered_writer.h"

#include <cstring>

#include "platform/files.h"

namespace talvero {

void BufferedWriter::Line(const ShortString& line, Location at) {
  static const uint8_t kLineEnd[] = {'\r', '\n'};
  Put(line.data(), line.length(), at);
  Put(kLineEnd, sizeof kLineEnd, at);
}

void BufferedWriter::Text(const ShortString& text, Location at) {
  Put(text.data(), text.length(), at);
}

void BufferedWriter::Close(Location at) {
  if (held_) return;
  Flush(at);
  CloseOrDie(file_, at);
}

void BufferedWriter::WriteOut(Location at) {
  if (!held_) return;
  // Make clears held_, without which Close would return at once and write nothing.
  Make(at);
  Close(at);
}

void BufferedWriter::Make(Location at) {
  file_ = CreateNewOrDie(file_.Name, at);
  held_ = false;
}

void BufferedWriter::Put(const uint8_t* bytes, size_t n, Location at) {
  // A piece is at most a line of 257 bytes, far below the buffer's size.
  if (used_ + n > kBufferSize) Flush(at);
  std::memcpy(buf_ + used_, bytes, n);
  used_ += n;
  written_ += n;
  if (keep_ != nullptr) {
    if (kept_ < keep_cap_) {
      std::memcpy(keep_ + kept_, bytes, n < keep_cap_ - kept_ ? n : keep_cap_ - kept_);
    }
    // Counts on past the room, so copy_whole can tell a cut copy: 63 bytes into room for 62 leave
    // kept_ at 63.
    kept_ += n;
  }
}

void BufferedWriter::Flush(Location at) {
  if (held_) Make(at);
  if (used_ == 0) return;
  WriteOrDie(file_, buf_, used_, at);
  used_ = 0;
}

}  // namespace talvero
