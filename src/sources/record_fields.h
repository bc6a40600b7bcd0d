// Fields of the call-source records: little-endian numbers and text fields
// of a length byte followed by a fixed room of bytes. Decoding never reads
// past a field, so it never reads past its record.
#ifndef TALVERO_SOURCES_RECORD_FIELDS_H_
#define TALVERO_SOURCES_RECORD_FIELDS_H_

#include <cstdint>
#include <cstring>

#include "text/short_string.h"

namespace talvero {

inline uint16_t DecodeFixed16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t DecodeFixed32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void EncodeFixed16(uint16_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeFixed32(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A text field of room N: a length byte above N (a damaged file) is cut to
// N and marks the record as damaged.
template <int N>
BoundedString<N> DecodeText(const uint8_t* field, bool* damaged) {
  if (field[0] > N) *damaged = true;
  return BoundedString<N>::FromField(field, N);
}

template <int N>
void EncodeText(const BoundedString<N>& text, uint8_t* field) {
  field[0] = text.length();
  std::memcpy(field + 1, text.data(), text.length());
}

}  // namespace talvero

#endif  // TALVERO_SOURCES_RECORD_FIELDS_H_
