// What reaches a console window on Windows, as plain procedures that build
// and are tested on every system. A console is written in UTF-16
// (WriteConsoleW), so the characters show whatever the console's code page:
// the program's console lines are code page 437, the companion programs'
// texts UTF-8. Colours go as escape sequences where the console takes them
// (virtual-terminal output switched on), and as text attributes where it
// does not: then the escape sequences in a text are read here and become
// attributes, clearing the screen and putting the cursor home. Output that
// is not a console (a file, a pipe) is written as bytes by the caller.
#ifndef TALVERO_PLATFORM_WINDOWS_CONSOLE_TEXT_H_
#define TALVERO_PLATFORM_WINDOWS_CONSOLE_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace talvero::windows {

enum class ConsoleCharset : uint8_t { kCp437, kUtf8 };

// How one standard handle is written.
enum class ConsoleWay : uint8_t {
  kBytes,            // not a console: the bytes as they are
  kVirtualTerminal,  // a console that takes escape sequences
  kAttributes,       // a console without them: colours by text attribute
};

// The way for a handle: whether it is a console at all, and whether the
// console took virtual-terminal output when it was asked to.
[[nodiscard]] ConsoleWay ChooseConsoleWay(bool is_console, bool virtual_terminal_on);

// The console attribute (the PC's text attribute: blue 1, green 2, red 4,
// bright 8; the background the same four bits higher) after the select
// graphic rendition parameters of one "ESC [ ... m" sequence. `own` is the
// console's attribute as the program found it, which parameter 0 (and an
// empty list) gives back. Blinking is not shown.
[[nodiscard]] uint16_t AttributeAfterSgr(uint16_t attribute, uint16_t own, const int* params,
                                         int count);

// The escape sequence that gives later text the foreground of a PC text
// attribute, keeping the console's own background (as the attribute way
// does); into out, its length. REQUIRES: capacity of out >= 8.
[[nodiscard]] size_t ForegroundSequence(uint8_t attribute, char* out);

// What a translated text asks of the console, in order.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void Text(const char16_t* text, size_t n) = 0;
  virtual void Attribute(uint16_t attribute) = 0;
  virtual void ClearScreen() = 0;
  virtual void CursorHome() = 0;
};

// Turns bytes into what a console is given. Texts may come in pieces: a
// character or an escape sequence cut between two Put calls is held over.
// Code page 437 bytes are shown each as its character, control bytes
// included (the program's own lines hold no escape sequences); UTF-8 is
// decoded, a byte that is no part of a character shown as U+FFFD.
class ConsoleTranslator {
 public:
  // `attributes`: the attribute way, where escape sequences are read here;
  // otherwise they go to the console with the text. `own`: the console's
  // attribute as found.
  ConsoleTranslator(ConsoleCharset charset, bool attributes, uint16_t own);

  void Put(const uint8_t* bytes, size_t n, ConsoleSink* sink);

  // The attribute the text has set so far.
  [[nodiscard]] uint16_t attribute() const { return attribute_; }

 private:
  void Emit(uint32_t code_point, ConsoleSink* sink);
  void Flush(ConsoleSink* sink);
  void Escape(uint8_t b, ConsoleSink* sink);
  void Sequence(uint8_t final_byte, ConsoleSink* sink);

  ConsoleCharset charset_;
  bool attributes_;
  uint16_t own_;
  uint16_t attribute_;

  // A UTF-8 character begun: its code point so far and the bytes to come.
  uint32_t pending_ = 0;
  int pending_left_ = 0;

  // An escape sequence begun (attribute way): 0 none, 1 after ESC, 2 after
  // ESC [ with the parameter bytes so far.
  int escape_ = 0;
  char params_[32] = {};
  size_t params_len_ = 0;

  char16_t out_[256] = {};
  size_t out_len_ = 0;
};

}  // namespace talvero::windows

#endif  // TALVERO_PLATFORM_WINDOWS_CONSOLE_TEXT_H_
