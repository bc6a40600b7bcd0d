#include "platform/buffered_reader.h"

#include <cstring>

#include "platform/dos_error.h"

namespace talvero {

void BufferedReader::Refill(size_t limit, Location at) {
  size_t unread = end_ - pos_;
  if (pos_ > 0) std::memmove(buf_, buf_ + pos_, unread);
  pos_ = 0;
  end_ = unread;
  if (eof_) return;
  size_t got = 0;
  Check(Sys().Read(file_, buf_ + end_, limit - end_, &got), at);
  // A read that delivers nothing is the end of the file; once met, the
  // file is not read again.
  if (got == 0) eof_ = true;
  end_ += got;
}

bool BufferedReader::AtEndOfBuffer(Location at) {
  Refill(kBufferSize, at);
  return pos_ == end_;
}

uint8_t BufferedReader::NextByte(Location at) {
  if (AtEnd(at)) Fail(kErrReadPastEnd, at);
  return buf_[pos_++];
}

const uint8_t* BufferedReader::NextRecordAcrossRefill(size_t size, Location at) {
  while (end_ - pos_ < size && !eof_) Refill(kBufferSize, at);
  if (end_ - pos_ < size) Fail(kErrReadPastEnd, at);
  const uint8_t* record = buf_ + pos_;
  pos_ += size;
  return record;
}

const uint8_t* BufferedReader::NextRecords(size_t size, size_t* count, Location at) {
  // Fewer bytes than a record are left: the part of a record, if any, moves
  // to the front and the read stops at the last whole record that fits.
  const size_t limit = kBufferSize - kBufferSize % size;
  while (end_ - pos_ < size && !eof_) Refill(limit, at);
  if (end_ == pos_) {
    *count = 0;
    return nullptr;
  }
  if (end_ - pos_ < size) Fail(kErrReadPastEnd, at);
  const uint8_t* first = buf_ + pos_;
  *count = (end_ - pos_) / size;
  pos_ += *count * size;
  return first;
}

}  // namespace talvero
