/*
 * Draws the activity screen: a chart by hour of today's minutes beside the average of earlier
 * days, then a table of totals by span. MakeChart gathers the minutes and finds one scale for both
 * columns, Heights turns them into steps, and ChartRows prints two steps to a text row through
 * Cell. Averages stay as sums with a divisor until Heights rounds them, so the scale must be
 * complete before any height is computed. TotalsTable works apart from the chart, straight from
 * the history. WriteActivityScreen runs it all into a held temporary file, which is closed before
 * it is put in place.
 */
#include "screens/activity_screen.h"

#include "app/console.h"
#include "calls/call_table.h"
#include "history/recent_callers.h"
#include "history/record_today.h"
#include "platform/buffered_writer.h"
#include "platform/files.h"
#include "screens/screen_bytes.h"
#include "screens/screen_files.h"
#include "screens/screen_lines.h"
#include "screens/web_pages.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0608;
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kLabelColour = 0x09;

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One column of the chart: minutes of each kind, stacked, over a divisor
// (1 for today, the number of days for the average).
struct Column {
  uint64_t Minutes[kCallKinds] = {0, 0, 0};
  // Stays at least 1, even for an empty average, because Heights divides by it. Keeping the sum
  // and divisor apart loses nothing: 100 minutes over 7 days stay 100/7, not 14.
  uint64_t Divisor = 1;
  [[nodiscard]] uint64_t Total() const { return Minutes[0] + Minutes[1] + Minutes[2]; }
};

struct Chart {
  Column Today[kHours];
  Column Average[kHours];
  int AverageDays = 0;
  int FilledDays = 0;  // of those, the days filled from the mailer files
  // The chart's height in minutes: Top / TopDivisor.
  uint64_t Top = 0;
  uint64_t TopDivisor = 1;
};

// Compares the two fractions by cross-multiplying, which needs no rounding. With Top at 600/7, a
// column of 90/1 gives 90 * 7 = 630 against 600 * 1, so the top becomes 90/1.
void RaiseTop(const Column& c, Chart* chart) {
  // c.Total() / c.Divisor > Top / TopDivisor
  if (c.Total() * chart->TopDivisor > chart->Top * c.Divisor) {
    chart->Top = c.Total();
    chart->TopDivisor = c.Divisor;
  }
}

void MakeChart(const CallHistory& history, const LocalDate& today, Chart* chart) {
  *chart = Chart();
  // Without a record for today the columns keep their zeros, and the chart is still drawn.
  if (const DayRecord* day = DayOf(history, today)) {
    for (int h = 0; h < kHours; ++h) {
      for (int k = 0; k < kCallKinds; ++k) chart->Today[h].Minutes[k] = day->Hours[h].Minutes[k];
    }
  }
  // Walks back from the end of the history and counts days that have a record, not calendar days,
  // so a gap in the history reaches further back. Today and later dates are skipped without using
  // up a place in the average.
  for (int i = history.DayCount - 1; i >= 0 && chart->AverageDays < kAverageDays; --i) {
    const DayRecord& day = history.Days[i];
    if (!DateBefore(day.Date, today)) continue;
    ++chart->AverageDays;
    if ((day.Flags & kDayFilledFromMailers) != 0) ++chart->FilledDays;
    for (int h = 0; h < kHours; ++h) {
      for (int k = 0; k < kCallKinds; ++k) chart->Average[h].Minutes[k] += day.Hours[h].Minutes[k];
    }
  }
  // The divisor has to be set before RaiseTop sees the average; otherwise the sum of several days
  // would count as one day's minutes and flatten the whole chart.
  for (int h = 0; h < kHours; ++h) {
    if (chart->AverageDays > 0)
      chart->Average[h].Divisor = static_cast<uint64_t>(chart->AverageDays);
    RaiseTop(chart->Today[h], chart);
    if (chart->AverageDays > 0) RaiseTop(chart->Average[h], chart);
  }
}

// The tops of a column's kinds, in steps of height.
void Heights(const Column& c, const Chart& chart, int out[kCallKinds]) {
  // Runs on through the kinds, so each height is the top of the stack so far and never lies below
  // the one before. Rounding the running sum, not each part, keeps the parts from adding up to
  // more than the column.
  uint64_t sum = 0;
  for (int k = 0; k < kCallKinds; ++k) {
    sum += c.Minutes[k];
    // No minutes anywhere leaves Top at 0, which would be a division by zero below.
    if (chart.Top == 0) {
      out[k] = 0;
      continue;
    }
    // round(sum / Divisor * steps / (Top / TopDivisor))
    const uint64_t num = 2 * sum * kChartSteps * chart.TopDivisor + c.Divisor * chart.Top;
    // Adding half of the denominator before dividing rounds to the nearest step. With Top 60 and
    // both divisors 1, a sum of 30 gives (60 * kChartSteps + 60) / 120, half the chart; the column
    // that set Top gives exactly kChartSteps.
    out[k] = static_cast<int>(num / (2 * c.Divisor * chart.Top));
  }
}

// The kind whose part of the column holds step s, or -1.
int KindAt(const int heights[kCallKinds], int s) {
  // Relies on the heights never falling. For {3, 3, 5}, step 2 is kind 0, step 3 is kind 2 and
  // step 5 is above the column; kind 1 is too small to get a step.
  for (int k = 0; k < kCallKinds; ++k) {
    if (s < heights[k]) return k;
  }
  return -1;
}

// One character shows two steps, counted from the bottom: the last row holds steps 0 and 1, and
// row 0 the highest two. When the lower step is empty the upper one is too, so a blank is enough.
void Cell(const int heights[kCallKinds], int row, ScreenBytes* line) {
  const int lower = KindAt(heights, 2 * (kChartRows - 1 - row));
  const int upper = KindAt(heights, 2 * (kChartRows - 1 - row) + 1);
  if (lower < 0) {
    line->Attribute(0x07);
    line->Byte(' ');
  } else if (upper == lower) {
    line->Attribute(kKindColours[lower]);
    line->Byte(kFullBlock);
  } else {
    // The half block takes the foreground colour below and the background colour above, so two
    // kinds can meet inside one character. Colour 1 below and 2 above give 0x21; with nothing
    // above, the background is black.
    const uint8_t back = upper < 0 ? 0 : kKindColours[upper];
    line->Attribute(static_cast<uint8_t>(back << 4 | kKindColours[lower]));
    line->Byte(kLowerHalf);
  }
}

void ChartRows(const Chart& chart, BufferedWriter* out) {
  int today[kHours][kCallKinds];
  int average[kHours][kCallKinds];
  for (int h = 0; h < kHours; ++h) {
    Heights(chart.Today[h], chart, today[h]);
    Heights(chart.Average[h], chart, average[h]);
  }
  ScreenBytes line;
  for (int row = 0; row < kChartRows; ++row) {
    line.Attribute(kLabelColour);
    if (row == 0) {
      // The scale to the nearest whole minute: 600/7 gives (1200 + 7) / 14 = 86. The cap of 9999
      // keeps the label to four columns, so that row 0 lines up with the five blanks of the other
      // rows.
      const uint64_t top = (2 * chart.Top + chart.TopDivisor) / (2 * chart.TopDivisor);
      line.Text(PadLeft(NumToText(static_cast<int32_t>(top > 9999 ? 9999 : top)), 4));
      line.Byte(' ');
    } else {
      line.Text("     ");
    }
    for (int h = 0; h < kHours; ++h) {
      Cell(today[h], row, &line);
      Cell(average[h], row, &line);
      if (h + 1 < kHours) {
        line.Attribute(0x07);
        line.Byte(' ');
      }
    }
    line.Line(out, TALVERO_HERE);
  }
}

ShortString DateText(const LocalDate& d) {
  ShortString t = NumToText(d.Day);
  t.Append(" ");
  // Month must be 1 to 12, as it indexes the table unchecked.
  t.Append(kMonthNames[d.Month - 1]);
  t.Append(" ");
  t.Append(NumToText(d.Year));
  return t;
}

// The totals of the days of a span.
struct Totals {
  uint32_t Calls[kCallKinds] = {0, 0, 0};
  uint32_t Minutes = 0;
};

// A date as a number in the dates' order (of valid dates).
int32_t DateKey(const LocalDate& d) { return d.Year * 512 + d.Month * 32 + d.Day; }

// The totals of one day, its hours summed once: those of DayRecord::Calls
// and DayRecord::Minutes.
Totals DayTotals(const DayRecord& d) {
  Totals t;
  for (const HourCounts& h : d.Hours) {
    for (int k = 0; k < kCallKinds; ++k) {
      t.Calls[k] += h.Calls[k];
      t.Minutes += h.Minutes[k];
    }
  }
  return t;
}

uint32_t AllCalls(const Totals& t) { return t.Calls[0] + t.Calls[1] + t.Calls[2]; }

ShortString Number(uint32_t n, uint8_t width) {
  // The cap keeps the value within int32_t and to eight digits, the width of the call columns.
  return PadLeft(NumToText(static_cast<int32_t>(n > 99999999 ? 99999999 : n)), width);
}

// The widths 14, 8, 8, 8, 8 and 9 match the heading line in TotalsTable, so change both together.
// The callers come as text because they may be "-" or end in "+".
ShortString TotalsRow(const char* label, const Totals& t, const ShortString& callers) {
  ShortString row(" " SCREEN_LIGHT_BLUE);
  row.Append(PadRight(ShortString(label), 14));
  row.Append(SCREEN_LIGHT_CYAN);
  row.Append(Number(t.Calls[kBbsCall], 8));
  row.Append(PadLeft(callers, 8));
  row.Append(Number(t.Calls[kMailerCall], 8));
  row.Append(Number(t.Calls[kBinkdSession], 8));
  row.Append(Number(t.Minutes, 9));
  return row;
}

// "-" when the number cannot be told, a "+" after it when it is a lower
// bound (names dropped for room), as this month's.
ShortString CallersText(const RecentCallers& callers) {
  if (callers.Known == CallersKnown::kUnknown) return ShortString("-");
  ShortString text = Number(callers.Count, 1);
  if (callers.Known == CallersKnown::kAtLeast) text.Append("+");
  return text;
}

void TotalsTable(const CallHistory& history, const LocalDate& today, BufferedWriter* out) {
  out->Line(" " SCREEN_LIGHT_BLUE "                 Calls Callers    Mail      IP  Minutes",
            TALVERO_HERE);
  const DayRecord* day = DayOf(history, today);
  const LocalDate yesterday = AddDays(today, -1);
  const DayRecord* before = DayOf(history, yesterday);
  int month_callers = 0;
  for (int i = 0; i < history.ThisMonth.Count; ++i) {
    if (history.ThisMonth.Entries[i].AllCalls() > 0) ++month_callers;
  }
  const bool month_known =
      history.ThisMonth.Year == today.Year && history.ThisMonth.Month == today.Month;
  // The rows' spans, from the first day to the last, and the busiest day
  // of the month up to today, in one pass over the days, each day's hours
  // summed once.
  enum { kToday, kYesterday, kWeek, kMonth, kThirty, kSpans };
  // Both ends of a span count, so 7 days start at today - 6: on 30 June the week starts on 24 June
  // and the 30 days on 1 June. The shifts go through AddDays because DateKey has gaps between
  // months: 31 January and 1 February differ by 2.
  const int32_t first[kSpans] = {DateKey(today), DateKey(yesterday), DateKey(AddDays(today, -6)),
                                 DateKey(LocalDate{today.Year, today.Month, 1}),
                                 DateKey(AddDays(today, -29))};
  const int32_t last[kSpans] = {DateKey(today), DateKey(yesterday), DateKey(today), DateKey(today),
                                DateKey(today)};
  int32_t earliest = first[0];
  // The month can start before the 30 days do: on 31 July these begin on 2 July, the month on 1
  // July.
  for (const int32_t f : first) earliest = f < earliest ? f : earliest;
  Totals totals[kSpans];
  const DayRecord* busiest = nullptr;
  Totals busiest_totals;
  for (int i = 0; i < history.DayCount; ++i) {
    const DayRecord& d = history.Days[i];
    const int32_t key = DateKey(d.Date);
    if (key < earliest || key > DateKey(today)) continue;
    const Totals t = DayTotals(d);
    for (int s = 0; s < kSpans; ++s) {
      if (key < first[s] || key > last[s]) continue;
      for (int k = 0; k < kCallKinds; ++k) totals[s].Calls[k] += t.Calls[k];
      totals[s].Minutes += t.Minutes;
    }
    // Of days with equal calls, the one met first stays. Days after today were passed over above.
    if (key >= first[kMonth] && (busiest == nullptr || AllCalls(t) > AllCalls(busiest_totals))) {
      busiest = &d;
      busiest_totals = t;
    }
  }
  out->Line(TotalsRow("Today", totals[kToday], day ? NumToText(day->Callers) : ShortString("0")),
            TALVERO_HERE);
  out->Line(TotalsRow("Yesterday", totals[kYesterday],
                      before ? NumToText(before->Callers) : ShortString("0")),
            TALVERO_HERE);
  // The callers of the last 7 and of the last 30 days, in one pass.
  const int spans[kMaxSpans] = {7, 30};
  RecentCallers callers[kMaxSpans];
  // The results are read in the order of spans: callers[0] for 7 days, callers[1] for 30.
  CallersOfSpans(history, today, spans, kMaxSpans, callers);
  out->Line(TotalsRow("Last 7 days", totals[kWeek], CallersText(callers[0])), TALVERO_HERE);
  ShortString month_text = month_known ? NumToText(month_callers) : ShortString("0");
  // The flag is heeded only when the record is of today's month; a record of another month shows
  // plain 0.
  if (month_known && (history.ThisMonth.Flags & kCallersDropped) != 0) month_text.Append("+");
  out->Line(TotalsRow("This month", totals[kMonth], month_text), TALVERO_HERE);
  out->Line(TotalsRow("Last 30 days", totals[kThirty], CallersText(callers[1])), TALVERO_HERE);

  ShortString line(" " SCREEN_LIGHT_BLUE "Busiest day of the month: " SCREEN_LIGHT_CYAN);
  // A day with a record but no calls also reads "none yet".
  if (busiest == nullptr || AllCalls(busiest_totals) == 0) {
    line.Append("none yet");
  } else {
    line.Append(DateText(busiest->Date));
    line.Append(": ");
    line.Append(Number(AllCalls(busiest_totals), 1));
    line.Append(" calls, ");
    line.Append(Number(busiest_totals.Minutes, 1));
    line.Append(" minutes");
  }
  out->Line(line, TALVERO_HERE);
}

ShortString BusiestHourLine(const Chart& chart) {
  int busiest = -1;
  for (int h = 0; h < kHours; ++h) {
    const uint64_t t = chart.Today[h].Total();
    // A tie keeps the earlier hour, and an hour without minutes is never chosen.
    if (t > 0 && (busiest < 0 || t > chart.Today[busiest].Total())) busiest = h;
  }
  ShortString line(" " SCREEN_LIGHT_BLUE "Busiest hour today: " SCREEN_LIGHT_CYAN);
  if (busiest < 0) {
    line.Append("no minutes online yet");
    return line;
  }
  line.Append(TwoDigits(busiest));
  line.Append(":00-");
  line.Append(TwoDigits(busiest));
  line.Append(":59, ");
  line.Append(NumToText(static_cast<int32_t>(chart.Today[busiest].Total())));
  line.Append(" minutes online");
  return line;
}

// The days filled at first use hold the mail and IP sessions alone.
ShortString AverageLine(int days, int filled) {
  ShortString line(" " SCREEN_LIGHT_BLUE);
  // Comes first, as filled days change the wording at any count: 3 days with 2 filled read "3 days
  // kept (2 of mail and IP alone) until 7 are". The texts spell out the 7 of kAverageDays and must
  // change with it.
  if (filled > 0) {
    line.Append("The average is drawn from ");
    line.Append(days < kAverageDays ? "" : "the last ");
    line.Append(NumToText(days));
    line.Append(days == 1 ? " day kept (" : " days kept (");
    line.Append(NumToText(filled));
    line.Append(" of mail and IP alone)");
    if (days < kAverageDays) line.Append(" until 7 are");
  } else if (days == 0) {
    line.Append("No earlier day is kept yet: the right column of each hour is empty");
  } else if (days < kAverageDays) {
    line.Append("The average is drawn from ");
    line.Append(NumToText(days));
    line.Append(days == 1 ? " day kept" : " days kept");
    line.Append("; it takes 7 once the history holds them");
  } else {
    line.Append("The average is drawn from the last 7 days kept");
  }
  return line;
}

}  // namespace

void WriteActivityScreen(const CallHistory& history, const LocalDate& today) {
  const ScreenFile screen = ScreenFileFor(kActivityName, kActivityTemp);
  ConsoleLine("writing " + TextPath + kActivityName);
  RefuseReadOnly(screen, kActivityName);
  Chart chart;
  MakeChart(history, today, &chart);

  // Held: an unchanged screen is never written (PutHeldScreenInPlace).
  BufferedWriter out(screen.Temp);
  KeepForPage(&out, &ActivityKept);
  out.Line(SCREEN_CLEAR, TALVERO_HERE);
  // The title's own length includes the colour code, so the room for the name is worked out from
  // the visible text: "31 Dec 2024" has 11 characters and leaves 80 - 24 - 11 = 45.
  ShortString title(" " SCREEN_LIGHT_CYAN "Activity by hour, ");
  title.Append(DateText(today));
  title.Append(", at ");
  // At most 80 columns: " Activity by hour, " and ", at " take 24.
  out.Line(title + LeftPart(static_cast<uint8_t>(80 - 24 - DateText(today).length()),
                            ScreenSafeText(BbsName)),
           TALVERO_HERE);
  ScreenBytes legend;
  legend.Byte(' ');
  // Indexed by kind like kKindColours, so both must keep the same order.
  static const char* const kKindNames[kCallKinds] = {" BBS calls  ", " mailer calls  ",
                                                     " binkd sessions  "};
  for (int k = 0; k < kCallKinds; ++k) {
    legend.Attribute(kKindColours[k]);
    legend.Byte(kFullBlock);
    legend.Attribute(kLabelColour);
    legend.Text(kKindNames[k]);
  }
  legend.Text("(minutes: today | average)");
  legend.Line(&out, TALVERO_HERE);
  ChartRows(chart, &out);
  // Five columns, as wide as the chart's scale label, put the two digits of each hour under its
  // today and average cells.
  ShortString labels(" " SCREEN_LIGHT_BLUE "    ");
  for (int h = 0; h < kHours; ++h) {
    labels.Append(TwoDigits(h));
    if (h + 1 < kHours) labels.Append(" ");
  }
  out.Line(labels, TALVERO_HERE);
  out.Line(BusiestHourLine(chart), TALVERO_HERE);
  out.Line(AverageLine(chart.AverageDays, chart.FilledDays), TALVERO_HERE);
  out.Line("", TALVERO_HERE);
  TotalsTable(history, today, &out);
  out.Text(kClosingPrompt, TALVERO_HERE);
  out.Close(TALVERO_HERE);
  KeepWritten(out, &ActivityKept);
  PutHeldScreenInPlace(screen, &out, TALVERO_HERE);
}

}  // namespace talvero
