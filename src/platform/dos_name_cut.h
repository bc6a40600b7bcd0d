// The cut every DOS-style name gets before a file system sees it, on every
// platform: at most its first 79 bytes, ended at a NUL byte, and the spaces
// that end a component dropped, as DOS drops the padding of a name.
#ifndef TALVERO_PLATFORM_DOS_NAME_CUT_H_
#define TALVERO_PLATFORM_DOS_NAME_CUT_H_

#include <cstddef>

#include "text/short_string.h"

namespace talvero {

constexpr size_t kDosNameMax = 79;

// The name cut as above; a component of spaces alone goes with its
// separator, so that a blank directory never turns a relative name into one
// from the root. Each separator ("\" or "/") is written as `separator`, or
// as it stands when `separator` is 0. out has room for kDosNameMax + 1
// bytes and is NUL-terminated; gives the length.
size_t CutDosName(const ShortString& name, char separator, char* out);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_DOS_NAME_CUT_H_
