// A plain model of the two record layouts for the reader fuzz targets:
// fields are taken straight from the bytes of one record, a length byte
// above its room cut to the room, so a model value never holds a byte from
// outside its field, let alone from outside its record.
#ifndef TALVERO_FUZZ_RECORD_MODEL_H_
#define TALVERO_FUZZ_RECORD_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "calls/call_table.h"
#include "fuzz_platform.h"

namespace talvero {

inline std::string ModelField(const uint8_t* record, size_t offset, size_t room) {
  size_t len = record[offset] > room ? room : record[offset];
  return std::string(reinterpret_cast<const char*>(record + offset + 1), len);
}

inline bool ModelFieldDamaged(const uint8_t* record, size_t offset, size_t room) {
  return record[offset] > room;
}

// Unsigned byte order, a proper beginning being the smaller.
inline bool ModelLess(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

inline std::string Cut(const std::string& s, size_t n) {
  return s.substr(0, s.size() < n ? s.size() : n);
}

// A copy of one record in a heap block of exactly its size, so that
// AddressSanitizer reports any read past the record's end.
inline std::unique_ptr<uint8_t[]> ExactCopy(const uint8_t* record, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  for (size_t i = 0; i < size; ++i) copy[i] = record[i];
  return copy;
}

// Fills the table with `count` entries as an earlier control-file line
// would have, so that an input reaches the full table cheaply.
inline void PrefillTable(int count) {
  for (int i = 0; i < count; ++i) {
    CallEntry* e = AddCall();
    FUZZ_CHECK(e != nullptr, "AddCall refused an entry below 800");
    e->StartTime = "00:00";
    e->EndTime = "00:00";
    e->Caller = "earlier";
  }
  BbsCallCount = static_cast<uint16_t>(count);
}

// The number of entries to prefill, told by the input's first byte: mostly
// none, sometimes close to or at the table's 800.
inline int PrefillFrom(uint8_t b) { return b >= 0xF0 ? kCallTableSize - (b - 0xF0) : 0; }

// The head of a dated reader's input: one byte for PrefillFrom, two of the
// line number the calls are shown under, one for the day of the month.
struct ReaderInput {
  int Prefill;
  int16_t Line;
  int Day;
};
inline ReaderInput ReaderInputOf(const uint8_t* data) {
  return ReaderInput{PrefillFrom(data[0]), static_cast<int16_t>(data[1] | data[2] << 8),
                     1 + data[3] % 31};
}

}  // namespace talvero

#endif  // TALVERO_FUZZ_RECORD_MODEL_H_
