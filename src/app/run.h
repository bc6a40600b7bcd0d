// The run: its phases once each, in a fixed order, and the starting values.
// RunProgram reads as the run goes: StartUp; the program directory's lock,
// held to the end; ReadControlFile, whose call files are read line by
// line; SortCalls; under the text directory's lock the screens,
// WriteTodaysScreen (ending with RollOverDay) and WriteWelcomeScreen (a
// scheduled run goes through these again when a call file changed); then,
// with HTMLPATH, under the lock of the pages' directory, the web pages.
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
