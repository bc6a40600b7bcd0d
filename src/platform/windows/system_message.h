// Windows' own wording of an error code (GetLastError, _doserrno), as the
// console and Explorer say it: FormatMessage's text in the user's language,
// in UTF-8 for the companion programs' messages, without the line end that
// Windows puts after it.
#ifndef TALVERO_PLATFORM_WINDOWS_SYSTEM_MESSAGE_H_
#define TALVERO_PLATFORM_WINDOWS_SYSTEM_MESSAGE_H_

#include <cstddef>

namespace talvero::windows {

// Writes the message of `code` into out (NUL-terminated, cut to fit) and
// gives its length; a code Windows has no text for reads "error N".
// REQUIRES: capacity > 0.
size_t SystemMessage(unsigned long code, char* out, size_t capacity);

}  // namespace talvero::windows

#endif  // TALVERO_PLATFORM_WINDOWS_SYSTEM_MESSAGE_H_
