// Sequential reading of a file through one buffer: single bytes for text
// files, fixed-size records for record files, with one system call per
// buffer, not per record. Every failure ends the run.
#ifndef TALVERO_PLATFORM_BUFFERED_READER_H_
#define TALVERO_PLATFORM_BUFFERED_READER_H_

#include <cstddef>
#include <cstdint>

#include "platform/fatal.h"
#include "platform/platform.h"

namespace talvero {

class BufferedReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  explicit BufferedReader(FileHandle f) : file_(f) {}
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;

  // The end-of-file test: true when no byte lies at the read position.
  bool AtEnd(Location at);
  // The next byte. REQUIRES: !AtEnd().
  uint8_t NextByte(Location at);
  // The next record of `size` bytes (at most kBufferSize), valid until the
  // next call. A record cut short by the end of the file ends the run with
  // error 100.
  const uint8_t* NextRecord(size_t size, Location at);

 private:
  // Moves the unread bytes to the front and reads more behind them.
  void Refill(Location at);

  FileHandle file_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  uint8_t buf_[kBufferSize];
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_BUFFERED_READER_H_
