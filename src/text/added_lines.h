// The console lines this program adds beside the designed ones. Each begins
// with the byte 0xFE (a filled square in code page 437) and a word that
// tells how the run goes on: "\xFE ERROR " before the run ends or where a
// part of it is lost, "\xFE WARNING " where it goes on as it should.
#ifndef TALVERO_TEXT_ADDED_LINES_H_
#define TALVERO_TEXT_ADDED_LINES_H_

#include "text/short_string.h"

namespace talvero {

// "\xFE ERROR " and the text.
ShortString ErrorLine(const ShortString& text);
// "\xFE WARNING " and the text.
ShortString WarningLine(const ShortString& text);

}  // namespace talvero

#endif  // TALVERO_TEXT_ADDED_LINES_H_
