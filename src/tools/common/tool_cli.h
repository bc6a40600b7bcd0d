// Conventions shared by the companion programs: --help and --version on
// standard output with exit 0, a short usage message on standard error with
// exit 2 for bad arguments, and reading whole files with a message on
// failure.
#ifndef TALVERO_TOOLS_COMMON_TOOL_CLI_H_
#define TALVERO_TOOLS_COMMON_TOOL_CLI_H_

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_error.h"

namespace talvero::tools {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Whether an argument asks for the help text: --help or -h, and on Windows
// /? as well, as Windows programs take it.
bool AsksForHelp(const std::string& arg);

// "NAME VERSION" and a line that tells where it belongs.
void PrintVersion(const char* name);

// What a companion program tells of itself: its name, its usage line and
// the help text that follows "Usage: USAGE".
struct ToolText {
  const char* Name;
  const char* Usage;
  const char* Help;
};

// Answers an argument that asks for the help text (AsksForHelp) or the
// version (--version) on standard output; false for any other argument.
bool AnswersHelpOrVersion(const ToolText& tool, const std::string& arg);

// The message, the usage line and a hint at --help, on standard error;
// gives kExitUsage.
int UsageError(const char* name, const std::string& message, const char* usage);
// The same for a program that tells itself by its ToolText.
int UsageError(const ToolText& tool, const std::string& message);

// The reason of a failed file operation in the system's own words: on
// Windows, Windows' wording (FormatMessage) of the code the program's error
// number stands for; elsewhere the program's own (ErrorReason).
std::string ReasonOf(DosError error);

// A file's name fit for a message: control bytes shown as "?".
std::string PrintableName(const std::string& name);

// Opens a regular file for reading, never waiting: a directory, a FIFO, a
// device or an unreadable file gives nullptr with the reason in *why.
std::FILE* OpenForReading(const std::string& path, std::string* why);

// The file a name given on the command line names by talvero's own name
// rules, through the platform as every file operation of a run resolves it
// (letter case, "\\" or "/", spaces that end a component, the 79-byte cut):
// the full name, or "" when the platform finds no way there (a directory on
// the way is missing). A name longer than talvero takes gets a note on
// standard error first.
std::string TalveroName(const char* tool, const std::string& name);

// Opens a screen file of the command line for reading as talvero finds the
// screens it writes (TalveroName). A name longer than talvero takes names no
// screen of a run, and a name the rules find no way to is not there: those
// are opened as given, so the file is shown or the open's reason is told.
std::FILE* OpenScreenName(const char* tool, const std::string& name, std::string* why);

// The files an argument names. On Windows, where the shell passes "*" and
// "?" on, as Windows programs do: a last component with them gives every
// file (not directory) that matches, each with the argument's directory,
// in name order; an argument that matches none stays as it is, so that the
// program tells it cannot be read. On Linux the shell has done so already:
// the argument itself.
std::vector<std::string> MatchingFiles(const std::string& arg);

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_COMMON_TOOL_CLI_H_
