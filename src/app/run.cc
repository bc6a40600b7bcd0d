#include "app/run.h"

#include <cstdlib>

#include "app/console.h"
#include "calls/call_table.h"
#include "config/control_file.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "text/text_tools.h"

namespace talvero {

void StartUp() {
  ConsoleLine("");
  SetConsoleColor(kColorYellow);
  ConsoleLine("TALVERO v1.0 - Lastcallers creator for Velmox and RemoteAccess");
  SetConsoleColor(kColorLightCyan);
  ConsoleLine("Builds TODAYS.ASC and WELCOME1.ASC from today's calls - free for every sysop");
  SetConsoleColor(kColorLightGrey);
  ConsoleLine("");

  ClearCallTable();

  int day = Sys().DayOfMonth();
  TodayDay = day <= 9 ? "0" + NumToText(day) : NumToText(day);
}

void RunProgram() {
  Sys().StartConsole();
  StartUp();
  ReadControlFile();
  SortCalls();
  WriteTodaysScreen();
  WriteWelcomeScreen();
  Sys().Exit(0);
  std::abort();  // not reached: Exit does not return
}

}  // namespace talvero
