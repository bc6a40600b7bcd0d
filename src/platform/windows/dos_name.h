// DOS-style names on Windows. The file system already takes "\" (and "/")
// as the separator and ignores letter case, so a name needs little: it is
// cut to its first 79 bytes, ends at a NUL byte, and the spaces that end a
// component are dropped, as DOS drops the padding of a name. Windows itself
// drops them only at the end of the whole name.
//
// Bytes that Windows refuses in a name ("*", "?", "<", ">", "|", the double
// quote and the bytes below 0x20) make a name of no file: such a name is
// reported missing, as it is where those bytes are ordinary ones.
#ifndef TALVERO_PLATFORM_WINDOWS_DOS_NAME_H_
#define TALVERO_PLATFORM_WINDOWS_DOS_NAME_H_

#include <cstddef>

#include "platform/dos_name_cut.h"
#include "text/short_string.h"

namespace talvero {

constexpr size_t kWindowsNameMax = kDosNameMax;

// Where the first byte that Windows refuses sits in a translated name.
enum class RefusedByte {
  kNone,
  kInLastComponent,
  kInDirectory,
};

// The name as handed to Windows: cut, ended at a NUL, the spaces that end
// each component dropped (a component of spaces alone goes with its
// separator). out has room for kWindowsNameMax + 1 bytes and is
// NUL-terminated; gives the length.
[[nodiscard]] size_t TranslateWindowsName(const ShortString& name, char* out);

// Tells whether, and where, the translated name holds a refused byte.
RefusedByte FindRefusedByte(const char* path, size_t n);

// The length of the directory part of a path: up to and including its last
// "\", "/" or the ":" of a drive; 0 when it has none.
[[nodiscard]] size_t DirectoryPartLength(const char* path, size_t n);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_WINDOWS_DOS_NAME_H_
