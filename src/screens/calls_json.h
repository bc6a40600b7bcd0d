// CALLS.JSON: today's calls as a feed for the board's web site, written
// beside the web pages (web_pages.h) by every run with HTMLPATH.
//
// One JSON object in UTF-8 (code page 437 converted), a stable format:
//   "format"   "talvero-calls"
//   "version"  1; raised only when a field changes its meaning or goes
//   "bbs"      the BBS name
//   "made"     the time of the run, local, ISO 8601 with its offset
//              ("2026-12-14T14:05:09+01:00")
//   "calls", "bbs_calls"  the counts of the screens (calls, not rows)
//   "online"   the online total as the screens show it ("1 hrs 5 mins"),
//   "online_minutes" and as a number
//   "collapse" COLLAPSE's minutes, or null
//   "rows"     today's rows in the order of TODAYS.ASC (HIDE and COLLAPSE
//              applied), each an object of:
//     "start", "end"  HH:MM, as the row shows them
//     "caller"  the caller's name and city (bbs), or the names of the
//               remote system (mailer, ip), without the node tag and the
//               spaces that pad them
//     "node"    the node tag, or null for a call of the BBS
//     "line"    the line number
//     "speed"   the speed as logged, or null for a session over the
//               internet
//     "label"   the LINE label the Baud column shows in place of the speed,
//               or null
//     "source"  "bbs", "mailer" or "ip"
//     "count"   the calls folded into the row (1 for a row of one call)
// Bytes a caller could use to place display codes show as "?", as on the
// screens; every character JSON wants escaped is escaped.
#ifndef TALVERO_SCREENS_CALLS_JSON_H_
#define TALVERO_SCREENS_CALLS_JSON_H_

#include "platform/platform.h"
#include "screens/html_page.h"

namespace talvero {

constexpr char kCallsJson[] = "CALLS.JSON";
constexpr char kCallsJsonTemp[] = "CALLS.JSN";

// The feed of entries 1..CallCount, folded into rows as the screens are,
// made at `made`.
void PutCallsJson(PageSink* sink, const LocalTime& made);

}  // namespace talvero

#endif  // TALVERO_SCREENS_CALLS_JSON_H_
