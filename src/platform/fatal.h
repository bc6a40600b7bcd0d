// The end of a run on a failed operation.
//
// A failure writes "Error NNN at SSSS:OOOO." and CR LF to standard output
// and exits with NNN. SSSS is the number of the source unit that detected
// the failure and OOOO its line, both in upper-case hexadecimal.
//
// Each source file that reports failures declares its unit number once:
//   namespace { constexpr uint16_t kUnitId = 0x0201; }
// and passes TALVERO_HERE where a failure may be detected. Unit numbers:
// 01 app, 02 config, 03 text, 04 calls, 05 sources, 06 screens,
// 07 fileutil, 08 platform (high byte; low byte numbers the file).
//
// Failure context. Directly before the failure line, a failure that has a
// context writes one console line that names what was being done, the file
// and the reason in words (on Windows, Windows' own words for an error it
// reported, see FailureContextLine):
//   "\xFE ERROR writing /opt/bbs/txt/TODAYS.BAK: disk full"
// The failure line on standard output stays as it is. The code that meets
// the failure gives the context itself, by calling FailWith: the file
// helpers (files.h) with their operation in words ("opening", "creating",
// "reading", "writing", "closing", "renaming", ...) and the file's name,
// and code that finds a failure itself rather than in an operation's result
// (a record cut short, a rule of its own) with its own words. Fail and
// Check write the failure line alone: a failed console line has no context,
// as the line could not be shown, and a failure that a console line has
// already explained needs none.
//
// Before anything is written, a failure runs the clean-up that was
// registered (SetFailureCleanup): the file layer's, which deletes the new
// files a run cut short leaves.
#ifndef TALVERO_PLATFORM_FATAL_H_
#define TALVERO_PLATFORM_FATAL_H_

#include <cstdint>

#include "platform/dos_error.h"
#include "text/short_string.h"

namespace talvero {

struct Location {
  uint16_t Unit;
  uint16_t Line;
};

#define TALVERO_HERE (::talvero::Location{kUnitId, static_cast<uint16_t>(__LINE__)})

// Writes the failure line and ends the run with exit code `error`.
[[noreturn]] void Fail(DosError error, Location where);

// Fails when there is an error.
inline void Check(DosError error, Location where) {
  if (error) Fail(error, where);
}

// Ends the run with the context "doing name": for example
//   FailWith(kErrDiskFull, "writing", TextPath + "TODAYS.BAK", TALVERO_HERE)
// writes "\xFE ERROR writing /opt/bbs/txt/TODAYS.BAK: disk full" to the
// console, then the failure line. `doing` is lower case, without the name.
[[noreturn]] void FailWith(DosError error, const char* doing, const ShortString& name,
                           Location where);

// What a failure does first, before its lines: one function, set by the
// file layer when it first makes a file that a failure must not leave
// behind. Setting it again replaces it. It must not fail the run itself.
void SetFailureCleanup(void (*cleanup)());

// The reason for an error number in words: "file not found", "path not
// found", "too many open files", "access denied", "file ends inside a
// record", "disk full", "write-protected", "drive not ready", "general
// failure"; any other number as "error NNN".
[[nodiscard]] ShortString ErrorReason(DosError error);

// The context line for an error: "\xFE ERROR " + doing + " " + name + ": "
// + the reason, cut at 255 bytes; without the name when it is empty. The
// reason is the system's own words for the failure where it gave them
// (Platform::SystemReason: Windows' text of its error), else
// ErrorReason(error). A full disk (a write that stored too little is one)
// and a record cut short are the program's findings: their reasons are
// always its own words.
[[nodiscard]] ShortString FailureContextLine(DosError error, const char* doing,
                                             const ShortString& name);

// True while FailWith writes the context line. The test platform keeps such
// lines apart from the designed ones.
[[nodiscard]] bool WritingFailureContext();

}  // namespace talvero

#endif  // TALVERO_PLATFORM_FATAL_H_
