#include "app/run.h"

#include <cstdlib>

#include "app/call_file_watch.h"
#include "app/console.h"
#include "app/run_lock.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "config/control_file.h"
#include "platform/platform.h"
#include "screens/screen_files.h"
#include "screens/screens.h"
#include "screens/web_pages.h"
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
  // A scheduled run reads and writes again when a call file changed under
  // it (call_file_watch.h); any other run passes once.
  do {
    // Every keyword line acts as it is read: the call files' readers fill
    // the table line by line.
    ReadControlFile();
    ReportNoCallFileRead();
    SortCalls();
    // The screens' directory and the pages', each under the run's lock on
    // it: runs of other installations that share them never replace each
    // other's files half-way.
    RefuseUnsafeDirectory(TextPath);
    TakeRunLock(TextPath);
    PrepareScreenFiles();
    if (HtmlPages) {
      RefuseUnsafeDirectory(HtmlPath);
      TakeRunLock(HtmlPath);
      PrepareWebPages();
    }
    // Its last step is RollOverDay.
    WriteTodaysScreen();
    WriteWelcomeScreen();
  } while (ReadCallFilesAgain());
  Sys().Exit(0);
  std::abort();  // not reached: Exit does not return
}

}  // namespace talvero
