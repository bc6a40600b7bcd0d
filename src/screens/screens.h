// The screen files the BBS shows its callers: TODAYS.ASC (every call of the
// day, written as TODAYS.BAK and then put in place by RollOverDay) and
// WELCOME1.ASC (the last twelve calls).
//
// Screen files are code page 437 bytes; every line but the closing prompt
// ends in CR LF; each line is built as one ShortString, so at most 255 bytes.
#ifndef TALVERO_SCREENS_SCREENS_H_
#define TALVERO_SCREENS_SCREENS_H_

#include <cstddef>

#include "calls/call_table.h"
#include "text/short_string.h"

namespace talvero {

// The most bytes a screen of this program holds: a line for each entry of
// the table and ten more, each at most 255 bytes and CR LF.
constexpr size_t kScreenMax =
    static_cast<size_t>(kCallTableSize + 10) * static_cast<size_t>(ShortString::kMax + 2);

// The display line of CallTable entry i.
ShortString CallRowText(int i);
// The display line of row r of RowTable (call_rows.h): its first call's,
// with the row's end and caller text.
ShortString FoldedRowText(int r);
// What the Baud column shows of a call, before it is right-aligned: the
// label of its line, else "IP" for a session over the internet, else the
// speed.
ShortString BaudText(const CallEntry& e);

// Writes the new TODAYS.ASC as TODAYS.BAK; its last step is RollOverDay.
void WriteTodaysScreen();
// On a new day saves the old TODAYS.ASC as YSTERDAY.ASC, then puts the new
// screen in its place.
void RollOverDay();
// Writes WELCOME1.ASC as WELCOME1.NEW and puts it in place.
void WriteWelcomeScreen();

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREENS_H_
