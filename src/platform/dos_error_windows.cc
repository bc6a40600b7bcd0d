/*
 * Maps Windows error codes to the program's DOS numbers in two steps: one run of codes is shifted
 * by a fixed distance, and the rest are grouped by a switch. Nothing maps to kNoError, so call it
 * only once an operation has failed.
 */
#include "platform/dos_error_windows.h"

#include "platform/dos_error.h"

namespace talvero {

namespace {

// The Windows codes by their value, so that the table also builds, and is
// tested, where windows.h is not at hand.
enum : unsigned long {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kWriteProtect = 19,
  kGenFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kHandleDiskFull = 39,
  kFileExists = 80,
  kCannotMake = 82,
  kDiskFull = 112,
  kInvalidName = 123,
  kBadPathname = 161,
  kAlreadyExists = 183,
  kFilenameExcedRange = 206,
  kDirectory = 267,
  kDeletePending = 303,
  kCantAccessFile = 1920,
  kCantResolveFilename = 1921,
  kDiskQuotaExceeded = 1295,
  kNotEnoughQuota = 1816,
};

}  // namespace

DosError DosErrorFromWindows(unsigned long code) {
  // Codes 19 to 31 keep their order as 150 to 162: 21 becomes 150 + 2 = 152, drive not ready.
  // Numbers in between without a constant, such as 154 from code 23, pass through as they are. The
  // lower bound keeps the unsigned subtraction from wrapping.
  if (code >= kWriteProtect && code <= kGenFailure) {
    return DosError(static_cast<uint8_t>(kErrWriteProtected.number() + (code - kWriteProtect)));
  }
  switch (code) {
    case kFileNotFound:
      return kErrFileNotFound;
    case kPathNotFound:
    case kInvalidDrive:
    case kInvalidName:
    case kBadPathname:
    case kFilenameExcedRange:
    case kDirectory:
    case kCantResolveFilename:
      return kErrPathNotFound;
    case kTooManyOpenFiles:
      return kErrTooManyOpenFiles;
    case kAccessDenied:
    case kSharingViolation:
    case kLockViolation:
    case kFileExists:
    case kCannotMake:
    case kAlreadyExists:
    case kDeletePending:
    case kCantAccessFile:
      return kErrAccessDenied;
    case kHandleDiskFull:
    case kDiskFull:
    case kDiskQuotaExceeded:
    case kNotEnoughQuota:
      return kErrDiskFull;
    default:
      // Everything else, 0 included.
      return kErrGeneralFailure;
  }
}

}  // namespace talvero
