#include "app/run.h"

#include <cstdlib>

#include "app/console.h"
#include "app/run_lock.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "config/control_file.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "sources/call_sources.h"
#include "text/text_tools.h"

namespace talvero {

void StartUp() {
  ConsoleLine("");
  SetConsoleColour(kColourYellow);
  ConsoleLine("TALVERO v1.0 - Lastcallers creator for Velmox and RemoteAccess");
  SetConsoleColour(kColourLightCyan);
  ConsoleLine("Builds TODAYS.ASC and WELCOME1.ASC from today's calls - free for every sysop");
  SetConsoleColour(kColourLightGrey);
  ConsoleLine("");

  ClearCallTable();
  ClearCallFileCounts();

  TodayDate = Sys().Today();
  TodayDay = TwoDigits(TodayDate.Day);
}

void RunProgram() {
  Sys().StartConsole();
  StartUp();
  // One run at a time per installation: a run that had to wait reads the
  // call files only after the run before it has finished with them.
  TakeRunLock(ProgramDirectory());
  ReadControlFile();
  ReportNoCallFileRead();
  SortCalls();
  WriteTodaysScreen();
  WriteWelcomeScreen();
  Sys().Exit(0);
  std::abort();  // not reached: Exit does not return
}

}  // namespace talvero
