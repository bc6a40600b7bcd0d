// The Windows side of the companion programs' command lines: the arguments
// in UTF-16 as the system holds them, turned into UTF-8 and back, and an
// argument quoted so that a started program's own split gives it back whole,
// and the end of a program started with such a line. Windows only.
#ifndef TALVERO_TOOLS_COMMON_WINDOWS_COMMAND_LINE_H_
#define TALVERO_TOOLS_COMMON_WINDOWS_COMMAND_LINE_H_

#include <windows.h>

#include <string>
#include <vector>

namespace talvero::tools {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);

// The program's arguments after its own name.
std::vector<std::wstring> WideArguments();

// An argument in the quotes of a Windows command line, its backslashes
// before a quote doubled as CommandLineToArgvW reads them.
std::wstring QuotedArgument(const std::wstring& arg);

// The command line that starts `program` with `args`, each quoted
// (QuotedArgument), ended by a zero as CreateProcessW writes into it.
std::vector<wchar_t> CommandLine(const std::wstring& program,
                                 const std::vector<std::wstring>& args);

// Waits for a started program to end and closes its handles: its exit code
// (1 when Windows cannot tell it).
int ExitCodeAtEnd(const PROCESS_INFORMATION& pi);

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_COMMON_WINDOWS_COMMAND_LINE_H_
