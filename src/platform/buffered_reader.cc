#include "platform/buffered_reader.h"

#include <cstdint>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/files.h"

namespace talvero {

BufferedReader::BufferedReader(const OpenFile& f) : file_(f) {
  const uintptr_t room_end = reinterpret_cast<uintptr_t>(buf_ + kCarryRoom);
  fill_at_ = kCarryRoom + static_cast<size_t>((kPageSize - room_end % kPageSize) % kPageSize);
}

void BufferedReader::Refill(Location at) {
  const size_t unread = end_ - pos_;
  // A longer rest than the carry room (only with records of more than a
  // page) goes to the front, and the read that follows is not aligned.
  const size_t to = unread <= fill_at_ ? fill_at_ - unread : 0;
  if (unread > 0 && to != pos_) std::memmove(buf_ + to, buf_ + pos_, unread);
  pos_ = to;
  end_ = to + unread;
  if (eof_) return;
  const size_t got = ReadOrDie(file_, buf_ + end_, fill_at_ + kBufferSize - end_, at);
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
  if (AtEnd(at)) FailWith(kErrReadPastEnd, "reading", file_.Name, at);
  return buf_[pos_++];
}

const uint8_t* BufferedReader::NextRecordAcrossRefill(size_t size, Location at) {
  while (end_ - pos_ < size && !eof_) Refill(at);
  if (end_ - pos_ < size) FailWith(kErrReadPastEnd, "reading", file_.Name, at);
  const uint8_t* record = buf_ + pos_;
  pos_ += size;
  return record;
}

const uint8_t* BufferedReader::NextRecords(size_t size, size_t* count, Location at) {
  while (end_ - pos_ < size && !eof_) Refill(at);
  if (end_ == pos_) {
    *count = 0;
    return nullptr;
  }
  if (end_ - pos_ < size) FailWith(kErrReadPastEnd, "reading", file_.Name, at);
  const uint8_t* first = buf_ + pos_;
  *count = (end_ - pos_) / size;
  pos_ += *count * size;
  return first;
}

}  // namespace talvero
