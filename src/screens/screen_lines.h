// The pieces that both screen files share: the colour codes, the column
// header line, the rule line and the closing prompt, and the cleaning of the
// caller-supplied bytes of a row.
#ifndef TALVERO_SCREENS_SCREEN_LINES_H_
#define TALVERO_SCREENS_SCREEN_LINES_H_

#include "text/short_string.h"

// The display codes the BBS acts on when it shows a screen file (the format
// is told in screen_decoder.h). They are literals, so that they join the
// literals beside them: " " SCREEN_LIGHT_CYAN "Calls todays at ".
#define SCREEN_BLUE "\x0B[01"
#define SCREEN_LIGHT_BLUE "\x0B[09"
#define SCREEN_LIGHT_CYAN "\x0B[0B"
#define SCREEN_LIGHT_MAGENTA "\x0B[0D"
// ^A: the BBS waits for Enter.
#define SCREEN_WAIT_FOR_ENTER "\x01"
// ^L: the caller's screen is cleared.
#define SCREEN_CLEAR "\x0C"

namespace talvero {

// " ^K[0D" "Press [Enter]" ^A ^L: the last line of every screen, 20 bytes,
// written without a line end.
constexpr char kClosingPrompt[] =
    " " SCREEN_LIGHT_MAGENTA "Press [Enter]" SCREEN_WAIT_FOR_ENTER SCREEN_CLEAR;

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
