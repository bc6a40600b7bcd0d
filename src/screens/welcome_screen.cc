#include "app/console.h"
#include "calls/call_rows.h"
#include "calls/call_table.h"
#include "calls/clock_time.h"
#include "platform/buffered_writer.h"
#include "platform/files.h"
#include "screens/screen_files.h"
#include "screens/screen_lines.h"
#include "screens/screens.h"
#include "screens/web_pages.h"
#include "text/text_tools.h"

namespace talvero {

namespace {
constexpr uint16_t kUnitId = 0x0604;
constexpr int kWelcomeRows = 12;
}  // namespace

// WELCOME1.ASC clears the caller's screen, lists the last twelve rows of
// the table (call_rows.h) (the latest calls, as the table is in start-time order) and the
// three totals. It is written as WELCOME1.NEW and then put in place whole;
// with HTMLPATH its bytes are kept for the page.
void WriteWelcomeScreen() {
  const ScreenFile welcome = ScreenFileFor(kWelcomeName, kWelcomeTemp);
  ConsoleLine("writing " + TextPath + kWelcomeName);
  RefuseReadOnly(welcome, kWelcomeName);
  BufferedWriter out(CreateNewOrDie(welcome.Temp, TALVERO_HERE));
  KeepForPage(&out, &WelcomeKept);

  out.Line(SCREEN_CLEAR, TALVERO_HERE);
  out.Line(" " SCREEN_LIGHT_CYAN "Last 12 calls to " + BbsName, TALVERO_HERE);
  out.Line("", TALVERO_HERE);
  out.Line(ColumnHeaderLine(), TALVERO_HERE);
  out.Line(RuleLine(), TALVERO_HERE);
  FoldCalls();
  const int first = RowCount > kWelcomeRows - 1 ? RowCount - (kWelcomeRows - 1) : 1;
  for (int r = first; r <= RowCount; ++r) out.Line(FoldedRowText(r), TALVERO_HERE);
  out.Line("", TALVERO_HERE);
  out.Line(" " SCREEN_LIGHT_BLUE "Total Minutes Online : " SCREEN_LIGHT_CYAN + TotalOnlineText(),
           TALVERO_HERE);
  out.Line(" " SCREEN_LIGHT_BLUE "Total Callers Today  : " SCREEN_LIGHT_CYAN + NumToText(CallCount),
           TALVERO_HERE);
  out.Line(
      " " SCREEN_LIGHT_BLUE "Bbs Callers Today    : " SCREEN_LIGHT_CYAN + NumToText(BbsCallCount),
      TALVERO_HERE);
  out.Line("", TALVERO_HERE);
  out.Text(kClosingPrompt, TALVERO_HERE);
  out.Close(TALVERO_HERE);
  KeepWritten(out, &WelcomeKept);
  PutScreenInPlace(welcome, out.written(), TALVERO_HERE);
}

}  // namespace talvero
