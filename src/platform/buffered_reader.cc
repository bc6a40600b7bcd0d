#include "platform/buffered_reader.h"

#include <cstring>

#include "platform/dos_error.h"
#include "platform/files.h"

namespace talvero {

void BufferedReader::Refill(Location at) {
  size_t unread = end_ - pos_;
  if (pos_ > 0) std::memmove(buf_, buf_ + pos_, unread);
  pos_ = 0;
  end_ = unread;
  if (eof_) return;
  size_t got = 0;
  Check(Sys().Read(file_, buf_ + end_, kBufferSize - end_, &got), at);
  // A read that delivers nothing is the end of the file; once met, the
  // file is not read again.
  if (got == 0) eof_ = true;
  end_ += got;
}

bool BufferedReader::AtEndOfBuffer(Location at) {
  Refill(at);
  return pos_ == end_;
}

uint8_t BufferedReader::NextByte(Location at) {
  if (AtEnd(at)) FailWith(kErrReadPastEnd, "reading", OpenFileName(file_), at);
  return buf_[pos_++];
}

const uint8_t* BufferedReader::NextRecordAcrossRefill(size_t size, Location at) {
  while (end_ - pos_ < size && !eof_) Refill(at);
  if (end_ - pos_ < size) FailWith(kErrReadPastEnd, "reading", OpenFileName(file_), at);
  const uint8_t* record = buf_ + pos_;
  pos_ += size;
  return record;
}

}  // namespace talvero
