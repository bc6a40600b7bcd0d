// The end of a run on a failed operation.
//
// A failure writes "Error NNN at SSSS:OOOO." and CR LF to standard output
// and exits with NNN. SSSS is the number of the source unit that detected
// the failure and OOOO its line, both in upper-case hexadecimal.
//
// Each source file that reports failures declares its unit number once:
//   namespace { constexpr uint16_t kUnitId = 0x0201; }
// and passes TALVERO_HERE where a failure may be detected. Unit numbers:
// 01 app, 02 config, 03 text, 04 calls, 05 sources, 06 screens,
// 07 fileutil, 08 platform (high byte; low byte numbers the file).
#ifndef TALVERO_PLATFORM_FATAL_H_
#define TALVERO_PLATFORM_FATAL_H_

#include <cstdint>

namespace talvero {

struct Location {
  uint16_t unit;
  uint16_t line;
};

#define TALVERO_HERE (::talvero::Location{kUnitId, static_cast<uint16_t>(__LINE__)})

// Writes the failure line and ends the run with exit code `error`.
[[noreturn]] void Fail(int error, Location where);

// Fails when error is not 0.
inline void Check(int error, Location where) {
  if (error != 0) Fail(error, where);
}

}  // namespace talvero

#endif  // TALVERO_PLATFORM_FATAL_H_
