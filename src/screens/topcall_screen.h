// TOPCALL.ASC, with STATS: the top 10 BBS callers of this month by calls
// and by minutes online, and the top 10 cities (the city of the caller
// text) by calls, side by side, from the call history's caller tables
// (call_days.h). The names of HIDE lines are left out. In the first 7 days
// of a month last month's lists follow this month's. A screen in the format
// of the others, at most 80 columns and 24 rows before the closing prompt.
#ifndef TALVERO_SCREENS_TOPCALL_SCREEN_H_
#define TALVERO_SCREENS_TOPCALL_SCREEN_H_

#include "history/call_days.h"
#include "platform/platform.h"

namespace talvero {

constexpr char kTopCallName[] = "TOPCALL.ASC";
constexpr char kTopCallTemp[] = "TOPCALL.NEW";
constexpr char kTopCallPage[] = "TOPCALL.HTM";
constexpr char kTopCallPageTemp[] = "TOPCALL.HTN";
constexpr int kTopCount = 10;

void WriteTopCallScreen(const CallHistory& history, const LocalDate& today);

}  // namespace talvero

#endif  // TALVERO_SCREENS_TOPCALL_SCREEN_H_
