// The companion programs' standard output and error. They write UTF-8, to
// a file or a pipe as to a console, the same rule as talvero's console
// lines: a console shows the characters. On Windows a console is written
// by the console rule every TALVERO program follows (console_output.h):
// wide characters whatever the console's code page, colour sequences as
// they are where the console takes them and as text attributes where it
// does not; its own mode and colour come back when the program ends. On
// Linux the terminal takes UTF-8 as it is.
#ifndef TALVERO_TOOLS_COMMON_TOOL_CONSOLE_H_
#define TALVERO_TOOLS_COMMON_TOOL_CONSOLE_H_

#include <cstddef>
#include <cstdio>

namespace talvero::tools {

// Prepares standard output and error, where they are a console; the
// settings come back at exit.
void PrepareConsoleOutput();

// Puts the console's own settings back now (for a signal handler that
// leaves through _exit).
void RestoreConsoleOutput();

// Writes UTF-8 text to a stream: to stdout and stderr by the console rule,
// to any other stream as it is. False when it could not be written.
bool Write(std::FILE* stream, const char* text, size_t n);

// Write of a printf format.
#ifdef __MINGW32__
__attribute__((format(gnu_printf, 2, 3)))
#else
__attribute__((format(printf, 2, 3)))
#endif
bool Print(std::FILE* stream, const char* format, ...);

// False once a write to a console failed (a stream's own errors are its
// ferror).
[[nodiscard]] bool ConsoleWritesOk();

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_COMMON_TOOL_CONSOLE_H_
