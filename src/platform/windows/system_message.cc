#include "platform/windows/system_message.h"

#include <cstdio>

#include "platform/windows/internal.h"

namespace talvero::windows {

namespace {

constexpr size_t kMessageMax = 512;

// FormatMessage's text of the code, without its line end: its length in
// wide characters, 0 when Windows has none.
DWORD MessageOf(unsigned long code, wchar_t (&text)[kMessageMax]) {
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, kMessageMax, nullptr);
  // Windows ends its messages with CR LF (and sometimes a space).
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
  return n;
}

}  // namespace

size_t SystemMessage(unsigned long code, char* out, size_t capacity) {
  wchar_t text[kMessageMax];
  const DWORD n = MessageOf(code, text);
  int len = 0;
  if (n > 0) {
    len = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out,
                              static_cast<int>(capacity - 1), nullptr, nullptr);
  }
  if (len <= 0) {
    len = std::snprintf(out, capacity, "error %lu", code);
    if (len < 0) len = 0;
    if (static_cast<size_t>(len) >= capacity) len = static_cast<int>(capacity - 1);
  }
  out[len] = '\0';
  return static_cast<size_t>(len);
}

size_t SystemMessage437(unsigned long code, char* out, size_t capacity) {
  wchar_t text[kMessageMax];
  const DWORD n = MessageOf(code, text);
  if (n == 0 || capacity == 0) return 0;
  // Code page 437 has one byte a character: the text is cut to fit first,
  // as WideCharToMultiByte writes nothing into a buffer too small.
  int fit = static_cast<int>(n < capacity ? n : capacity);
  if (fit < static_cast<int>(n) && IS_HIGH_SURROGATE(text[fit - 1])) --fit;
  const int len =
      WideCharToMultiByte(437, 0, text, fit, out, static_cast<int>(capacity), nullptr, nullptr);
  return len <= 0 ? 0 : static_cast<size_t>(len);
}

}  // namespace talvero::windows
