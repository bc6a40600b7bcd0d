#include "sources/binkd_log_scan.h"

#include <cstring>

#include "platform/fatal.h"
#include "platform/files.h"
#include "sources/binkd_log_line.h"
#include "sources/file_holes.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0506;

constexpr uint8_t kLf = 0x0A;

// Enough of a line's head for its form and date: the fixed head, the
// longest id and "] ".
constexpr size_t kHeadMax = 64;

// The place of the last LF in bytes[0, n), or -1. Eight bytes at a time:
// a log's holes that the system does not tell of are long runs of NUL
// bytes, looked through at the speed of memory.
int64_t LastLf(const uint8_t* bytes, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  size_t i = n;
  while (i >= 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i - 8, 8);
    const uint64_t x = word ^ (kOnes * kLf);
    // Some byte of x is 0, which is an LF of the word.
    if (((x - kOnes) & ~x & kHighs) != 0) break;
    i -= 8;
  }
  while (i > 0) {
    --i;
    if (bytes[i] == kLf) return static_cast<int64_t>(i);
  }
  return -1;
}

// The file read backwards, one block in memory, past its holes.
class BackwardBlocks {
 public:
  explicit BackwardBlocks(const OpenFile& f) : file_(f), holes_(f) {}

  // The last LF in [0, before), or -1 when there is none.
  int64_t LastLfBefore(int64_t before) {
    while (before > 0) {
      if (before - 1 < start_ || before - 1 >= end_) {
        // A hole holds no LF: the block read is the data before it.
        before = holes_.DataEndBefore(before);
        if (before == 0) return -1;
        Load(before);
      }
      // A file cut short while it is read ends where the read ended.
      if (before > end_) before = end_;
      if (before > start_) {
        const int64_t at = LastLf(buf_, static_cast<size_t>(before - start_));
        if (at >= 0) return start_ + at;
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
  FileHoles holes_;
  int64_t start_ = 0;
  int64_t end_ = 0;
  uint8_t buf_[kBinkdBlockSize];
};

}  // namespace

namespace {

// The scan back from the log's end: take(line, begin, line_end) sees each
// complete line of binkd's form, the last first, and returns true where
// the lines sought begin after it (span.Begin is then just past it).
template <typename Take>
BinkdLogSpan ScanBack(const OpenFile& f, Take take) {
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
      if (take(line, begin, line_end)) {
        span.Begin = line_end + 1;
        return span;
      }
    }
    line_end = before;
  }
  span.Begin = 0;
  return span;
}

}  // namespace

BinkdLogSpan FindTodaysLines(const OpenFile& f, uint8_t day, uint8_t month) {
  return ScanBack(f, [day, month](const BinkdLine& line, int64_t, int64_t) {
    return line.Day != day || line.Month != month;
  });
}

BinkdDaysSpan FindLinesOfDays(const OpenFile& f, const uint8_t (*days)[2], int count) {
  BinkdDaysSpan out;
  for (int i = 0; i < count; ++i) out.DayBegin[i] = out.DayEnd[i] = -1;
  out.Span = ScanBack(f, [&](const BinkdLine& line, int64_t begin, int64_t line_end) {
    int at = 0;
    while (at < count && (days[at][0] != line.Day || days[at][1] != line.Month)) ++at;
    if (at == count) return true;
    out.FirstDay = line.Day;
    out.FirstMonth = line.Month;
    out.DayBegin[at] = begin;
    if (out.DayEnd[at] < 0) out.DayEnd[at] = line_end + 1;
    return false;
  });
  return out;
}

}  // namespace talvero
