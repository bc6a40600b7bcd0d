#include "sources/file_holes.h"

#include <cstdint>

#include "platform/platform.h"

namespace talvero {

void FileHoles::DataFrom(int64_t from, int64_t* data, int64_t* hole) {
  if (told_ && !(asked_ >= 0 && from >= asked_ && from < hole_)) {
    int64_t d = from;
    int64_t h = from;
    if (Sys().DataRange(file_.Handle, from, &d, &h) || d < from || h < d) {
      told_ = false;
    } else {
      asked_ = from;
      data_ = d;
      hole_ = h;
    }
  }
  if (!told_) {
    *data = from;
    *hole = INT64_MAX;
    return;
  }
  *data = from > data_ ? from : data_;
  *hole = hole_;
}

int64_t FileHoles::DataEndBefore(int64_t top) {
  if (top <= 0) return 0;
  int64_t data = 0;
  int64_t hole = 0;
  DataFrom(top - 1, &data, &hole);
  if (data == top - 1) return top;
  // [p, top) is a hole: look further back, a wider stretch each time, for
  // data before p, and then walk forward to its last stretch.
  int64_t p = top - 1;
  int64_t step = 64 * 1024;
  while (p > 0) {
    const int64_t q = p > step ? p - step : 0;
    DataFrom(q, &data, &hole);
    if (data < p) {
      for (;;) {
        if (hole >= p) return p;
        int64_t next = 0;
        int64_t next_hole = 0;
        DataFrom(hole, &next, &next_hole);
        if (next >= p) return hole;
        hole = next_hole;
      }
    }
    if (!told_) return p;
    p = q;
    if (step < (int64_t{1} << 40)) step *= 2;
  }
  return 0;
}

}  // namespace talvero
