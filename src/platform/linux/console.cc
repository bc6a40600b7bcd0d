// The console on Linux: standard error, code page 437 shown as UTF-8,
// colours only on a terminal; SIGINT is the user interrupt.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/linux/dos_error.h"
#include "platform/linux/internal.h"
#include "platform/native_platform.h"

namespace talvero {

namespace {

using posix::WriteAll;

constexpr int kConsoleFd = 2;
constexpr int kOutputFd = 1;

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// ANSI colour numbers of the PC colours 0..7 (black, blue, green, cyan,
// red, magenta, brown, light grey).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void NativePlatform::StartConsole() {
  console_is_terminal_ = isatty(kConsoleFd) == 1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  // A console or standard output that has gone away (a closed pipe) makes
  // the write fail with EPIPE, which ends the run with its failure line,
  // instead of killing the process without a word.
  signal(SIGPIPE, SIG_IGN);
}

DosError NativePlatform::ConsoleLine(const uint8_t* bytes, size_t n) {
  char out[1024];
  size_t len = 0;
  for (size_t i = 0; i < n; ++i) {
    if (len + kCp437Utf8Max > sizeof out) {
      if (int err = WriteAll(kConsoleFd, out, len)) return DosErrorFromErrno(err, true);
      len = 0;
    }
    len += Cp437ToUtf8(bytes[i], out + len);
  }
  if (len + 2 > sizeof out) {
    if (int err = WriteAll(kConsoleFd, out, len)) return DosErrorFromErrno(err, true);
    len = 0;
  }
  out[len++] = '\r';
  out[len++] = '\n';
  if (int err = WriteAll(kConsoleFd, out, len)) return DosErrorFromErrno(err, true);
  return kNoError;
}

void NativePlatform::ConsoleColour(uint8_t attr) {
  if (!console_is_terminal_) return;
  // The foreground alone: bright colours as 90..97. Background and blink
  // stay the terminal's own.
  int fg = attr & 0x0F;
  int code = ((fg & 0x08) != 0 ? 90 : 30) + kAnsiOfPc[fg & 0x07];
  char seq[16];
  int len = std::snprintf(seq, sizeof seq, "\x1b[0;%dm", code);
  colour_written_ = true;
  // A colour that does not take leaves the lines readable; a console that
  // fails shows in the next line's result.
  (void)WriteAll(kConsoleFd, seq, static_cast<size_t>(len));
}

bool NativePlatform::TakeInterrupt() {
  if (interrupted == 0) return false;
  interrupted = 0;
  return true;
}

void NativePlatform::DiscardTypeAhead() {
  if (isatty(0) == 1) tcflush(0, TCIFLUSH);
}

void NativePlatform::StandardOutput(const char* bytes, size_t n) {
  // The failure line is plain text: where standard output shares the
  // terminal with the console, the console's colour must not carry over.
  ResetConsoleColour();
  // The run ends right after the failure line: there is nowhere left to
  // tell that it could not be written.
  (void)WriteAll(kOutputFd, bytes, n);
}

void SystemState::ResetConsoleColour() {
  // Best effort, as the colour itself: the run is ending.
  if (console_is_terminal_ && colour_written_) (void)WriteAll(kConsoleFd, "\x1b[0m", 4);
  colour_written_ = false;
}

}  // namespace talvero
