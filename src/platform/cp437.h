// Code page 437, the character set of the PC console, as UTF-8 for a Linux
// terminal. Bytes below 0x80 stand for themselves (control bytes included);
// 0x80 to 0xFF are the accented letters, line-drawing and other signs of
// the PC (0xFE is "■", U+25A0; 0xFF the no-break space).
#ifndef TALVERO_PLATFORM_CP437_H_
#define TALVERO_PLATFORM_CP437_H_

#include <cstddef>
#include <cstdint>

namespace talvero {

// Longest UTF-8 encoding of one code page 437 byte.
constexpr size_t kCp437Utf8Max = 3;

// The Unicode code point of a code page 437 byte.
[[nodiscard]] uint16_t Cp437CodePoint(uint8_t b);

// The code page 437 byte of a Unicode code point; false when the code page
// has none.
[[nodiscard]] bool Cp437OfCodePoint(uint32_t cp, uint8_t* b);

// Writes the UTF-8 encoding of the byte into out and gives its length (1 to 3).
[[nodiscard]] size_t Cp437ToUtf8(uint8_t b, char out[4]);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_CP437_H_
