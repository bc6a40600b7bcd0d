// File operations as the program uses them: each ends the run with the
// failure line when it fails, so no caller can forget to check. The few
// operations whose outcome a caller tests itself (the opens of the control
// file and of the call sources, the file utilities) call Sys() directly.
//
// Also keeps the name each open file was opened or created by, so that a
// failure on the handle names its file (fatal.h). Every open, create and
// close asked of Sys() keeps these names up to date by itself.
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

[[nodiscard]] FileHandle CreateOrDie(const ShortString& name, Location at);
// A new file; an entry of the name is access denied (error 5). Until it is
// closed whole (CloseOrDie), a run that ends on a failure deletes it: what
// part of a screen there is only takes space, and a later run would meet it.
[[nodiscard]] FileHandle CreateNewOrDie(const ShortString& name, Location at);
// A write that stores fewer bytes than asked ends the run with 101.
void WriteOrDie(FileHandle f, const void* bytes, size_t n, Location at);
void CloseOrDie(FileHandle f, Location at);
void RenameOrDie(const ShortString& from, const ShortString& to, Location at);
// Puts `from` in the place of `to` in one step (Platform::Replace).
void ReplaceOrDie(const ShortString& from, const ShortString& to, Location at);

// The name an open file was opened or created by; empty when it is not
// known. At most kNamedFiles names are kept; the oldest gives way.
constexpr int kNamedFiles = 8;
[[nodiscard]] ShortString OpenFileName(FileHandle f);
void RememberFileName(FileHandle f, const ShortString& name);
void ForgetFileName(FileHandle f);

// Closes and deletes the files CreateNewOrDie made that are not yet closed
// whole; Fail calls it before the run ends. Outcomes are not looked at.
void EraseUnfinishedFiles();

}  // namespace talvero

#endif  // TALVERO_PLATFORM_FILES_H_
