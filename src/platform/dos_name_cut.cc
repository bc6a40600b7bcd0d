/*
 * Copies the name byte by byte, remembering where the current component began so that its trailing
 * spaces can be taken back at each separator and at the end.
 */
#include "platform/dos_name_cut.h"

#include <cstdint>

namespace talvero {

size_t CutDosName(const ShortString& name, char separator, char* out) {
  size_t n = name.length() < kDosNameMax ? name.length() : kDosNameMax;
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
    if (b == '\\' || b == '/') {
      drop_trailing_spaces();
      // Only a component of spaces loses its separator: "  \F" becomes "F", while "\F" keeps its
      // root.
      if (spaces_dropped && len == component_start) continue;
      out[len++] = separator != 0 ? separator : b;
      component_start = len;
    } else {
      out[len++] = b;
    }
  }
  drop_trailing_spaces();
  out[len] = '\0';
  return len;
}

}  // namespace talvero
