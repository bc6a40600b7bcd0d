#include "platform/linux/dos_error.h"

#include <cerrno>

namespace talvero {

DosError DosErrorFromErrno(int err, bool last_component_missing) {
  switch (err) {
    case ENOENT:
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
