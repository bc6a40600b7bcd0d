// The clock, the program's own path and the exit on Windows.
#include "platform/native_platform.h"
#include "platform/windows/internal.h"

namespace talvero {

LocalDate NativePlatform::Today() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  LocalDate date;
  date.Year = local.wYear;
  date.Month = local.wMonth;
  date.Day = local.wDay;
  return date;
}

LocalTime NativePlatform::Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  LocalTime now;
  now.Date.Year = local.wYear;
  now.Date.Month = local.wMonth;
  now.Date.Day = local.wDay;
  now.Hour = local.wHour;
  now.Minute = local.wMinute;
  now.Second = local.wSecond;
  // The bias is UTC minus local time, in minutes, daylight saving included.
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  long bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  now.UtcOffsetMinutes = kind == TIME_ZONE_ID_INVALID ? 0 : static_cast<int>(-bias);
  return now;
}

int64_t NativePlatform::Milliseconds() { return static_cast<int64_t>(GetTickCount64()); }

void NativePlatform::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  // An interrupt ends the wait early; the caller looks at it.
  HANDLE wake = windows::WakeEvent();
  if (wake == nullptr) {
    ::Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  WaitForSingleObject(wake, static_cast<DWORD>(milliseconds));
}

size_t NativePlatform::ProgramPath(char* buf, size_t cap) {
  if (cap == 0) return 0;
  // Asked in wide characters and given in the code page of the file
  // calls, so that the control file's name is the program directory's.
  constexpr DWORD kRoom = 4096;
  wchar_t w[kRoom];
  DWORD wn = GetModuleFileNameW(nullptr, w, kRoom);
  if (wn == 0 || wn >= kRoom) return 0;
  char path[kRoom * 2];
  size_t n = windows::ToFileCodePage(w, wn, path, sizeof path);
  if (n > cap) n = cap;
  for (size_t i = 0; i < n; ++i) buf[i] = path[i];
  return n;
}

void NativePlatform::Exit(int code) {
  RestoreConsole();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace talvero
