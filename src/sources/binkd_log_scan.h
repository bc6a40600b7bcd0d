// Where today's lines of a binkd log begin, found from the log's end.
//
// binkd writes its lines in time order, so today's part of a log kept for
// years is at its end. The scan reads fixed-size blocks backwards from the
// end and looks at the head of each complete line until it meets the first
// line of binkd's form with another date (no year is written: the same
// date a year ago is reached only by a log that jumps from it straight to
// today); today's lines begin after it. The scan only finds offsets: the
// lines are parsed forward by the log reader (binkd_log_reader.h), by the
// same line parser. Memory is one block, whatever the log's size.
#ifndef TALVERO_SOURCES_BINKD_LOG_SCAN_H_
#define TALVERO_SOURCES_BINKD_LOG_SCAN_H_

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace talvero {

// The size of the blocks read, backwards and forwards.
constexpr size_t kBinkdBlockSize = 64 * 1024;

struct BinkdLogSpan {
  int64_t Size = 0;  // the file's size when the scan began
  // The first byte of today's lines: just past the last line of another
  // date, or 0.
  int64_t Begin = 0;
  // Just past the last line end (LF): a last line without one is being
  // written and is not read.
  int64_t End = 0;
  // A complete line of binkd's form begins in the last block of the file.
  bool FormInLastBlock = false;
};

// Read failures end the run, naming the file.
BinkdLogSpan FindTodaysLines(const OpenFile& f, uint8_t day, uint8_t month);

// The lines of several days, for the history's first use: the scan goes
// back until a line of binkd's form whose day and month are none of
// days[0..count) (each a day and a month); binkd writes in time order, so
// the lines of days[i] lie in [DayBegin[i], DayEnd[i]) (both -1 when the
// log holds none).
constexpr int kBinkdScanDaysMax = 31;
struct BinkdDaysSpan {
  BinkdLogSpan Span;
  int64_t DayBegin[kBinkdScanDaysMax];
  int64_t DayEnd[kBinkdScanDaysMax];
  // The date of the earliest line of binkd's form in the span (0 when
  // there is none): where the log begins, when Span.Begin is 0.
  uint8_t FirstDay = 0;
  uint8_t FirstMonth = 0;
};
// REQUIRES: count <= kBinkdScanDaysMax.
BinkdDaysSpan FindLinesOfDays(const OpenFile& f, const uint8_t (*days)[2], int count);

}  // namespace talvero

#endif  // TALVERO_SOURCES_BINKD_LOG_SCAN_H_
