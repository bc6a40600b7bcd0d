// The one place where a Windows error code becomes one of the program's
// error numbers (dos_error.h). Windows kept the first DOS codes, so 2, 3, 4
// and 5 are themselves; its device errors 19 to 31 are the DOS critical
// errors 0 to 12, which the program numbers from 150 (150 write-protected,
// 152 drive not ready, 162 general failure). A full disk is error 101.
#ifndef TALVERO_PLATFORM_WINDOWS_DOS_ERROR_H_
#define TALVERO_PLATFORM_WINDOWS_DOS_ERROR_H_

#include "platform/dos_error.h"

namespace talvero {

// Maps the code of GetLastError. Never gives no error: a failure must not come
// back as success.
DosError DosErrorFromWindows(unsigned long code);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_WINDOWS_DOS_ERROR_H_
