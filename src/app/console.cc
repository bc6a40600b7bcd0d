#include "app/console.h"

#include "platform/fatal.h"
#include "platform/platform.h"

namespace talvero {

namespace {
constexpr uint16_t kUnitId = 0x0101;
// Set by --quiet before the run starts.
bool QuietConsole = false;
}  // namespace

void SetQuietConsole(bool quiet) { QuietConsole = quiet; }

void ConsoleLine(const ShortString& text) {
  constexpr uint8_t kMark = 0xFE;
  if (!QuietConsole || (!text.empty() && text.at(1) == kMark)) {
    Check(Sys().ConsoleLine(text.data(), text.length()), TALVERO_HERE);
  }
  // The user interrupt takes effect after the line that was being written.
  EndRunIfInterrupted();
}

void EndRunIfInterrupted() {
  if (Sys().TakeInterrupt()) {
    Sys().DiscardTypeAhead();
    const ShortString caret = "^C";
    // The run ends here either way: a console that cannot show the line
    // changes nothing.
    (void)Sys().ConsoleLine(caret.data(), caret.length());
    Sys().Exit(255);
  }
}

void SetConsoleColour(uint8_t attr) { Sys().ConsoleColour(attr); }

}  // namespace talvero
