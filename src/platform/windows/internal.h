// What the Windows platform's files share: the table of open files, the
// translation of a name and its errors, and the event that ends a wait.
// Only the Windows platform's own sources include it.
#ifndef TALVERO_PLATFORM_WINDOWS_INTERNAL_H_
#define TALVERO_PLATFORM_WINDOWS_INTERNAL_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs: the allocated ranges of a sparse file.
#include <winioctl.h>

#include <cstddef>

#include "platform/platform.h"
#include "platform/windows/dos_name.h"

namespace talvero::windows {

// Every open shares reading, writing and deleting with other programs.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Open files are numbered from 0 in a table of fixed size, as DOS numbers
// its handles: a run that needs more gets error 4.
constexpr int kMaxOpenFiles = 64;

// Enters an open file in the table: 0 and its number, or kErrTooManyOpenFiles
// (the file is closed then).
DosError AddFile(HANDLE h, FileHandle* out);
// The file of a number, or INVALID_HANDLE_VALUE.
HANDLE FileOf(FileHandle f);
// Takes the file out of the table and gives it back for closing.
HANDLE RemoveFile(FileHandle f);

struct Name {
  char Path[kWindowsNameMax + 1];  // NUL-terminated
  size_t Length;
};

// Translates a DOS-style name. Gives kErrFileNotFound for a name that is
// empty once translated, and the error of a missing entry for a name that
// holds a byte Windows refuses (see dos_name.h).
DosError PrepareName(const ShortString& name, Name* out);

// The error number of a failed call on a prepared name. These, and
// SystemError, keep the Windows code as the last failure's, for
// NativePlatform::SystemReason.
DosError NameError(DWORD code, const Name& name);
DosError LastNameError(const Name& name);
DosError LastError();
DosError SystemError(DWORD code);
// A failure the platform finds itself (no Windows call failed): gives
// `error` and forgets the code of an earlier one, so that no words of the
// system are told for it.
DosError OwnError(DosError error);
// The Windows code of the last failure and the error it was given as;
// false when the last failure was the platform's own.
bool LastFailure(DWORD* code, DosError* error);

// What the file system tells of an entry: its attributes, its size in
// bytes and the time of its last write.
struct EntryAttributes {
  DWORD Attributes = 0;
  ULONGLONG Bytes = 0;
  FILETIME Written = {};
};
// The entry of a prepared name itself; a link is not followed.
DosError AttributesOf(const Name& name, EntryAttributes* out);
// The file a link leads to, at the end of its chain; false, and *out as
// it was, when it leads nowhere or cannot be asked.
bool AttributesOfTarget(const char* path, EntryAttributes* out);

// Signalled by the user interrupt, so that a wait ends early.
HANDLE WakeEvent();

// The local calendar date of a file time; LocalDate{} when it cannot be told.
[[nodiscard]] LocalDate LocalDateOf(const FILETIME& t);

// Wide characters in the code page the file calls use (OEM, see
// SetFileApisToOEM). Gives the length written, 0 when it does not fit.
[[nodiscard]] size_t ToFileCodePage(const wchar_t* w, size_t wn, char* out, size_t cap);

}  // namespace talvero::windows

#endif  // TALVERO_PLATFORM_WINDOWS_INTERNAL_H_
