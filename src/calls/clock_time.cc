#include "calls/clock_time.h"

#include "calls/call_table.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

// A whole day: the most minutes one call can count.
constexpr uint16_t kMinutesPerDay = 1440;
constexpr uint16_t kMaxCallMinutes = kMinutesPerDay;

// Hour and minute of a clock text, read by position: the first two bytes and
// the last two (LeftPart and RightPart, read in place: a text of two bytes
// or fewer is all hour and no minute). A part that is not a number reads
// as 0.
void ReadClock(const ShortString& text, uint16_t* hour, uint16_t* minute) {
  const int len = text.length();
  *hour = TextToNum(text.data(), len < 2 ? len : 2);
  *minute = len <= 2 ? 0 : TextToNum(text.data() + len - 2, 2);
}

}  // namespace

ShortString AddMinutes(const ShortString& start, uint16_t minutes) {
  uint16_t hour;
  uint16_t minute;
  ReadClock(start, &hour, &minute);
  // Step one minute at a time, testing right after each increment, so that
  // the parts of a damaged start text come back into range as they wrap.
  uint32_t left = minutes;
  while (left > 0 && (hour > 23 || minute > 59)) {
    ++minute;
    if (minute > 59) {
      minute = 0;
      ++hour;
      if (hour > 23) hour = 0;
    }
    --left;
  }
  // Once both parts are in range the stepping is plain clock arithmetic, so
  // the remaining steps are taken at once: a history file full of damaged
  // durations costs no more than any other.
  if (left > 0) {
    uint32_t clock = (hour * 60u + minute + left) % kMinutesPerDay;
    hour = static_cast<uint16_t>(clock / 60);
    minute = static_cast<uint16_t>(clock % 60);
  }
  return TwoDigits(hour) + ":" + TwoDigits(minute);
}

uint32_t MinuteOfDay(const ShortString& text) {
  uint16_t hour;
  uint16_t minute;
  ReadClock(text, &hour, &minute);
  return hour * 60u + minute;
}

uint32_t CallMinutes(const ShortString& start, const ShortString& end) {
  uint16_t h;
  uint16_t m;
  uint16_t eh;
  uint16_t em;
  ReadClock(start, &h, &m);
  ReadClock(end, &eh, &em);
  // Either part being behind keeps the stepping going. An end time with an
  // hour above 23 or a minute above 59 is never met, so the count stops
  // after a whole day.
  if (h <= 23 && m <= 59) {
    // A start on the clock stays on it, and the stepping stops at the first
    // minute of an hour from eh on whose minute is em or later; counted at
    // once.
    uint32_t n;
    if (eh > 23 || em > 59) {
      n = kMaxCallMinutes;
    } else if (h >= eh && m >= em) {
      n = 0;
    } else if (h >= eh) {
      n = em - m;  // later in the same hour
    } else {
      n = (eh * 60u + em) - (h * 60u + m);
    }
    return n == 0 ? 1 : n;
  }
  // A start off the clock (a damaged record): minute by minute.
  uint16_t n = 0;
  while ((h < eh || m < em) && n < kMaxCallMinutes) {
    ++n;
    ++m;
    if (m == 60) {
      m = 0;
      ++h;
      if (h == 24) h = 0;
    }
  }
  if (n == 0) n = 1;
  return n;
}

uint32_t TotalOnlineMinutes() {
  uint32_t minutes = 0;
  uint64_t seconds = 0;
  for (int i = 1; i <= CallCount; ++i) {
    const CallEntry& e = CallAt(i);
    if (e.Seconds >= 0) {
      seconds += static_cast<uint32_t>(e.Seconds);
    } else {
      minutes += CallMinutes(e.StartTime, e.EndTime);
    }
  }
  // The timed sessions' seconds are summed first and rounded once, half a
  // minute up: a day of five-second polls counts what they took.
  return minutes + static_cast<uint32_t>((seconds + 30) / 60);
}

ShortString OnlineText(uint32_t total) {
  if (total <= 60) return NumToText(static_cast<int32_t>(total)) + " mins";
  return NumToText(static_cast<int32_t>(total / 60)) + " hrs " +
         NumToText(static_cast<int32_t>(total % 60)) + " mins";
}

ShortString TotalOnlineText() {
  // At most 800 calls of 1440 minutes each (a timed session lies within
  // one day): the total fits a signed 32-bit value with room to spare.
  return OnlineText(TotalOnlineMinutes());
}

}  // namespace talvero
