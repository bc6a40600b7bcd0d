// The program's error numbers. Each system turns its own errors into them
// in one place: linux/dos_error.h and windows/dos_error.h.
//
// The numbers are the DOS ones the screens' users know from the exit code:
// 2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 100 a record cut short by the end of the file, 101 disk full,
// 150 write-protected, 152 drive not ready, 162 general failure.
#ifndef TALVERO_PLATFORM_DOS_ERROR_H_
#define TALVERO_PLATFORM_DOS_ERROR_H_

#include <cstdint>

namespace talvero {

// The outcome of an operation that can fail: no error, or one of the
// numbers above. It is tested as a bool (true when there is an error) and
// cannot be dropped: a call whose result nobody looks at does not compile
// warning-free. Where a result is ignored by design, the call site says so
// with an explicit (void).
class [[nodiscard]] DosError {
 public:
  // No error.
  constexpr DosError() = default;
  explicit constexpr DosError(uint8_t number) : number_(number) {}

  // The number, which is also the run's exit code; 0 for no error.
  constexpr int number() const { return number_; }
  explicit constexpr operator bool() const { return number_ != 0; }
  friend constexpr bool operator==(DosError, DosError) = default;

 private:
  uint8_t number_ = 0;
};

inline constexpr DosError kNoError{};
inline constexpr DosError kErrFileNotFound{2};
inline constexpr DosError kErrPathNotFound{3};
inline constexpr DosError kErrTooManyOpenFiles{4};
inline constexpr DosError kErrAccessDenied{5};
inline constexpr DosError kErrReadPastEnd{100};
inline constexpr DosError kErrDiskFull{101};
inline constexpr DosError kErrWriteProtected{150};
inline constexpr DosError kErrDriveNotReady{152};
inline constexpr DosError kErrGeneralFailure{162};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_DOS_ERROR_H_
