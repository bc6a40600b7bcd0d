// The one place where an errno value becomes one of the program's error
// numbers (platform/dos_error.h).
#ifndef TALVERO_PLATFORM_LINUX_DOS_ERROR_H_
#define TALVERO_PLATFORM_LINUX_DOS_ERROR_H_

#include "platform/dos_error.h"

namespace talvero {

// Maps an errno value to the error number. ENOENT is 2 when the last
// component of the name is the one missing, 3 when a directory on the way is.
// Never gives no error: errno 0 is a general failure.
DosError DosErrorFromErrno(int err, bool last_component_missing);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_LINUX_DOS_ERROR_H_
