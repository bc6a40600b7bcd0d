// The screen files the BBS shows its callers: TODAYS.ASC (every call of the
// day, written as TODAYS.BAK and then put in place by RollOverDay) and
// WELCOME1.ASC (the last twelve calls).
//
// Screen files are code page 437 bytes; every line but the closing prompt
// ends in CR LF; each line is built as one ShortString, so at most 255 bytes.
#ifndef TALVERO_SCREENS_SCREENS_H_
#define TALVERO_SCREENS_SCREENS_H_

#include "text/short_string.h"

namespace talvero {

// The display line of CallTable entry i.
ShortString CallRowText(int i);

void WriteTodaysScreen();
void RollOverDay();
void WriteWelcomeScreen();

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREENS_H_
