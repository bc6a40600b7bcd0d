// Sequential reading of a file through one buffer: single bytes for text
// files, fixed-size records for record files, with one system call per
// buffer, not per record. Every failure ends the run, and its context line
// names the file by the name it was opened with (files.h).
//
// The buffer is part of the reader, which lives on the stack of the one
// operation that reads its file. It is small enough to stay in the
// processor's cache while the records just read are looked at, and large
// enough that a long mailer history costs few system calls; pages of the
// buffer that a short file never reaches are never touched.
#ifndef TALVERO_PLATFORM_BUFFERED_READER_H_
#define TALVERO_PLATFORM_BUFFERED_READER_H_

#include <cstddef>
#include <cstdint>

#include "platform/fatal.h"
#include "platform/files.h"

namespace talvero {

class BufferedReader {
 public:
  static constexpr size_t kBufferSize = 128 * 1024;

  explicit BufferedReader(const OpenFile& f);
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;

  // The end-of-file test: true when no byte lies at the read position.
  [[nodiscard]] bool AtEnd(Location at) {
    if (pos_ < end_) return false;
    return AtEndOfBuffer(at);
  }
  // The next byte. REQUIRES: !AtEnd().
  [[nodiscard]] uint8_t NextByte(Location at);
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
  // The next whole records of `size` bytes (at most kBufferSize), as many
  // as the buffer holds, at least one: the first of them, their number in
  // *count, valid until the next call; nullptr and 0 at the end of the file.
  // A record cut short by the end of the file ends the run with error 100,
  // after the whole records before it were given.
  const uint8_t* NextRecords(size_t size, size_t* count, Location at);

 private:
  // Moves the unread bytes (at most a part of a record) to just before
  // fill_at_ and reads behind them.
  void Refill(Location at);
  [[nodiscard]] bool AtEndOfBuffer(Location at);
  const uint8_t* NextRecordAcrossRefill(size_t size, Location at);

  OpenFile file_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  // Room for the part of a record that the last read cut, in front of the
  // kBufferSize bytes each read fills from fill_at_, the first page boundary
  // of the buffer behind that room. While the reads fill the buffer, each
  // one starts at a page boundary of the file and of the memory, the
  // cheapest copy the kernel makes.
  static constexpr size_t kPageSize = 4096;
  static constexpr size_t kCarryRoom = 4096;
  size_t fill_at_;
  uint8_t buf_[kCarryRoom + kPageSize + kBufferSize];
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_BUFFERED_READER_H_
