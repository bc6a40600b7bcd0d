// Between the program's fixed-capacity texts and the tests' strings, byte
// for byte (NUL included).
#ifndef TALVERO_TESTING_SHORT_TEXT_H_
#define TALVERO_TESTING_SHORT_TEXT_H_

#include <string>

#include "text/short_string.h"

namespace talvero {

// A file name or other text as the program holds it.
inline ShortString Name(const std::string& s) { return ShortString::FromBytes(s.data(), s.size()); }

inline std::string Text(const ShortString& s) { return std::string(s.view()); }

}  // namespace talvero

#endif  // TALVERO_TESTING_SHORT_TEXT_H_
