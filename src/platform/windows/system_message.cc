#include "platform/windows/system_message.h"

#include <cstdio>

#include "platform/windows/internal.h"

namespace talvero::windows {

size_t SystemMessage(unsigned long code, char* out, size_t capacity) {
  wchar_t text[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text / sizeof text[0], nullptr);
  // Windows ends its messages with CR LF (and sometimes a space).
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) --n;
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

}  // namespace talvero::windows
