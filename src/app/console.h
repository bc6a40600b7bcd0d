// Console lines of the run. Each message is one whole line in the current
// colour; a failed console write ends the run, and a user interrupt that has
// arrived takes effect right after the line: "^C", then exit code 255.
// A quiet run leaves out every line but its warnings and errors.
#ifndef TALVERO_APP_CONSOLE_H_
#define TALVERO_APP_CONSOLE_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

// PC text attributes the program uses.
constexpr uint8_t kColourYellow = 14;
constexpr uint8_t kColourLightCyan = 11;
constexpr uint8_t kColourLightGrey = 7;

void ConsoleLine(const ShortString& text);
// A quiet run (talvero --quiet) writes only the console lines that begin
// with the mark 0xFE, its warnings and errors; the failure line goes to
// standard output as ever.
void SetQuietConsole(bool quiet);
// Ends the run as an interrupt does ("^C", exit code 255) when one has
// arrived; otherwise returns.
void EndRunIfInterrupted();
void SetConsoleColour(uint8_t attr);

}  // namespace talvero

#endif  // TALVERO_APP_CONSOLE_H_
