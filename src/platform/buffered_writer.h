// Writing a file of lines through one buffer: a screen of 800 rows goes out
// in a few system calls instead of one per line. Every failure ends the run,
// at the call that found it, naming the file: a full disk while the buffer
// is written out is error 101, as for any write.
#ifndef TALVERO_PLATFORM_BUFFERED_WRITER_H_
#define TALVERO_PLATFORM_BUFFERED_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "platform/fatal.h"
#include "platform/files.h"
#include "text/short_string.h"

namespace talvero {

class BufferedWriter {
 public:
  static constexpr size_t kBufferSize = 32 * 1024;

  explicit BufferedWriter(const OpenFile& f) : file_(f) {}
  // A writer that holds what it is given and makes the new file `name`
  // (CreateNewOrDie) only when the bytes pass the buffer's room or
  // WriteOut asks for them: a screen that comes out as the one in place
  // need never be written.
  explicit BufferedWriter(const ShortString& name) : file_{kNoFile, name}, held_(true) {}
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // The line's bytes and CR LF.
  void Line(const ShortString& line, Location at);
  // The text's bytes alone.
  void Text(const ShortString& text, Location at);
  // Writes out what is held, then closes the file; a writer that still
  // holds every byte (held) keeps them and makes no file.
  void Close(Location at);
  // Whether no file was made: every byte given is in held_bytes.
  [[nodiscard]] bool held() const { return held_; }
  [[nodiscard]] const uint8_t* held_bytes() const { return buf_; }
  // For a writer that holds its bytes, after Close: makes the file, writes
  // them and closes it.
  void WriteOut(Location at);
  // The bytes given so far: the file's size once it is closed.
  [[nodiscard]] size_t written() const { return written_; }

  // Keeps each byte given from now on in copy (room for cap bytes) as
  // well, so that what the file was written with can be used again
  // without reading the file back.
  void KeepCopy(uint8_t* copy, size_t cap) {
    keep_ = copy;
    keep_cap_ = cap;
  }
  // Whether the copy holds every byte given since KeepCopy, and how many
  // it holds.
  [[nodiscard]] bool copy_whole() const { return kept_ <= keep_cap_; }
  [[nodiscard]] size_t copied() const { return kept_ < keep_cap_ ? kept_ : keep_cap_; }

 private:
  void Put(const uint8_t* bytes, size_t n, Location at);
  void Flush(Location at);
  void Make(Location at);

  OpenFile file_;
  bool held_ = false;  // no file made yet
  size_t used_ = 0;
  size_t written_ = 0;
  uint8_t* keep_ = nullptr;
  size_t keep_cap_ = 0;
  size_t kept_ = 0;
  uint8_t buf_[kBufferSize];
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_BUFFERED_WRITER_H_
