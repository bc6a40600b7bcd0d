// The run: its phases once each, in a fixed order, and the starting values.
// RunProgram reads as the run goes: StartUp; the program directory's lock;
// ReadControlFile, whose call files are read line by line; SortCalls; the
// text directory's lock and the screens, WriteTodaysScreen (ending with
// RollOverDay) and WriteWelcomeScreen; with HTMLPATH, the web pages.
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
