// Sequential reading of a file through one buffer: single bytes for text
// files, fixed-size records for record files, with one system call per
// buffer, not per record. Every failure ends the run, and its context line
// names the file by the name it was opened with (files.h).
//
// The buffer is part of the reader, which lives on the stack of the one
// operation that reads its file. 256 KiB reads hand a long mailer history
// over at about the cost of copying it; pages of the buffer that a short
// file never reaches are never touched.
#ifndef TALVERO_PLATFORM_BUFFERED_READER_H_
#define TALVERO_PLATFORM_BUFFERED_READER_H_

#include <cstddef>
#include <cstdint>

#include "platform/fatal.h"
#include "platform/platform.h"

namespace talvero {

class BufferedReader {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;

  explicit BufferedReader(FileHandle f) : file_(f) {}
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;

  // The end-of-file test: true when no byte lies at the read position.
  bool AtEnd(Location at) {
    if (pos_ < end_) return false;
    return AtEndOfBuffer(at);
  }
  // The next byte. REQUIRES: !AtEnd().
  uint8_t NextByte(Location at);
  // The next record of `size` bytes (at most kBufferSize), valid until the
  // next call. A record cut short by the end of the file ends the run with
  // error 100.
  const uint8_t* NextRecord(size_t size, Location at) {
    // The common case, a whole record in the buffer, stays inline.
    if (end_ - pos_ < size) return NextRecordAcrossRefill(size, at);
    const uint8_t* record = buf_ + pos_;
    pos_ += size;
    return record;
  }

 private:
  // Moves the unread bytes to the front and reads more behind them.
  void Refill(Location at);
  bool AtEndOfBuffer(Location at);
  const uint8_t* NextRecordAcrossRefill(size_t size, Location at);

  FileHandle file_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  uint8_t buf_[kBufferSize];
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_BUFFERED_READER_H_
