// A hash of a bounded text and its equality, for the fixed-size
// open-addressing tables that find a name among many (today's callers in
// the month's, the cities of the top list).
#ifndef TALVERO_TEXT_TEXT_HASH_H_
#define TALVERO_TEXT_TEXT_HASH_H_

#include <cstdint>
#include <cstring>

#include "text/short_string.h"

namespace talvero {

// Of the length and the first and last 8 bytes (the whole of a shorter
// text), mixed as SplitMix64 does. Equal texts hash alike whatever lies in
// the room past their length: whole words are read and the rest masked off.
template <int N>
[[nodiscard]] uint32_t TextHash(const BoundedString<N>& text) {
  static_assert(N >= 8, "the text's room holds a whole word");
  const int n = text.length();
  uint64_t head = 0;
  uint64_t tail = 0;
  std::memcpy(&head, text.data(), 8);
  if (n < 8) head &= (uint64_t{1} << (8 * n)) - 1;
  if (n > 8) {
    std::memcpy(&tail, text.data() + (n < 16 ? 8 : n - 8), 8);
    if (n < 16) tail &= (uint64_t{1} << (8 * (n - 8))) - 1;
  }
  uint64_t h =
      (head ^ (tail * 0x9E3779B97F4A7C15u) ^ static_cast<uint64_t>(n)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 31)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(h >> 32);
}

// Whether two texts are the same, for the same tables: whole words at a
// time, the last one ending at the texts' end (a shorter text's word
// masked), so that bytes past the length never count here either.
template <int N>
[[nodiscard]] bool SameBoundedText(const BoundedString<N>& a, const BoundedString<N>& b) {
  static_assert(N >= 8, "the text's room holds a whole word");
  const int n = a.length();
  if (n != b.length()) return false;
  uint64_t x = 0;
  uint64_t y = 0;
  if (n < 8) {
    std::memcpy(&x, a.data(), 8);
    std::memcpy(&y, b.data(), 8);
    return ((x ^ y) & ((uint64_t{1} << (8 * n)) - 1)) == 0;
  }
  for (int i = 0; i + 8 < n; i += 8) {
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  std::memcpy(&x, a.data() + n - 8, 8);
  std::memcpy(&y, b.data() + n - 8, 8);
  return x == y;
}

}  // namespace talvero

#endif  // TALVERO_TEXT_TEXT_HASH_H_
