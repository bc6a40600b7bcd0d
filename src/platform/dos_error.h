// The program's error numbers, and the one place where errno becomes one.
//
// The numbers are the DOS ones the screens' users know from the exit code:
// 2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 100 a record cut short by the end of the file, 101 disk full,
// 150 write-protected, 152 drive not ready, 162 general failure.
#ifndef TALVERO_PLATFORM_DOS_ERROR_H_
#define TALVERO_PLATFORM_DOS_ERROR_H_

namespace talvero {

enum DosError : int {
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrReadPastEnd = 100,
  kErrDiskFull = 101,
  kErrWriteProtected = 150,
  kErrDriveNotReady = 152,
  kErrGeneralFailure = 162,
};

// Maps an errno value to the error number. ENOENT is 2 when the last
// component of the name is the one missing, 3 when a directory on the way is.
int DosErrorFromErrno(int err, bool last_component_missing);

// The error number in words, as "disk full"; "error NNN" for a number
// without words of its own.
const char* DosErrorText(int error);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_DOS_ERROR_H_
