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
constexpr uint16_t kUnitId = 0x0602;
}  // namespace

// The new screen goes to TODAYS.BAK, so TODAYS.ASC stays whole while it is
// written; RollOverDay then puts it in place. The console line names the
// file the BBS will show. One row for each call, or for each run of
// repeats with COLLAPSE; the totals count calls. With HTMLPATH the bytes are kept for the page.
void WriteTodaysScreen() {
  const ScreenFile todays = ScreenFileFor(kTodaysName, kTodaysTemp);
  ConsoleLine("writing " + TextPath + kTodaysName);
  BufferedWriter out(CreateNewOrDie(todays.Temp, TALVERO_HERE));
  KeepForPage(&out, &TodaysKept);

  out.Line("", TALVERO_HERE);
  out.Line(" " SCREEN_LIGHT_CYAN "Calls todays at " + BbsName, TALVERO_HERE);
  out.Line("", TALVERO_HERE);
  out.Line(ColumnHeaderLine(), TALVERO_HERE);
  out.Line(RuleLine(), TALVERO_HERE);
  FoldCalls();
  for (int r = 1; r <= RowCount; ++r) out.Line(FoldedRowText(r), TALVERO_HERE);
  out.Line("", TALVERO_HERE);

  ShortString totals = " " SCREEN_LIGHT_CYAN + NumToText(CallCount);
  totals.Append(SCREEN_LIGHT_BLUE " calls today (" SCREEN_LIGHT_CYAN);
  totals.Append(NumToText(BbsCallCount));
  totals.Append(SCREEN_LIGHT_BLUE " on bbs), total online time ");
  totals.Append(TotalOnlineText());
  totals.Append(".");
  out.Line(totals, TALVERO_HERE);
  out.Line("", TALVERO_HERE);
  out.Text(kClosingPrompt, TALVERO_HERE);
  out.Close(TALVERO_HERE);
  KeepWritten(out, &TodaysKept);
  RollOverDay();
}

}  // namespace talvero
