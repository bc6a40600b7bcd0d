// talvero: builds the BBS's last-callers screens from today's calls.
// Its only configuration is TALVERO.CTL beside it; a run takes no arguments
// (--check, --help and --version alone excepted, see command_line.h).
#include "app/command_line.h"
#include "app/run.h"

int main(int argc, char** argv) {
  talvero::HandleCommandLine(argc, argv);
  talvero::RunProgram();
}
