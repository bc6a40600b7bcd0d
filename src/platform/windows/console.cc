// The console on Windows: lines on standard error, the failure line, the
// help and --check's report on standard output, each handle by the console
// rule of every TALVERO program (console_output.h): on a console the code
// page 437 lines and the UTF-8 texts as the same characters, whatever the
// console's code page. When a handle is not a console (a file, a pipe) the
// lines are written as on Linux, and as talvero-view and talvero-dump write:
// the code page 437 characters in UTF-8, then CR LF; standard output's
// bytes as they are.
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/native_platform.h"
#include "platform/windows/dos_error.h"
#include "platform/windows/internal.h"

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
// takes nothing counts as a full disk. A console line is no file
// operation: the last file failure's code (SystemReason) stays.
DosError WriteAll(HANDLE h, const void* bytes, size_t n) {
  const char* from = static_cast<const char*>(bytes);
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(h, from, static_cast<DWORD>(n), &w, nullptr)) {
      return DosErrorFromWindows(GetLastError());
    }
    if (w == 0) return kErrDiskFull;
    from += w;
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

void NativePlatform::StartConsole() {
  error_output_.Start(STD_ERROR_HANDLE);
  windows::WakeEvent();
  SetConsoleCtrlHandler(OnControl, TRUE);
}

DosError NativePlatform::ConsoleLine(const uint8_t* bytes, size_t n) {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (!error_output_.IsConsole()) {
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
  if (DosError e = error_output_.Write(bytes, n, windows::ConsoleCharset::kCp437)) return e;
  static const uint8_t kLineEnd[] = {'\r', '\n'};
  return error_output_.Write(kLineEnd, sizeof kLineEnd, windows::ConsoleCharset::kCp437);
}

void NativePlatform::ConsoleColour(uint8_t attr) { error_output_.SetForeground(attr); }

bool NativePlatform::TakeInterrupt() { return InterlockedExchange(&interrupted, 0) != 0; }

void NativePlatform::DiscardTypeAhead() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (in != nullptr && in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) {
    FlushConsoleInputBuffer(in);
  }
}

void NativePlatform::StandardOutput(const char* bytes, size_t n) {
  // The failure line is plain text: where standard output shares the
  // console, the console's colour must not carry over.
  ResetConsoleColour();
  // The help and the version come before the console is started.
  if (!standard_output_started_) {
    standard_output_.Start(STD_OUTPUT_HANDLE);
    standard_output_started_ = true;
  }
  // The run ends right after the failure line: there is nowhere left to
  // tell that it could not be written.
  if (standard_output_.IsConsole()) {
    (void)standard_output_.Write(reinterpret_cast<const uint8_t*>(bytes), n,
                                 windows::ConsoleCharset::kUtf8);
  } else {
    (void)WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, n);
  }
}

void SystemState::ResetConsoleColour() { error_output_.ResetColour(); }

void SystemState::RestoreConsole() {
  error_output_.Restore();
  standard_output_.Restore();
}

}  // namespace talvero
