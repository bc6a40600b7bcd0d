// The twelve text tools: pure functions on ShortStrings.
//
// Widths, counts, positions and word numbers are unsigned 8-bit values; a
// caller that computes one by arithmetic hands over the low 8 bits (a width
// of 52 - 60 arrives as 248). The space 0x20 is the only word separator. No
// tool fails: arguments outside the text give the empty text or 0.
#ifndef TALVERO_TEXT_TEXT_TOOLS_H_
#define TALVERO_TEXT_TEXT_TOOLS_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

// text made exactly width bytes long: cut, or filled with spaces on the right.
ShortString PadRight(const ShortString& text, uint8_t width);
// text with spaces put in front up to width bytes; never cut.
ShortString PadLeft(const ShortString& text, uint8_t width);
// The last count bytes when text is longer than count; otherwise empty.
ShortString RightPart(uint8_t count, const ShortString& text);
// The first count bytes; the whole text when it is not longer than count.
ShortString LeftPart(uint8_t count, const ShortString& text);
// a..z upper-cased; every other byte unchanged.
ShortString UpperText(const ShortString& text);
// Position where the n-th word, counted from position from, begins; 0 when
// there is none. The scan starts in the gap state, so a non-space byte at
// from begins word 1. from 0 acts as from 1.
uint8_t WordStart(uint8_t from, uint8_t n, const ShortString& text);
// Number of words in text.
uint8_t WordCount(const ShortString& text);
// The part of text from the first byte of word first through word
// first + count - 1; runs to the end of text (trailing spaces included) when
// no word follows the wanted ones.
ShortString ExtractWords(uint8_t first, uint8_t count, const ShortString& text);
// value in decimal, "-" in front when negative.
ShortString NumToText(int32_t value);
// NumToText with a "0" in front of values below 10: a day or a clock part
// in two digits, "07".
ShortString TwoDigits(int32_t value);
// The low 16 bits of the number text spells (decimal, or "$" hexadecimal,
// leading spaces and one sign allowed); 0 when it is not a number.
uint16_t TextToNum(const ShortString& text);
// The same for the n bytes at text.
uint16_t TextToNum(const uint8_t* text, int n);
// count copies of ch.
ShortString RepeatChar(uint8_t count, uint8_t ch);
// mode "L", "R", "B" (both) or "A" (anywhere), either case: text without ch
// at that place. Any other mode gives text unchanged.
ShortString TrimChar(uint8_t mode, uint8_t ch, const ShortString& text);

}  // namespace talvero

#endif  // TALVERO_TEXT_TEXT_TOOLS_H_
