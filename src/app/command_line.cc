/*
 * Sorts the arguments into settings for a run and requests that replace it. HandleCommandLine
 * first goes through the whole line and switches on call file watching or the quiet console, state
 * that those two modules keep. It then looks for a request that must stand alone, answers it and
 * exits. Returning means that the run follows, so the call has to come before the run for the
 * settings to take effect.
 */
#include "app/command_line.h"

#include <cstring>

#include "app/call_file_watch.h"
#include "app/console.h"
#include "config/control_check.h"
#include "platform/platform.h"

#ifndef TALVERO_VERSION
#define TALVERO_VERSION "0"
#endif

namespace talvero {

namespace {

// Where the program's documents are: the manual page on Linux, the text
// files of the zip beside talvero.exe on Windows.
#ifdef _WIN32
#define TALVERO_HELP_CONTROL_FILE                                                    \
  "its only configuration is TALVERO.CTL in the directory that holds talvero.exe.\n" \
  "Any other arguments are ignored.\n"
#define TALVERO_HELP_DOCUMENTS                                                   \
  "README.TXT, which came with talvero.exe, tells how to set it up and run it\n" \
  "after every call; TALVERO.TXT, the manual, tells TALVERO.CTL, the screens\n"  \
  "and the exit codes.\n"
#else
// Both help macros must stay plain string literals ending in a newline, as kHelp joins them to its
// neighbours at compile time.
#define TALVERO_HELP_CONTROL_FILE                                              \
  "its only configuration is TALVERO.CTL in the directory of the path it is\n" \
  "started by. Any other arguments are ignored.\n"
#define TALVERO_HELP_DOCUMENTS "See talvero(1) for TALVERO.CTL, the screens and the exit codes.\n"
#endif

// clang-format off
constexpr char kHelp[] =
    "Usage: talvero [--scheduled] [--quiet] | --check | --help | --version\n"
    "Builds the last-callers screens TODAYS.ASC (and YSTERDAY.ASC) and WELCOME1.ASC\n"
    "of a RemoteAccess BBS, and their web pages (HTMLPATH), from today's calls in\n"
    "its last-callers file, the Velmox mailer's history files and binkd's log.\n"
    "Run it from the scheduler after every call;\n" TALVERO_HELP_CONTROL_FILE
    "\n"
    "  --scheduled  the run a scheduler starts after a call: when a call file\n"
    "               changed while it ran, it reads the call files and writes\n"
    "               the screens again, at most 3 times\n"
    "  --quiet      a run that writes only its warnings and errors\n"
    "  --check      read TALVERO.CTL as a run would, tell what each line does\n"
    "               and what is wrong; writes no file; exit code 1 when a\n"
    "               problem was found\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n" TALVERO_HELP_DOCUMENTS;

constexpr char kVersion[] =
    "talvero " TALVERO_VERSION "\n"
    "TALVERO, the last-callers screens of a RemoteAccess BBS.\n";
// clang-format on

void Print(const char* text) { Sys().StandardOutput(text, std::strlen(text)); }

// Windows programs take "/?" for their help and "/name" for an option, so
// on Windows "/?" and "-h" ask for --help and "/check" for --check, each
// also as the one and only argument.
bool Is(const char* arg, const char* option) {
  if (std::strcmp(arg, option) == 0) return true;
#ifdef _WIN32
  // The option asked for selects the extra spellings, so "/?" matches in the test for --help and
  // in no other.
  if (std::strcmp(option, "--help") == 0) {
    return std::strcmp(arg, "/?") == 0 || std::strcmp(arg, "-h") == 0;
  }
  if (std::strcmp(option, "--check") == 0) return std::strcmp(arg, "/check") == 0;
#endif
  return false;
}

}  // namespace

const char* HelpText() { return kHelp; }

void HandleCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scheduled") == 0) WatchCallFiles();
    if (std::strcmp(argv[i], "--quiet") == 0) SetQuietConsole(true);
  }
  // The count includes the program name, so 2 means one argument. With "--quiet --help" argc is 3:
  // the console is made quiet, --help is ignored and a run follows.
  if (argc != 2) return;
  const char* arg = argv[1];
  if (Is(arg, "--help")) {
    Print(kHelp);
    Sys().Exit(0);
  }
  // Compared directly, not through Is, as this option has no second spelling on Windows.
  if (std::strcmp(arg, "--version") == 0) {
    Print(kVersion);
    Sys().Exit(0);
  }
  if (Is(arg, "--check")) {
    int problems = CheckControlFile();
    // The number of problems is reduced to 0 or 1, since Linux keeps just the low 8 bits of an
    // exit code and 256 problems would read as success.
    Sys().Exit(problems == 0 ? 0 : 1);
  }
}

}  // namespace talvero
