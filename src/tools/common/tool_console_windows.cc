// Standard output and error by the console rule of every TALVERO program;
// a console's own mode and colour are put back when the program ends.
#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "platform/windows/console_output.h"
#include "tools/common/tool_console.h"

namespace talvero::tools {

namespace {

windows::ConsoleOutput output;
windows::ConsoleOutput error;
// Set once and never cleared. Until then ConsoleOf gives null and text goes through stdio.
bool prepared = false;
// Turns false at the first failed console write and stays so, as such a write leaves no mark in
// the stream's ferror.
bool console_ok = true;

// Null sends the caller to plain stdio: before preparation, for a stream other than these two, or
// when the stream is redirected away from a console.
windows::ConsoleOutput* ConsoleOf(std::FILE* stream) {
  if (!prepared) return nullptr;
  windows::ConsoleOutput* c = stream == stdout ? &output : stream == stderr ? &error : nullptr;
  return c != nullptr && c->IsConsole() ? c : nullptr;
}

}  // namespace

void PrepareConsoleOutput() {
  if (prepared) return;
  prepared = true;
  output.Start(STD_OUTPUT_HANDLE);
  error.Start(STD_ERROR_HANDLE);
  std::atexit(RestoreConsoleOutput);
}

// The flushes come first, so that text still buffered goes out before the console's mode is put
// back.
void RestoreConsoleOutput() {
  if (!prepared) return;
  std::fflush(stdout);
  std::fflush(stderr);
  error.Restore();
  output.Restore();
}

bool Write(std::FILE* stream, const char* text, size_t n) {
  windows::ConsoleOutput* console = ConsoleOf(stream);
  if (console == nullptr) return std::fwrite(text, 1, n, stream) == n;
  // What the stream holds still goes first.
  std::fflush(stream);
  // The console's Write gives a true value on failure, the reverse of this function's own result.
  if (console->Write(reinterpret_cast<const uint8_t*>(text), n, windows::ConsoleCharset::kUtf8)) {
    console_ok = false;
    return false;
  }
  return true;
}

bool Print(std::FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  bool ok = n >= 0;
  // n leaves out the closing zero: 511 bytes still fit in small, 512 need the string of 513.
  if (ok && static_cast<size_t>(n) < sizeof small) {
    ok = Write(stream, small, static_cast<size_t>(n));
  } else if (ok) {
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    ok = Write(stream, text.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return ok;
}

bool ConsoleWritesOk() { return console_ok; }

}  // namespace talvero::tools
