#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace talvero {

void Fail(int error, Location where) {
  char line[48];  // room for any int
  int n = std::snprintf(line, sizeof line, "Error %03d at %04X:%04X.\r\n", error,
                        static_cast<unsigned>(where.unit), static_cast<unsigned>(where.line));
  if (n > 0) Sys().StandardOutput(line, static_cast<size_t>(n));
  Sys().Exit(error);
  // Not reached: every platform's Exit ends the run (or, in tests, throws).
  std::_Exit(error);
}

}  // namespace talvero
