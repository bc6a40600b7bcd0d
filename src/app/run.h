// The run: its phases once each, in a fixed order, and the starting values.
#ifndef TALVERO_APP_RUN_H_
#define TALVERO_APP_RUN_H_

namespace talvero {

// Banner, starting values and TodayDay.
void StartUp();
// Console set-up, then every phase in order; ends the process through
// Sys().Exit with the run's exit code.
[[noreturn]] void RunProgram();

}  // namespace talvero

#endif  // TALVERO_APP_RUN_H_
