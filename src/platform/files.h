// File operations as the program uses them: each ends the run with the
// failure line when it fails, so no caller can forget to check. The few
// operations whose outcome a caller tests itself (the opens of the control
// file and of the call sources, the file utilities) call Sys() directly.
//
// A failing operation names itself on the console right before the failure
// line: the helper that met the error passes what it was doing and the
// file's name to FailWith (fatal.h), as in
//   "\xFE ERROR writing /opt/bbs/txt/TODAYS.BAK: disk full"
// An operation on an open file takes the file as an OpenFile, which carries
// the name it was opened or created by with its handle; a file that a
// caller opened through Sys() itself becomes one as OpenFile{f, name}.
//
// The files CreateNewOrDie made are deleted when a run ends on a failure
// before they are closed whole: the first of them registers that clean-up
// with the failure code (SetFailureCleanup).
//
// Also holds the process-wide open mode for existing files of records or
// bytes: 0x42 (read and write) from the start of the control-file reading,
// 0x40 (read only) once a call-source reader has begun. Nobody sets it back.
#ifndef TALVERO_PLATFORM_FILES_H_
#define TALVERO_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>

#include "platform/fatal.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

constexpr uint8_t kOpenReadWrite = 0x42;
constexpr uint8_t kOpenReadOnly = 0x40;

// The process-wide open mode.
extern uint8_t FileMode;

// An open file and the name it was opened or created by, which a failure
// on it shows.
struct OpenFile {
  FileHandle Handle = kNoFile;
  ShortString Name;
};

// Opens an existing file of records or bytes (Platform::OpenExisting).
[[nodiscard]] OpenFile OpenExistingOrDie(const ShortString& name, uint8_t open_mode, Location at);
[[nodiscard]] OpenFile CreateOrDie(const ShortString& name, Location at);
// A new file; an entry of the name is access denied (error 5). Until it is
// closed whole (CloseOrDie), a run that ends on a failure deletes it: what
// part of a screen there is only takes space, and a later run would meet it.
[[nodiscard]] OpenFile CreateNewOrDie(const ShortString& name, Location at);
// Reads up to n bytes at the file's position; the number read, fewer than
// n only at the end of the file.
[[nodiscard]] size_t ReadOrDie(const OpenFile& f, void* buf, size_t n, Location at);
// Reads up to n bytes from byte `offset` on (Platform::ReadAt); the number
// read, fewer than n only at the end of the file.
[[nodiscard]] size_t ReadAtOrDie(const OpenFile& f, int64_t offset, void* buf, size_t n,
                                 Location at);
// The size in bytes of the open file.
[[nodiscard]] int64_t SizeOfOpenOrDie(const OpenFile& f, Location at);
// A write that stores fewer bytes than asked ends the run with 101.
void WriteOrDie(const OpenFile& f, const void* bytes, size_t n, Location at);
void CloseOrDie(const OpenFile& f, Location at);
void RenameOrDie(const ShortString& from, const ShortString& to, Location at);
// Puts `from` in the place of `to` in one step (Platform::Replace).
void ReplaceOrDie(const ShortString& from, const ShortString& to, Location at);

}  // namespace talvero

#endif  // TALVERO_PLATFORM_FILES_H_
