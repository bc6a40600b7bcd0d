// Text of the BBS's files made fit for a Linux terminal or a listing: code
// page 437 bytes as UTF-8, and every control byte in a visible notation, so
// that no byte of a caller's or a damaged file ever reaches the terminal raw.
#ifndef TALVERO_TOOLS_COMMON_VISIBLE_TEXT_H_
#define TALVERO_TOOLS_COMMON_VISIBLE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvero::tools {

// A control byte: below 0x20, or 0x7F.
inline bool IsControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

// Appends the UTF-8 form of one code page 437 byte that is not a control byte.
void AppendCp437(std::string* out, uint8_t b);

// The caret notation of a control byte: ^@ for 0x00, ^A for 0x01 ... ^_ for
// 0x1F, ^? for 0x7F.
std::string CaretName(uint8_t b);

// A record field for a listing: between double quotes, code page 437 as
// UTF-8; a control byte as \xNN, and " and \ with a backslash in front.
std::string QuoteField(const uint8_t* bytes, size_t n);

// The code page 437 byte for a Unicode code point, or -1 when the code page
// has none. Control code points (below 0x20, 0x7F) map to themselves.
int Cp437ByteFor(uint32_t code_point);

// Converts UTF-8 text into code page 437 bytes. False, with *bad the
// offending code point (or 0xFFFFFFFF for malformed UTF-8), when a character
// has no code page 437 byte.
bool Utf8ToCp437(const std::string& utf8, std::string* out, uint32_t* bad);

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_COMMON_VISIBLE_TEXT_H_
