/*
 * Leaves the cleaning of a name to CutDosName, then offers two scans that PrepareName uses to
 * choose between a missing file and a missing path.
 */
#include "platform/windows/dos_name.h"

#include <cstdint>

namespace talvero {

namespace {

bool IsSeparator(char b) { return b == '\\' || b == '/'; }

bool IsRefused(uint8_t b) {
  switch (b) {
    case '*':
    case '?':
    case '<':
    case '>':
    case '|':
    case '"':
      return true;
    default:
      // The byte is unsigned here: as a negative char, 0xE9 would count as below 0x20.
      return b < 0x20;
  }
}

}  // namespace

size_t TranslateWindowsName(const ShortString& name, char* out) { return CutDosName(name, 0, out); }

RefusedByte FindRefusedByte(const char* path, size_t n) {
  size_t i = 0;
  while (i < n && !IsRefused(static_cast<uint8_t>(path[i]))) ++i;
  if (i == n) return RefusedByte::kNone;
  // A separator after the refused byte puts that byte in a directory: "d|r\ab" has one, "a\<b>"
  // does not.
  for (size_t j = i; j < n; ++j) {
    if (IsSeparator(path[j])) return RefusedByte::kInDirectory;
  }
  return RefusedByte::kInLastComponent;
}

size_t DirectoryPartLength(const char* path, size_t n) {
  size_t through = 0;
  for (size_t i = 0; i < n; ++i) {
    if (IsSeparator(path[i])) through = i + 1;
  }
  // "C:NAME" names NAME in the current directory of drive C.
  if (through == 0 && n >= 2 && path[1] == ':') through = 2;
  return through;
}

}  // namespace talvero
