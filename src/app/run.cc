#include "app/run.h"

#include <cstdlib>

#include "app/call_file_watch.h"
#include "app/console.h"
#include "app/run_lock.h"
#include "calls/call_table.h"
#include "calls/today.h"
#include "config/control_file.h"
#include "history/call_history.h"
#include "history/first_fill.h"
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
  ClearFillFiles();
  ForgetKeptScreens();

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
    // The callers' screens, the run's first duty, under the text
    // directory's lock: runs of other installations that share the
    // directory never replace each other's screens half-way. It is given up
    // once the screens are in place, so that their screens never wait on
    // this run's pages or its look at the call files.
    RefuseUnsafeDirectory(TextPath);
    const RunLock screens = TakeRunLock(TextPath);
    PrepareScreenFiles();
    WriteTodaysScreen();  // its last step is RollOverDay
    WriteWelcomeScreen();
    KeepCallHistory();  // with STATS: CALLDAYS.DAT and the screens drawn from it
    GiveUpRunLock(screens);
  } while (ReadCallFilesAgain());

  // The web pages of the screens as this run wrote them last, under the
  // lock of their own directory.
  if (HtmlPages) {
    RefuseUnsafeDirectory(HtmlPath);
    const RunLock pages = TakeRunLock(HtmlPath);
    PrepareWebPages();
    WriteWebPages();
    GiveUpRunLock(pages);
  }
  Sys().Exit(0);
  std::abort();  // not reached: Exit does not return
}

}  // namespace talvero
