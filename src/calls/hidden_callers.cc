/*
 * Keeps the hidden names in a fixed array that HideCaller fills and HiddenCallerIndex searches
 * from the front. Both trim their input, and a stored name is already folded, so a lookup folds
 * only the caller's bytes and builds no copy.
 */
#include "calls/hidden_callers.h"

namespace talvero {

namespace {

// The names as compared: without the spaces around them, a-z upper-cased.
ShortString HiddenNames[kHiddenCallersMax];
// Places below this count are in use; later ones may hold old names.
int HiddenCount = 0;

uint8_t Upper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }

// The part of the bytes between the spaces that begin and end them.
void TrimSpaces(const uint8_t** bytes, size_t* n) {
  while (*n > 0 && (*bytes)[0] == ' ') {
    ++*bytes;
    --*n;
  }
  while (*n > 0 && (*bytes)[*n - 1] == ' ') --*n;
}

bool SameName(const ShortString& hidden, const uint8_t* name, size_t n) {
  // Equal lengths keep the loop within both texts and rule out prefixes.
  if (hidden.length() != n) return false;
  const uint8_t* h = hidden.data();
  for (size_t i = 0; i < n; ++i) {
    if (h[i] != Upper(name[i])) return false;
  }
  return true;
}

}  // namespace

HideResult HideCaller(const ShortString& name) {
  const uint8_t* bytes = name.data();
  size_t n = name.length();
  TrimSpaces(&bytes, &n);
  if (n == 0) return HideResult::kEmpty;
  // Comes before the full test, so a repeated name is still recognised in a full table.
  if (HiddenCallerIndex(bytes, n) >= 0) return HideResult::kAlreadyHidden;
  if (HiddenCount == kHiddenCallersMax) return HideResult::kTableFull;
  ShortString& slot = HiddenNames[HiddenCount++];
  // ClearHiddenCallers resets only the count, so the slot may hold an earlier name.
  slot.Clear();
  for (size_t i = 0; i < n; ++i) slot.AppendByte(Upper(bytes[i]));
  return HideResult::kAdded;
}

int HiddenCallerIndex(const uint8_t* name, size_t n) {
  if (HiddenCount == 0) return -1;
  TrimSpaces(&name, &n);
  for (int i = 0; i < HiddenCount; ++i) {
    if (SameName(HiddenNames[i], name, n)) return i;
  }
  return -1;
}

int HiddenCallerCount() { return HiddenCount; }

void ClearHiddenCallers() { HiddenCount = 0; }

}  // namespace talvero
