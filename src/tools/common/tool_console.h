// The companion programs' standard output on a console. They write UTF-8,
// to a file or a pipe as to a console, the same rule as talvero's console
// lines: a console shows the characters. On Windows the console window is
// switched to UTF-8 and to ANSI colour sequences while the program runs,
// and its own settings come back when it ends; on Linux the terminal takes
// UTF-8 as it is.
#ifndef TALVERO_TOOLS_COMMON_TOOL_CONSOLE_H_
#define TALVERO_TOOLS_COMMON_TOOL_CONSOLE_H_

namespace talvero::tools {

// Prepares the console, when standard output is one; the settings come back
// at exit.
void PrepareConsoleOutput();

// Puts the console's own settings back now (for a signal handler that
// leaves through _exit).
void RestoreConsoleOutput();

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_COMMON_TOOL_CONSOLE_H_
