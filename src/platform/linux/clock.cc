// The clock and the exit on Linux: localtime for the date, the monotonic
// clock for waits. The program's path: program_path.cc.
#include <unistd.h>

#include <ctime>

#include "platform/linux/internal.h"
#include "platform/native_platform.h"

namespace talvero {

namespace posix {

LocalDate LocalDateOf(time_t t) {
  LocalDate date;
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return date;
  date.Year = local.tm_year + 1900;
  date.Month = local.tm_mon + 1;
  date.Day = local.tm_mday;
  return date;
}

}  // namespace posix

LocalDate NativePlatform::Today() {
  const LocalDate today = posix::LocalDateOf(time(nullptr));
  // A clock beyond the calendar's reach is taken for its first day.
  return today.Known() ? today : LocalDate{1970, 1, 1};
}

LocalTime NativePlatform::Now() {
  LocalTime now;
  const time_t t = time(nullptr);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) {
    now.Date = LocalDate{1970, 1, 1};
    return now;
  }
  now.Date.Year = local.tm_year + 1900;
  now.Date.Month = local.tm_mon + 1;
  now.Date.Day = local.tm_mday;
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  now.Second = local.tm_sec;
  now.UtcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return now;
}

int64_t NativePlatform::Milliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void NativePlatform::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // An interrupt ends the wait early; the caller looks at it.
  nanosleep(&ts, nullptr);
}

void NativePlatform::Exit(int code) {
  ResetConsoleColour();
  // A lock file is not the kernel's: it goes before the process does.
  ReleaseLocks();
  _exit(code);
}

}  // namespace talvero
