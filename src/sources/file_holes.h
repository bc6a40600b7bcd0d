// Which parts of a log are data and which are holes, as the system tells it
// (Platform::DataRange), so that a log read from its end or forward skips
// what holds no line: a hole reads as NUL bytes only, and no line end lies
// in it. A log that binkd went on writing at its old offset after it was
// cut (logrotate's copytruncate) is such a file: gigabytes of hole before
// today's lines, at no cost on the disk. A query that fails tells nothing:
// from then on all of the file counts as data, and is read.
#ifndef TALVERO_SOURCES_FILE_HOLES_H_
#define TALVERO_SOURCES_FILE_HOLES_H_

#include <cstdint>

#include "platform/files.h"

namespace talvero {

class FileHoles {
 public:
  explicit FileHoles(const OpenFile& f) : file_(f) {}

  // The first stretch of data at or after `from`: [*data, *hole), from <=
  // *data; the bytes [from, *data) are a hole. *hole is INT64_MAX where
  // the end of the data is not known.
  void DataFrom(int64_t from, int64_t* data, int64_t* hole);

  // Where the data before `top` ends: the least e <= top for which
  // [e, top) is known to be a hole (top itself when byte top - 1 is data
  // or may be).
  int64_t DataEndBefore(int64_t top);

 private:
  OpenFile file_;
  bool told_ = true;  // the system tells where the holes are
  // The last answer: [asked_, hole_) holds data from data_ on.
  int64_t asked_ = -1;
  int64_t data_ = 0;
  int64_t hole_ = 0;
};

}  // namespace talvero

#endif  // TALVERO_SOURCES_FILE_HOLES_H_
