/*
 * Sorts a Windows error code in two steps: a run of device errors is shifted by arithmetic, then a
 * switch gathers the other listed codes into a few groups and its default takes the rest. It keeps
 * no state and asks nothing of the system, so the result depends on the code alone.
 */
#include "platform/windows/dos_error.h"

#include "platform/dos_error.h"

namespace talvero {

namespace {

// The Windows codes by their value, so that the table also builds, and is
// tested, where windows.h is not at hand.
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kTooManyOpenFiles = 4;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kInvalidDrive = 15;
// Only the ends of the run 19 to 31 need names, since the codes between them are computed and not
// listed.
constexpr unsigned long kWriteProtect = 19;
constexpr unsigned long kGenFailure = 31;
constexpr unsigned long kSharingViolation = 32;
constexpr unsigned long kLockViolation = 33;
constexpr unsigned long kHandleDiskFull = 39;
constexpr unsigned long kFileExists = 80;
constexpr unsigned long kCannotMake = 82;
constexpr unsigned long kDiskFull = 112;
constexpr unsigned long kInvalidName = 123;
constexpr unsigned long kBadPathname = 161;
constexpr unsigned long kAlreadyExists = 183;
constexpr unsigned long kFilenameExcedRange = 206;
constexpr unsigned long kDirectory = 267;
constexpr unsigned long kDeletePending = 303;
constexpr unsigned long kCantAccessFile = 1920;
constexpr unsigned long kCantResolveFilename = 1921;
constexpr unsigned long kDiskQuotaExceeded = 1295;
constexpr unsigned long kNotEnoughQuota = 1816;

}  // namespace

DosError DosErrorFromWindows(unsigned long code) {
  if (code >= kWriteProtect && code <= kGenFailure) {
    // Code 21 gives 150 + (21 - 19) = 152. The largest, 31, gives 162, so the cast to a byte loses
    // nothing.
    return DosError(static_cast<uint8_t>(kErrWriteProtected.number() + (code - kWriteProtect)));
  }
  switch (code) {
    case kFileNotFound:
      // Code 2 alone gives this error. FindNamesIn takes it for an absent name and goes on, while
      // another error ends its search.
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
