// Length-prefixed byte strings of fixed capacity.
//
// Every text of the program is a BoundedString<N>: a length byte (0..N)
// followed by room for N content bytes, N at most 255. Storing a longer value
// keeps its first N bytes without notice; joining stops at 255 bytes;
// comparison is byte by byte on unsigned values, a proper beginning being the
// smaller. Positions in the content are numbered from 1. Any byte value,
// 0 included, may stand in the content. No operation allocates.
#ifndef TALVERO_TEXT_SHORT_STRING_H_
#define TALVERO_TEXT_SHORT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace talvero {

template <int N>
class BoundedString {
  static_assert(N >= 1 && N <= 255, "capacity must be 1..255");

 public:
  static constexpr int kMax = N;

  constexpr BoundedString() = default;

  // From a NUL-terminated literal (the NUL is not part of the value).
  BoundedString(const char* literal) { Assign(literal, std::strlen(literal)); }  // NOLINT

  // Stores another text, keeping its first N bytes.
  template <int M>
  BoundedString(const BoundedString<M>& other) {  // NOLINT
    Assign(other.data(), other.length());
  }

  static BoundedString FromBytes(const void* bytes, size_t n) {
    BoundedString s;
    s.Assign(bytes, n);
    return s;
  }

  // Decodes a record field laid out as a length byte followed by `room`
  // bytes. A length byte above `room` is cut to `room`, so nothing past the
  // field is read; the value is then cut to N as any store is.
  static BoundedString FromField(const uint8_t* field, int room) {
    int len = field[0] > room ? room : field[0];
    return FromBytes(field + 1, static_cast<size_t>(len));
  }

  uint8_t length() const { return len_; }
  bool empty() const { return len_ == 0; }
  const uint8_t* data() const { return bytes_; }
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_), len_);
  }

  // Byte at position pos, 1 <= pos <= length().
  uint8_t at(int pos) const { return bytes_[pos - 1]; }
  void set(int pos, uint8_t b) { bytes_[pos - 1] = b; }

  // Last byte, or 0 for the empty text.
  uint8_t last() const { return len_ == 0 ? 0 : bytes_[len_ - 1]; }

  // Appends bytes up to the capacity; the rest is dropped.
  void Append(const void* bytes, size_t n) {
    size_t room = static_cast<size_t>(N) - len_;
    if (n > room) n = room;
    std::memcpy(bytes_ + len_, bytes, n);
    len_ = static_cast<uint8_t>(len_ + n);
  }
  template <int M>
  void Append(const BoundedString<M>& other) {
    Append(other.data(), other.length());
  }
  void Append(const char* literal) { Append(literal, std::strlen(literal)); }
  void AppendByte(uint8_t b) { Append(&b, 1); }

  void Clear() { len_ = 0; }

 private:
  void Assign(const void* bytes, size_t n) {
    if (n > static_cast<size_t>(N)) n = N;
    std::memcpy(bytes_, bytes, n);
    len_ = static_cast<uint8_t>(n);
  }

  uint8_t len_ = 0;
  uint8_t bytes_[N] = {};
};

using ShortString = BoundedString<255>;

// Join: a followed by b, cut at 255 bytes.
template <int A, int B>
ShortString operator+(const BoundedString<A>& a, const BoundedString<B>& b) {
  ShortString r = a;
  r.Append(b);
  return r;
}
template <int A>
ShortString operator+(const BoundedString<A>& a, const char* b) {
  ShortString r = a;
  r.Append(b);
  return r;
}
template <int B>
ShortString operator+(const char* a, const BoundedString<B>& b) {
  ShortString r = a;
  r.Append(b);
  return r;
}

// Byte-wise comparison on unsigned values: <0, 0 or >0. When one text is a
// beginning of the other, the shorter is the smaller. Inline: the ordering
// of the call table compares start times hundreds of thousands of times.
inline int CompareText(const uint8_t* a, int alen, const uint8_t* b, int blen) {
  int common = alen < blen ? alen : blen;
  for (int i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (alen == blen) return 0;
  return alen < blen ? -1 : 1;
}

template <int A, int B>
int Compare(const BoundedString<A>& a, const BoundedString<B>& b) {
  return CompareText(a.data(), a.length(), b.data(), b.length());
}
template <int A, int B>
bool operator==(const BoundedString<A>& a, const BoundedString<B>& b) {
  return Compare(a, b) == 0;
}
template <int A, int B>
bool operator<(const BoundedString<A>& a, const BoundedString<B>& b) {
  return Compare(a, b) < 0;
}
template <int A, int B>
bool operator>(const BoundedString<A>& a, const BoundedString<B>& b) {
  return Compare(a, b) > 0;
}

// Substring of s from index, count bytes: an index below 1 counts as 1, an
// index past the end gives the empty text, a negative count counts as 0, a
// count that runs past the end stops there.
ShortString Substring(const ShortString& s, int index, int count);

// Removes at most count bytes from index on, in place. A count or an index of
// 0 or less, or an index past the end, changes nothing.
void DeleteBytes(ShortString* s, int index, int count);

// Position (from 1) of the first occurrence of pattern in s; 0 when pattern
// is empty, longer than s, or absent.
int Search(const ShortString& pattern, const ShortString& s);

// a..z become A..Z; every other byte comes back unchanged.
inline uint8_t UpCaseByte(uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 0x20) : b;
}

}  // namespace talvero

#endif  // TALVERO_TEXT_SHORT_STRING_H_
