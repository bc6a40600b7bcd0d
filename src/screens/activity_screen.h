// ACTIVITY.ASC, with STATS: the hours of the day as a bar chart, and the
// totals of today, yesterday, the last 7 days, this month and the last 30
// days, drawn from the call history (call_days.h). A screen in the format
// of the others (screen_decoder.h), at most 80 columns and 24 rows before
// the closing prompt:
//   row 1      ^L
//   row 2      the title
//   row 3      the colours' legend
//   rows 4-13  the chart: per hour a column pair, today's minutes online on
//              the left and the average of the last 7 days kept before
//              today on the right, BBS calls, mailer calls and binkd
//              sessions stacked from the bottom in that order, each in its
//              colour; each row is two steps of height (the lower and the
//              upper half of a character cell); the tallest column is the
//              chart's height. The top row begins with the minutes of the
//              chart's height.
//   row 14     the hours' labels, under the left column of each pair
//   row 15     the busiest hour of today
//   row 16     how many days the average is drawn from, and how many of
//              them were filled from the mailer files at first use
//   row 17     empty
//   rows 18-23 the totals' table; its callers of the last 7 and 30 days as
//              CallersOfDays tells them (recent_callers.h): "-" when they
//              cannot be told, a "+" after a lower bound, as after this
//              month's when names were dropped for room
//   row 24     the busiest day of this month
// A column's stacked heights are cumulative: the top of the k-th kind is
// round(the minutes of kinds 1..k * 20 / the chart's height in minutes),
// halves rounded up.
#ifndef TALVERO_SCREENS_ACTIVITY_SCREEN_H_
#define TALVERO_SCREENS_ACTIVITY_SCREEN_H_

#include "history/call_days.h"
#include "platform/platform.h"

namespace talvero {

constexpr char kActivityName[] = "ACTIVITY.ASC";
constexpr char kActivityTemp[] = "ACTIVITY.NEW";
constexpr char kActivityPage[] = "ACTIVITY.HTM";
constexpr char kActivityPageTemp[] = "ACTIVITY.HTN";

// The chart's rows, its steps of height, and where the first hour's
// column pair begins (from 1).
constexpr int kChartRows = 10;
constexpr int kChartSteps = 2 * kChartRows;
constexpr int kChartFirstColumn = 6;
// The kinds' colours (PC text attributes 1-7, so that each may also be a
// cell's background): BBS calls cyan, mailer calls green, binkd sessions
// brown.
constexpr uint8_t kKindColours[kCallKinds] = {0x3, 0x2, 0x6};
// The average is of at most this many days kept before today.
constexpr int kAverageDays = 7;

void WriteActivityScreen(const CallHistory& history, const LocalDate& today);

}  // namespace talvero

#endif  // TALVERO_SCREENS_ACTIVITY_SCREEN_H_
