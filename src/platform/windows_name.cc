#include "platform/windows_name.h"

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
      return b < 0x20;
  }
}

}  // namespace

size_t TranslateWindowsName(const ShortString& name, char* out) {
  size_t n = name.length() < kWindowsNameMax ? name.length() : kWindowsNameMax;
  const uint8_t* in = name.data();
  size_t len = 0;
  size_t component_start = 0;
  bool spaces_dropped = false;
  auto drop_trailing_spaces = [&] {
    spaces_dropped = false;
    while (len > component_start && out[len - 1] == ' ') {
      --len;
      spaces_dropped = true;
    }
  };
  for (size_t i = 0; i < n && in[i] != 0; ++i) {
    char b = static_cast<char>(in[i]);
    if (IsSeparator(b)) {
      drop_trailing_spaces();
      // A component of spaces alone goes with its separator, so that a
      // blank directory never turns a relative name into one from the root.
      if (spaces_dropped && len == component_start) continue;
      out[len++] = b;
      component_start = len;
    } else {
      out[len++] = b;
    }
  }
  drop_trailing_spaces();
  out[len] = '\0';
  return len;
}

RefusedByte FindRefusedByte(const char* path, size_t n) {
  size_t i = 0;
  while (i < n && !IsRefused(static_cast<uint8_t>(path[i]))) ++i;
  if (i == n) return RefusedByte::kNone;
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
