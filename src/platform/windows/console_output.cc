/*
 * Start decides whether a standard handle is a console and whether it takes escape sequences, and
 * the other methods follow that choice. Write sends bytes through a translator, which drives a
 * sink that makes the console calls. Colour changes are remembered in a flag so that Restore
 * undoes only what was changed. Before Start the handle counts as no console, and the colour
 * methods do nothing.
 */
#include "platform/windows/console_output.h"

#include "platform/windows/internal.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace talvero::windows {

namespace {

// Carries out a translated text on one console; the first error is kept.
class ConsoleCalls : public ConsoleSink {
 public:
  explicit ConsoleCalls(HANDLE h) : h_(h) {}

  void Text(const char16_t* text, size_t n) override {
    // Both types are 16 bits wide on Windows, so the cast only renames the UTF-16 units.
    const wchar_t* from = reinterpret_cast<const wchar_t*>(text);
    // A call may take only part of the text: of 10 units with 6 taken, the next round writes the
    // last 4. After an error, later pieces are skipped as well.
    while (n > 0 && !error_) {
      DWORD w = 0;
      if (!WriteConsoleW(h_, from, static_cast<DWORD>(n), &w, nullptr)) {
        error_ = LastError();
      } else if (w == 0) {
        // Success with nothing taken would otherwise repeat forever.
        error_ = kErrGeneralFailure;
      }
      from += w;
      n -= w;
    }
  }
  void Attribute(uint16_t attribute) override { SetConsoleTextAttribute(h_, attribute); }
  void ClearScreen() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(h_, &info)) return;
    // Only the visible window is cleared, not the scrollback, and in the current attribute.
    const SMALL_RECT& w = info.srWindow;
    for (SHORT y = w.Top; y <= w.Bottom; ++y) {
      const COORD at = {w.Left, y};
      // The window's edges are inclusive: 0 to 79 is 80 cells.
      const DWORD width = static_cast<DWORD>(w.Right - w.Left + 1);
      DWORD done;
      FillConsoleOutputCharacterW(h_, L' ', width, at, &done);
      FillConsoleOutputAttribute(h_, info.wAttributes, width, at, &done);
    }
  }
  void CursorHome() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(h_, &info)) return;
    SetConsoleCursorPosition(h_, COORD{info.srWindow.Left, info.srWindow.Top});
  }

  [[nodiscard]] DosError error() const { return error_; }

 private:
  HANDLE h_;
  DosError error_ = kNoError;
};

}  // namespace

void ConsoleOutput::Start(unsigned long which, bool attributes_only) {
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  // GetConsoleMode fails on files and pipes, which is what tells them from a console.
  const bool is_console = h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
  bool virtual_terminal = false;
  if (is_console) {
    handle_ = h;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(h, &info)) own_ = info.wAttributes;
    saved_mode_ = mode;
    if (attributes_only) {
      if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 &&
          SetConsoleMode(h, mode & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        mode_changed_ = true;
      }
    } else if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
      virtual_terminal = true;
    } else if (SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      // A console that does not know the mode may still say yes: it has it
      // only when it says so when asked back.
      DWORD now = 0;
      // Set before the check below, so that Restore writes the old mode back even when the flag
      // did not hold.
      mode_changed_ = true;
      virtual_terminal = GetConsoleMode(h, &now) && (now & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
  }
  way_ = ChooseConsoleWay(is_console, virtual_terminal);
  utf8_ = ConsoleTranslator(ConsoleCharset::kUtf8, way_ == ConsoleWay::kAttributes, own_);
}

DosError ConsoleOutput::Write(const uint8_t* bytes, size_t n, ConsoleCharset charset) {
  ConsoleCalls calls(handle_);
  if (charset == ConsoleCharset::kUtf8) {
    utf8_.Put(bytes, n, &calls);
    if (utf8_.attribute() != own_) colour_set_ = true;
  } else {
    // A fresh translator for each call: unlike utf8_, nothing carries over to the next write.
    ConsoleTranslator cp437(charset, way_ == ConsoleWay::kAttributes, own_);
    cp437.Put(bytes, n, &calls);
  }
  return calls.error();
}

void ConsoleOutput::SetForeground(uint8_t attribute) {
  if (!IsConsole()) return;
  colour_set_ = true;
  if (way_ == ConsoleWay::kVirtualTerminal) {
    char sequence[8];
    const size_t n = ForegroundSequence(attribute, sequence);
    (void)Write(reinterpret_cast<const uint8_t*>(sequence), n, ConsoleCharset::kUtf8);
    return;
  }
  // The foreground alone; the background stays the console's own.
  SetConsoleTextAttribute(handle_, static_cast<WORD>((own_ & 0xF0) | (attribute & 0x0F)));
}

void ConsoleOutput::ResetColour() {
  if (!IsConsole() || !colour_set_) return;
  colour_set_ = false;
  if (way_ == ConsoleWay::kVirtualTerminal) {
    static const uint8_t kReset[] = {0x1B, '[', '0', 'm'};
    (void)Write(kReset, sizeof kReset, ConsoleCharset::kUtf8);
    return;
  }
  SetConsoleTextAttribute(handle_, own_);
  // Starts the translation afresh, so that its attribute agrees with the console's again.
  utf8_ = ConsoleTranslator(ConsoleCharset::kUtf8, true, own_);
}

void ConsoleOutput::Restore() {
  // The colour goes first: its escape sequence needs the mode that the next line may switch off.
  ResetColour();
  if (mode_changed_) SetConsoleMode(handle_, saved_mode_);
  mode_changed_ = false;
}

}  // namespace talvero::windows
