// The console on Windows: lines on standard error, code page 437 shown as
// the same characters through the console's wide-character call, colours by
// text attribute. When standard error is not a console (a file, a pipe) the
// lines are written as on Linux, and as talvero-view and talvero-dump write:
// the code page 437 characters in UTF-8, then CR LF.
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/windows/dos_error.h"
#include "platform/windows/internal.h"
#include "platform/windows/windows_platform.h"

namespace talvero {

namespace {

volatile LONG interrupted = 0;
HANDLE wake_event = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&interrupted, 1);
  if (wake_event != nullptr) SetEvent(wake_event);
  return TRUE;
}

// Writes all bytes to a file or pipe. 0 or the error number; a write that
// takes nothing counts as a full disk.
DosError WriteAll(HANDLE h, const void* bytes, size_t n) {
  const char* from = static_cast<const char*>(bytes);
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(h, from, static_cast<DWORD>(n), &w, nullptr)) return windows::LastError();
    if (w == 0) return kErrDiskFull;
    from += w;
    n -= w;
  }
  return kNoError;
}

DosError WriteConsoleAll(HANDLE h, const wchar_t* text, size_t n) {
  while (n > 0) {
    DWORD w = 0;
    if (!WriteConsoleW(h, text, static_cast<DWORD>(n), &w, nullptr)) return windows::LastError();
    if (w == 0) return kErrGeneralFailure;
    text += w;
    n -= w;
  }
  return kNoError;
}

}  // namespace

namespace windows {

HANDLE WakeEvent() {
  if (wake_event == nullptr) wake_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return wake_event;
}

}  // namespace windows

void WindowsPlatform::StartConsole() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  console_is_terminal_ = h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
  if (console_is_terminal_) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(h, &info)) console_attributes_ = info.wAttributes;
  }
  windows::WakeEvent();
  SetConsoleCtrlHandler(OnControl, TRUE);
}

DosError WindowsPlatform::ConsoleLine(const uint8_t* bytes, size_t n) {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (!console_is_terminal_) {
    char out[1024];
    size_t len = 0;
    for (size_t i = 0; i < n; ++i) {
      if (len + 4 > sizeof out) {
        if (DosError e = WriteAll(h, out, len)) return e;
        len = 0;
      }
      len += Cp437ToUtf8(bytes[i], out + len);
    }
    if (len + 2 > sizeof out) {
      if (DosError e = WriteAll(h, out, len)) return e;
      len = 0;
    }
    out[len++] = '\r';
    out[len++] = '\n';
    return WriteAll(h, out, len);
  }
  wchar_t out[512];
  size_t len = 0;
  for (size_t i = 0; i < n; ++i) {
    if (len == 512) {
      if (DosError e = WriteConsoleAll(h, out, len)) return e;
      len = 0;
    }
    out[len++] = static_cast<wchar_t>(Cp437CodePoint(bytes[i]));
  }
  if (len + 2 > 512) {
    if (DosError e = WriteConsoleAll(h, out, len)) return e;
    len = 0;
  }
  out[len++] = L'\r';
  out[len++] = L'\n';
  return WriteConsoleAll(h, out, len);
}

void WindowsPlatform::ConsoleColour(uint8_t attr) {
  if (!console_is_terminal_) return;
  // The foreground alone; the background stays the console's own.
  WORD wanted = static_cast<WORD>((console_attributes_ & 0xF0) | (attr & 0x0F));
  SetConsoleTextAttribute(GetStdHandle(STD_ERROR_HANDLE), wanted);
  colour_written_ = true;
}

bool WindowsPlatform::TakeInterrupt() { return InterlockedExchange(&interrupted, 0) != 0; }

void WindowsPlatform::DiscardTypeAhead() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (in != nullptr && in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) {
    FlushConsoleInputBuffer(in);
  }
}

void WindowsPlatform::StandardOutput(const char* bytes, size_t n) {
  // The failure line is plain text: where standard output shares the
  // console, the console's colour must not carry over.
  ResetConsoleColour();
  // The run ends right after the failure line: there is nowhere left to
  // tell that it could not be written.
  (void)WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, n);
}

void WindowsPlatform::ResetConsoleColour() {
  if (console_is_terminal_ && colour_written_) {
    SetConsoleTextAttribute(GetStdHandle(STD_ERROR_HANDLE), console_attributes_);
  }
  colour_written_ = false;
}

}  // namespace talvero
