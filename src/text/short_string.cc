/*
 * Turns positions counted from 1 into offsets in the content bytes, and limits counts to the bytes
 * present before anything is copied.
 */
#include "text/short_string.h"

namespace talvero {

ShortString Substring(const ShortString& s, int index, int count) {
  if (index < 1) index = 1;
  int len = s.length();
  if (index > len || count <= 0) return ShortString();
  // Comparing count with the rest, rather than adding it to index, keeps a huge count from
  // overflowing.
  int rest = len - index + 1;
  if (count > rest) count = rest;
  return ShortString::FromBytes(s.data() + (index - 1), static_cast<size_t>(count));
}

void DeleteBytes(ShortString* s, int index, int count) {
  int len = s->length();
  if (count <= 0 || index <= 0 || index > len) return;
  int rest = len - index + 1;
  if (count > rest) count = rest;
  // Built in a second text, since Append must not copy overlapping bytes: "abcdef" with index 2,
  // count 2 keeps "a", then appends "def" from offset 3.
  ShortString kept = ShortString::FromBytes(s->data(), static_cast<size_t>(index - 1));
  int tail = index - 1 + count;
  kept.Append(s->data() + tail, static_cast<size_t>(len - tail));
  *s = kept;
}

int Search(const ShortString& pattern, const ShortString& s) {
  int plen = pattern.length();
  int slen = s.length();
  if (plen == 0 || plen > slen) return 0;
  for (int pos = 1; pos + plen - 1 <= slen; ++pos) {
    if (std::memcmp(s.data() + (pos - 1), pattern.data(), static_cast<size_t>(plen)) == 0) {
      return pos;
    }
  }
  return 0;
}

}  // namespace talvero
