// talvero: builds the BBS's last-callers screens from today's calls.
// Takes no arguments; its only configuration is TALVERO.CTL beside it.
#include "app/run.h"

int main() { talvero::RunProgram(); }
