// One standard handle of a Windows program as its console rule writes it,
// shared by talvero.exe and the companion programs: on a console, text as
// wide characters (console_text.h) and colours by escape sequences where
// virtual-terminal output could be switched on, by text attribute where it
// could not; the console's mode and attribute come back with Restore.
// Where the handle is no console, the caller writes its bytes itself.
#ifndef TALVERO_PLATFORM_WINDOWS_CONSOLE_OUTPUT_H_
#define TALVERO_PLATFORM_WINDOWS_CONSOLE_OUTPUT_H_

#include <cstddef>
#include <cstdint>

#include "platform/dos_error.h"
#include "platform/windows/console_text.h"

namespace talvero::windows {

class ConsoleOutput {
 public:
  // Looks at the standard handle `which` (STD_OUTPUT_HANDLE or
  // STD_ERROR_HANDLE); on a console, asks for virtual-terminal output
  // unless `attributes_only` (for tests: wine takes the mode and ignores
  // it).
  void Start(unsigned long which, bool attributes_only = false);

  [[nodiscard]] ConsoleWay way() const { return way_; }
  [[nodiscard]] bool IsConsole() const { return way_ != ConsoleWay::kBytes; }
  [[nodiscard]] uint16_t own_attribute() const { return own_; }

  // Writes text of the charset. REQUIRES: IsConsole().
  DosError Write(const uint8_t* bytes, size_t n, ConsoleCharset charset);

  // Gives the following text the foreground of a PC text attribute.
  void SetForeground(uint8_t attribute);

  // Puts the console's own colour back, when a colour was set.
  void ResetColour();

  // Puts the console's colour and mode back as Start found them.
  void Restore();

 private:
  void* handle_ = nullptr;
  ConsoleWay way_ = ConsoleWay::kBytes;
  unsigned long saved_mode_ = 0;
  bool mode_changed_ = false;
  bool colour_set_ = false;
  uint16_t own_ = 7;
  // The UTF-8 translation carries a character or a sequence cut between
  // two writes over to the next.
  ConsoleTranslator utf8_{ConsoleCharset::kUtf8, false, 7};
};

}  // namespace talvero::windows

#endif  // TALVERO_PLATFORM_WINDOWS_CONSOLE_OUTPUT_H_
