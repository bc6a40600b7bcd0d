#include "app/command_line.h"

#include <cstring>

#include "config/control_check.h"
#include "platform/platform.h"

#ifndef TALVERO_VERSION
#define TALVERO_VERSION "0"
#endif

namespace talvero {

namespace {

constexpr char kHelp[] =
    "Usage: talvero [--check | --help | --version]\n"
    "Builds the last-callers screens TODAYS.ASC (and YSTERDAY.ASC) and WELCOME1.ASC\n"
    "of a RemoteAccess BBS from today's calls in its last-callers file and the\n"
    "Velmox mailer's history files. Run it from the scheduler after every call;\n"
    "its only configuration is TALVERO.CTL in the directory of the path it is\n"
    "started by. Any other arguments are ignored.\n"
    "\n"
    "  --check    read TALVERO.CTL as a run would, tell what each line does and\n"
    "             what is wrong; writes no file; exit code 1 when a problem was found\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "See talvero(1) for TALVERO.CTL, the screens and the exit codes.\n";

// clang-format off
constexpr char kVersion[] =
    "talvero " TALVERO_VERSION "\n"
    "TALVERO, the last-callers screens of a RemoteAccess BBS.\n";
// clang-format on

void Print(const char* text) { Sys().StandardOutput(text, std::strlen(text)); }

}  // namespace

void HandleCommandLine(int argc, const char* const* argv) {
  if (argc != 2) return;
  const char* arg = argv[1];
  if (std::strcmp(arg, "--help") == 0) {
    Print(kHelp);
    Sys().Exit(0);
  }
  if (std::strcmp(arg, "--version") == 0) {
    Print(kVersion);
    Sys().Exit(0);
  }
  if (std::strcmp(arg, "--check") == 0) {
    int problems = CheckControlFile();
    Sys().Exit(problems == 0 ? 0 : 1);
  }
}

}  // namespace talvero
