/*
 * Gives the command-line programs their shared answers to help, version and bad arguments, and
 * their way of opening input files. A screen name goes from OpenScreenName through TalveroName,
 * which asks the platform for the full name, to OpenForReading, which checks what was opened
 * before handing over a stream. A failed open comes back as nullptr with its reason in *why, and
 * the caller owns a stream it gets. No function here ends the program: exit codes and answers are
 * returned for the caller to act on.
 */
#include "tools/common/tool_cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/dos_name_cut.h"
#include "platform/fatal.h"
#ifdef _WIN32
#include "platform/windows/system_message.h"
#endif
#include "platform/platform.h"
#include "text/short_string.h"
#include "tools/common/tool_console.h"
#include "tools/common/visible_text.h"

#ifndef TALVERO_VERSION
// Used when the build defines no version; a definition from the build must be a string literal
// too, since PrintVersion passes it to "%s".
#define TALVERO_VERSION "0"
#endif

namespace talvero::tools {

#ifdef _WIN32
namespace {

// Windows' wording of the code of the last failed C library call on a file.
std::string WindowsReason(unsigned long code) {
  char text[1024];
  const size_t n = windows::SystemMessage(code, text, sizeof text);
  return std::string(text, n);
}

}  // namespace
#endif

std::string ReasonOf(DosError error) {
#ifdef _WIN32
  // Windows kept the DOS codes 2 to 5; the others are its device and disk
  // errors that the program's numbers stand for.
  switch (error.number()) {
    case kErrReadPastEnd.number():
      return WindowsReason(38);  // ERROR_HANDLE_EOF
    case kErrDiskFull.number():
      return WindowsReason(112);  // ERROR_DISK_FULL
    case kErrWriteProtected.number():
      return WindowsReason(19);  // ERROR_WRITE_PROTECT
    case kErrDriveNotReady.number():
      return WindowsReason(21);  // ERROR_NOT_READY
    case kErrGeneralFailure.number():
      return WindowsReason(31);  // ERROR_GEN_FAILURE
    // Other numbers pass through unchanged: 2 asks for Windows' text for error 2, file not found.
    default:
      return WindowsReason(static_cast<unsigned long>(error.number()));
  }
#else
  return std::string(ErrorReason(error).view());
#endif
}

bool AsksForHelp(const std::string& arg) {
#ifdef _WIN32
  if (arg == "/?") return true;
#endif
  return arg == "--help" || arg == "-h";
}

void PrintVersion(const char* name) {
  talvero::tools::Print(stdout, "%s %s\n", name, TALVERO_VERSION);
  talvero::tools::Print(stdout,
                        "Part of TALVERO, the last-callers screens of a RemoteAccess BBS.\n");
}

bool AnswersHelpOrVersion(const ToolText& tool, const std::string& arg) {
  if (AsksForHelp(arg)) {
    // Help follows the usage line as it is, so its text must bring its own final newline.
    talvero::tools::Print(stdout, "Usage: %s\n%s", tool.Usage, tool.Help);
    return true;
  }
  if (arg == "--version") {
    PrintVersion(tool.Name);
    return true;
  }
  return false;
}

int UsageError(const char* name, const std::string& message, const char* usage) {
  talvero::tools::Print(stderr, "%s: %s\n", name, message.c_str());
  talvero::tools::Print(stderr, "Usage: %s\n", usage);
  talvero::tools::Print(stderr, "Try '%s --help' for more information.\n", name);
  return kExitUsage;
}

int UsageError(const ToolText& tool, const std::string& message) {
  return UsageError(tool.Name, message, tool.Usage);
}

std::string PrintableName(const std::string& name) {
  std::string s = name;
  for (char& c : s) {
    // The cast keeps bytes from 0x80 up positive where char is signed. Each control byte becomes
    // one "?", so "a\nb" shows as "a?b" and the length stays.
    if (IsControlByte(static_cast<uint8_t>(c))) c = '?';
  }
  return s;
}

// A FIFO or a device would hold the tool up or feed it without end: the
// file is opened without waiting, and only a regular file is read.
std::FILE* OpenForReading(const std::string& path, std::string* why) {
#ifdef _WIN32
  // Cleared first, so that a nonzero value after the open belongs to this call and not to an
  // earlier failure.
  _doserrno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    // The C library keeps the system's own code of the failed open.
    *why = _doserrno != 0 ? WindowsReason(static_cast<unsigned long>(_doserrno))
                          : std::string(std::strerror(errno));
    return nullptr;
  }
  const int fd = fileno(f);
#else
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  std::FILE* f = nullptr;
#endif
  // The open descriptor is examined, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    // A stream owns its descriptor, so fclose releases both; while f is still null, only the
    // descriptor needs closing.
    if (f != nullptr) {
      std::fclose(f);
    } else {
      close(fd);
    }
    return nullptr;
  }
#ifndef _WIN32
  // Setting the status flags to O_RDONLY drops O_NONBLOCK, which was wanted only for the open. On
  // failure errno is read before close, which may change it.
  f = fcntl(fd, F_SETFL, O_RDONLY) == 0 ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) {
    *why = std::strerror(errno);
    close(fd);
  }
#endif
  return f;
}

std::string TalveroName(const char* tool, const std::string& name) {
  if (name.size() > kDosNameMax) {
    talvero::tools::Print(stderr,
                          "%s: note: talvero sees only the first %zu bytes of the name %s\n", tool,
                          kDosNameMax, PrintableName(name).c_str());
  }
  char resolved[4096];
  const size_t n =
      Sys().FullName(ShortString::FromBytes(name.data(), name.size()), resolved, sizeof resolved);
  return std::string(resolved, n);
}

std::FILE* OpenScreenName(const char* tool, const std::string& name, std::string* why) {
  // Tested before TalveroName is called, so a long name is opened without the note about the cut.
  if (name.size() > kDosNameMax) return OpenForReading(name, why);
  std::string resolved = TalveroName(tool, name);
  return OpenForReading(resolved.empty() ? name : resolved, why);
}

#ifndef _WIN32
std::vector<std::string> MatchingFiles(const std::string& arg) { return {arg}; }
#endif

}  // namespace talvero::tools
