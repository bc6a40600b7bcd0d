// Writes a call history of 400 days, the most it keeps, ending yesterday,
// with full caller tables (each name with the days it called), into FILE: the history the STATS
// benchmark's runs read and add today to. Usage: make_calldays FILE YEAR MONTH DAY   (today's date)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/call_days.h"

namespace {

talvero::CallHistory history;
uint8_t bytes[talvero::kMaxCallDaysSize];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_calldays FILE YEAR MONTH DAY\n");
    return 2;
  }
  const talvero::LocalDate today{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
  talvero::ClearHistory(&history);
  talvero::LocalDate d = talvero::AddDays(today, -talvero::kMaxDays);
  for (int i = 0; i < talvero::kMaxDays; ++i, d = talvero::AddDays(d, 1)) {
    talvero::DayRecord& r = history.Days[i];
    r.Date = d;
    for (int h = 0; h < talvero::kHours; ++h) {
      for (int k = 0; k < talvero::kCallKinds; ++k) {
        r.Hours[h].Calls[k] = static_cast<uint16_t>((i + h + k) % 5);
        r.Hours[h].Minutes[k] = static_cast<uint32_t>((i * 7 + h * 3 + k) % 90);
      }
    }
    r.Callers = static_cast<uint16_t>(r.Calls(talvero::kBbsCall) / 2);
  }
  history.DayCount = talvero::kMaxDays;
  history.LastRun = talvero::AddDays(today, -1);
  talvero::MonthCallers* months[] = {&history.ThisMonth, &history.LastMonth};
  for (int m = 0; m < 2; ++m) {
    const talvero::LocalDate of = m == 0 ? history.LastRun : talvero::AddDays(history.LastRun, -31);
    months[m]->Year = of.Year;
    months[m]->Month = of.Month;
    months[m]->Count = talvero::kMaxMonthCallers;
    for (int i = 0; i < talvero::kMaxMonthCallers; ++i) {
      talvero::CallerCount& c = months[m]->Entries[i];
      c.Name = talvero::BoundedString<35>(("Caller " + std::to_string(i)).c_str());
      c.City = "Somewhere";
      c.Calls = static_cast<uint16_t>(1 + i % 40);
      c.Minutes = static_cast<uint32_t>(5 + i % 300);
      // Days of the month up to the last run's (of last month's table, any
      // of its days), and of the month before.
      const int last = m == 0 ? history.LastRun.Day : 28;
      c.Days = talvero::DayBit(1 + i % last) | talvero::DayBit(1 + (i * 7) % last);
      c.DaysBefore = talvero::DayBit(1 + (i * 3) % 28);
    }
  }
  const size_t size = talvero::EncodeHistory(history, bytes);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(bytes, 1, size, f) != size || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_calldays: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
