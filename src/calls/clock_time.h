// Clock-time arithmetic on HH:MM texts, read by position: the hour is the
// number of the first two bytes, the minute that of the last two.
#ifndef TALVERO_CALLS_CLOCK_TIME_H_
#define TALVERO_CALLS_CLOCK_TIME_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

// start moved on by minutes, one minute at a time, wrapping at midnight.
ShortString AddMinutes(const ShortString& start, uint16_t minutes);

// hour * 60 + minute of a clock text, read by position.
uint32_t MinuteOfDay(const ShortString& text);

// Minutes one call counts: from its start to its end, at least 1, and at most
// 1440 for an end time that the stepping would never reach.
uint32_t CallMinutes(const ShortString& start, const ShortString& end);

// The online minutes of entries 1..CallCount: CallMinutes of each call, and
// for the sessions timed to the second (Seconds >= 0) their seconds summed
// and rounded to the nearest minute, half a minute up.
uint32_t TotalOnlineMinutes();

// A count of minutes as the screens show it: "N mins" up to 60 minutes,
// "H hrs M mins" above.
ShortString OnlineText(uint32_t minutes);

// OnlineText of TotalOnlineMinutes.
ShortString TotalOnlineText();

}  // namespace talvero

#endif  // TALVERO_CALLS_CLOCK_TIME_H_
