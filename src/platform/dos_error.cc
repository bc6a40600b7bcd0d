/*
 * Folds the many errno values into the few DOS numbers, and gives each of those numbers a short
 * lower-case text. Both switches have a default, so an unlisted value still yields an error or a
 * text.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace talvero {

DosError DosErrorFromErrno(int err, bool last_component_missing) {
  switch (err) {
    case ENOENT:
      // ENOENT is the same whether the file or a directory on the way to it is missing, so the
      // caller has to find out which and pass it in.
      return last_component_missing ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    // A name already taken counts as access denied, since the DOS numbers used here have none of
    // their own for it.
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
      return kErrAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // not among the Windows C library's numbers
    case EDQUOT:
#endif
      return kErrDiskFull;
    case EROFS:
      return kErrWriteProtected;
    case ENXIO:
    case ENODEV:
      return kErrDriveNotReady;
    default:
      // EIO and everything else, errno 0 included: a failure must never
      // come back as success.
      return kErrGeneralFailure;
  }
}

}  // namespace talvero

namespace talvero {

// The result is a string literal, never null, and needs no freeing. Number 0 has no case and gives
// "error" too.
const char* DosErrorText(DosError error) {
  switch (error.number()) {
    case kErrFileNotFound.number():
      return "file not found";
    case kErrPathNotFound.number():
      return "path not found";
    case kErrTooManyOpenFiles.number():
      return "too many open files";
    case kErrAccessDenied.number():
      return "access denied";
    case kErrReadPastEnd.number():
      return "file ends inside a record";
    case kErrDiskFull.number():
      return "disk full";
    case kErrWriteProtected.number():
      return "write-protected";
    case kErrDriveNotReady.number():
      return "drive not ready";
    case kErrGeneralFailure.number():
      return "general failure";
    default:
      return "error";
  }
}

}  // namespace talvero
