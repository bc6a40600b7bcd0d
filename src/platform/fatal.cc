#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/added_lines.h"

namespace talvero {

namespace {

// The context of the last failed file operation, or of SetFailureContext.
// `Doing` always points at a literal.
struct FailureContext {
  const char* Doing = nullptr;
  ShortString Name;
};

FailureContext context;
bool writing_context = false;

}  // namespace

void SetFailureContext(const char* doing, const ShortString& name) {
  context.Doing = doing;
  context.Name = name;
}

void ClearFailureContext() { context.Doing = nullptr; }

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
  line.Append(ErrorReason(error));
  return line;
}

void Fail(DosError error, Location where) {
  // The context goes first: deleting a file leaves a context of its own.
  const FailureContext failed = context;
  context.Doing = nullptr;
  EraseUnfinishedFiles();
  if (failed.Doing != nullptr) {
    ShortString line = FailureContextLine(error, failed.Doing, failed.Name);
    // The run ends anyway: a console that fails here changes nothing, so
    // its result is not looked at.
    writing_context = true;
    (void)Sys().ConsoleLine(line.data(), line.length());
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

bool WritingFailureContext() { return writing_context; }

void FailWith(DosError error, const char* doing, const ShortString& name, Location where) {
  SetFailureContext(doing, name);
  Fail(error, where);
}

}  // namespace talvero
