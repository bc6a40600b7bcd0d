// The table of today's calls and the other process-wide values of a run.
//
// CallTable holds 800 entries numbered from 1; entries 1..CallCount are in
// use. Readers append with AddCall, SortCalls orders by start time, and the
// screen writers only read.
#ifndef TALVERO_CALLS_CALL_TABLE_H_
#define TALVERO_CALLS_CALL_TABLE_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

constexpr int kCallTableSize = 800;

// Where a call was read: the BBS's last-callers file, a mailer history
// file, a binkd log.
enum class CallSource : uint8_t { kBbs, kMailer, kIp };

struct CallEntry {
  BoundedString<5> StartTime;  // HH:MM, the ordering key
  BoundedString<5> EndTime;    // HH:MM
  int32_t Baud = 0;            // speed as the source gives it
  uint8_t Line = 0;            // line the call came in on
  BoundedString<55> Caller;    // caller text as the source builds it
  bool OverIp = false;         // a mailer session over the internet: the
                               // Baud column shows "IP", not the speed
  bool FromBbs = false;        // a call of the BBS's last-callers file, whose
  BoundedString<35> Name;      // caller name and city these are, whole
  BoundedString<25> City;
  CallSource Source = CallSource::kBbs;
  // Who called, as repeats of one caller are told apart: the caller's name
  // of a BBS call, the node tag of a mailer's or binkd's (the tag also ends
  // Caller, as " [" Tag "]").
  BoundedString<40> Who;
  // A binkd session is timed to the second: its length; -1 for the calls
  // that count whole minutes from StartTime to EndTime.
  int32_t Seconds = -1;
};

extern CallEntry CallTable[kCallTableSize];
extern uint16_t CallCount;
extern uint16_t BbsCallCount;
extern ShortString BbsName;
extern ShortString TextPath;
extern BoundedString<2> TodayDay;
// The HTMLPATH directory of the screens' web pages, completed as TextPath
// is; the pages are written only when a HTMLPATH line was read.
extern ShortString HtmlPath;
extern bool HtmlPages;
// A STATS line was read: the run keeps the call history and its screens.
extern bool KeepStats;

// Entry i, 1 <= i <= CallCount.
inline CallEntry& CallAt(int i) { return CallTable[i - 1]; }

// Raises CallCount and gives the new last entry, cleared; nullptr when all
// 800 entries are in use (nothing is stored or counted then).
CallEntry* AddCall();

// "Sorting (N calls)" on the console, then OrderCalls.
void SortCalls();
// Orders entries 1..CallCount by StartTime; entries with equal start times
// keep their order.
void OrderCalls();

// Resets every process-wide value to zero or empty, the HIDE names
// included (used by StartUp).
void ClearCallTable();

}  // namespace talvero

#endif  // TALVERO_CALLS_CALL_TABLE_H_
