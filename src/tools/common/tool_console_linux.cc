// A terminal takes the tools' UTF-8 as it is: nothing to prepare, and every
// stream is written as it is.
#include <cstdarg>

#include "tools/common/tool_console.h"

namespace talvero::tools {

void PrepareConsoleOutput() {}

void RestoreConsoleOutput() {}

bool Write(std::FILE* stream, const char* text, size_t n) {
  return std::fwrite(text, 1, n, stream) == n;
}

bool Print(std::FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vfprintf(stream, format, args);
  va_end(args);
  return n >= 0;
}

bool ConsoleWritesOk() { return true; }

}  // namespace talvero::tools
