#include "sources/binkd_log_scan.h"

#include <cstring>

#include "platform/fatal.h"
#include "platform/files.h"
#include "sources/binkd_log_line.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0506;

constexpr uint8_t kLf = 0x0A;

// Enough of a line's head for its form and date: the fixed head, the
// longest id and "] ".
constexpr size_t kHeadMax = 64;

// The file read backwards, one block in memory.
class BackwardBlocks {
 public:
  explicit BackwardBlocks(const OpenFile& f) : file_(f) {}

  // The last LF in [0, before), or -1 when there is none.
  int64_t LastLfBefore(int64_t before) {
    while (before > 0) {
      if (before - 1 < start_ || before - 1 >= end_) Load(before);
      // A file cut short while it is read ends where the read ended.
      if (before > end_) before = end_;
      for (int64_t i = before - 1; i >= start_; --i) {
        if (buf_[i - start_] == kLf) return i;
      }
      before = start_;
    }
    return -1;
  }

  // The bytes [from, from + n), where they lie in the block, or read into
  // `spare`; *got of them were there.
  const uint8_t* Bytes(int64_t from, size_t n, uint8_t* spare, size_t* got) {
    if (from >= start_ && from + static_cast<int64_t>(n) <= end_) {
      *got = n;
      return buf_ + (from - start_);
    }
    *got = ReadAtOrDie(file_, from, spare, n, TALVERO_HERE);
    return spare;
  }

 private:
  // The block that ends at `top`.
  void Load(int64_t top) {
    start_ = top > static_cast<int64_t>(kBinkdBlockSize) ? top - kBinkdBlockSize : 0;
    const size_t got =
        ReadAtOrDie(file_, start_, buf_, static_cast<size_t>(top - start_), TALVERO_HERE);
    end_ = start_ + static_cast<int64_t>(got);
  }

  OpenFile file_;
  int64_t start_ = 0;
  int64_t end_ = 0;
  uint8_t buf_[kBinkdBlockSize];
};

}  // namespace

BinkdLogSpan FindTodaysLines(const OpenFile& f, uint8_t day, uint8_t month) {
  BinkdLogSpan span;
  span.Size = SizeOfOpenOrDie(f, TALVERO_HERE);
  BackwardBlocks blocks(f);
  const int64_t last_lf = blocks.LastLfBefore(span.Size);
  span.End = last_lf + 1;
  const int64_t last_block =
      span.Size > static_cast<int64_t>(kBinkdBlockSize) ? span.Size - kBinkdBlockSize : 0;

  // Each complete line, from the last one back: [begin, line_end), its LF
  // at line_end.
  for (int64_t line_end = last_lf; line_end >= 0;) {
    const int64_t before = blocks.LastLfBefore(line_end);
    const int64_t begin = before + 1;
    const int64_t length = line_end - begin;
    uint8_t spare[kHeadMax];
    size_t got = 0;
    const size_t want =
        length < static_cast<int64_t>(kHeadMax) ? static_cast<size_t>(length) : kHeadMax;
    const uint8_t* head = blocks.Bytes(begin, want, spare, &got);
    BinkdLine line;
    if (ParseBinkdLine(head, got, &line)) {
      if (begin >= last_block) span.FormInLastBlock = true;
      if (line.Day != day || line.Month != month) {
        span.Begin = line_end + 1;
        return span;
      }
    }
    line_end = before;
  }
  span.Begin = 0;
  return span;
}

}  // namespace talvero
