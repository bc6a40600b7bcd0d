// The pieces that both screen files share: the colour codes, the column
// header line, the rule line and the closing prompt, and the cleaning of the
// caller-supplied bytes of a row.
//
// In the literals, "\x0B[" followed by two hexadecimal digits is a colour
// code the BBS acts on when it shows the file (^K and a PC text attribute);
// "\x01" makes the BBS wait for Enter and "\x0C" clears the caller's screen.
#ifndef TALVERO_SCREENS_SCREEN_LINES_H_
#define TALVERO_SCREENS_SCREEN_LINES_H_

#include "text/short_string.h"

namespace talvero {

// " ^K[0D" "Press [Enter]" ^A ^L: the last line of every screen, 20 bytes,
// written without a line end.
constexpr char kClosingPrompt[] = " \x0B[0DPress [Enter]\x01\x0C";

// " ^K[09Call        Name ... Baud ", 83 bytes: the words stand over the
// columns of CallRowText as the caller sees them.
ShortString ColumnHeaderLine();

// " ^K[01" and 77 horizontal-line bytes 0xC4, 82 bytes.
ShortString RuleLine();

// text with every byte below 0x20, and 0x7F, turned into "?". Callers and
// remote systems fill the caller text and the times; cleaned, they cannot
// place display codes (pause, clear screen, colours) in the screens that
// the BBS shows to everyone.
ShortString ScreenSafeText(const ShortString& text);

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREEN_LINES_H_
