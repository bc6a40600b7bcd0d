// Windows' own wording of an error code (GetLastError, _doserrno), as the
// console and Explorer say it: FormatMessage's text in the user's language,
// without the line end that Windows puts after it; in UTF-8 for the
// companion programs' messages, in code page 437 for the program's console
// lines.
#ifndef TALVERO_PLATFORM_WINDOWS_SYSTEM_MESSAGE_H_
#define TALVERO_PLATFORM_WINDOWS_SYSTEM_MESSAGE_H_

#include <cstddef>

namespace talvero::windows {

// Writes the message of `code` into out (NUL-terminated, cut to fit) and
// gives its length; a code Windows has no text for reads "error N".
// REQUIRES: capacity > 0.
size_t SystemMessage(unsigned long code, char* out, size_t capacity);

// The message of `code` in code page 437 bytes (not terminated, cut to
// fit; a character that code page lacks as its nearest or "?"): its
// length, 0 when Windows has no text for the code.
size_t SystemMessage437(unsigned long code, char* out, size_t capacity);

}  // namespace talvero::windows

#endif  // TALVERO_PLATFORM_WINDOWS_SYSTEM_MESSAGE_H_
