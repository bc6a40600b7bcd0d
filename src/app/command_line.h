// The program's command line. A run takes no arguments and ignores any it
// is given, as schedulers may pass some, but these two, anywhere on the line:
//   --scheduled  the run a scheduler starts after a call, which reads again
//                a call file that changed while it ran (call_file_watch.h)
//   --quiet      a run whose console shows only its warnings and errors
//                (console.h); every other line is left out
// Only these three, each as the one and only argument, do something else,
// and then no run takes place (on Windows "/?" and "-h" are --help and
// "/check" is --check, as Windows programs take them):
//   --help     a short text on standard output, exit code 0
//   --version  the version on standard output, exit code 0
//   --check    the report of control_check.h on standard output, without
//              writing any file; exit code 0 when nothing was found wrong,
//              1 otherwise
#ifndef TALVERO_APP_COMMAND_LINE_H_
#define TALVERO_APP_COMMAND_LINE_H_

namespace talvero {

// Returns when the command line asks for a run; otherwise does what it asks
// and ends the process through Sys().Exit.
void HandleCommandLine(int argc, const char* const* argv);

// The text of --help.
const char* HelpText();

}  // namespace talvero

#endif  // TALVERO_APP_COMMAND_LINE_H_
