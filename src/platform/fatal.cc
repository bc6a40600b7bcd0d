#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/platform.h"
#include "text/added_lines.h"

namespace talvero {

namespace {

void (*failure_cleanup)() = nullptr;
bool writing_context = false;

// The end of every failure: the clean-up, the context line when there is
// one (`doing` not null), the failure line, the exit.
[[noreturn]] void EndRun(DosError error, const char* doing, const ShortString& name,
                         Location where) {
  // The line is made first: the clean-up may change what `name` refers to.
  const ShortString context = doing != nullptr ? FailureContextLine(error, doing, name) : "";
  if (failure_cleanup != nullptr) failure_cleanup();
  if (doing != nullptr) {
    // The run ends anyway: a console that fails here changes nothing, so
    // its result is not looked at.
    writing_context = true;
    (void)Sys().ConsoleLine(context.data(), context.length());
    writing_context = false;
  }
  char line[48];  // room for any int
  int n = std::snprintf(line, sizeof line, "Error %03d at %04X:%04X.\r\n", error.number(),
                        static_cast<unsigned>(where.Unit), static_cast<unsigned>(where.Line));
  if (n > 0) Sys().StandardOutput(line, static_cast<size_t>(n));
  Sys().Exit(error.number());
  // Not reached: every platform's Exit ends the run (or, in tests, throws).
  std::_Exit(error.number());
}

}  // namespace

void SetFailureCleanup(void (*cleanup)()) { failure_cleanup = cleanup; }

ShortString ErrorReason(DosError error) {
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
    default: {
      char text[24];
      int n = std::snprintf(text, sizeof text, "error %03d", error.number());
      return ShortString::FromBytes(text, n > 0 ? static_cast<size_t>(n) : 0);
    }
  }
}

ShortString FailureContextLine(DosError error, const char* doing, const ShortString& name) {
  ShortString line = ErrorLine(doing);
  if (!name.empty()) {
    line.Append(" ");
    line.Append(name);
  }
  line.Append(": ");
  const ShortString system =
      error == kErrDiskFull || error == kErrReadPastEnd ? ShortString() : Sys().SystemReason(error);
  line.Append(system.empty() ? ErrorReason(error) : system);
  return line;
}

void Fail(DosError error, Location where) { EndRun(error, nullptr, ShortString(), where); }

void FailWith(DosError error, const char* doing, const ShortString& name, Location where) {
  EndRun(error, doing, name, where);
}

bool WritingFailureContext() { return writing_context; }

}  // namespace talvero
