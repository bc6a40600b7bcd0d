#include "screens/activity_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "calls/call_table.h"
#include "history/call_days.h"
#include "screens/topcall_screen.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// The shown width of each row: colour codes take no column.
std::vector<size_t> RowWidths(const std::string& screen) {
  std::vector<size_t> widths{0};
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\x0B' && i + 3 < screen.size() && screen[i + 1] == '[') {
      i += 3;
    } else if (screen[i] == '\r' && i + 1 < screen.size() && screen[i + 1] == '\n') {
      widths.push_back(0);
      ++i;
    } else if (screen[i] != '\x0C' && screen[i] != '\x01') {
      ++widths.back();
    }
  }
  return widths;
}

// The largest values a history holds and the longest BBS name still give
// screens of 24 rows and the prompt, each of at most 80 columns.
TEST(HistoryScreensTest, LargestValuesStayWithinTheScreen) {
  TempDir dir;
  TestPlatform sys;
  sys.set_today({2026, 12, 3});
  TextPath = ShortString((dir.path() + "/").c_str());
  BbsName = ShortString(std::string(80, 'N').c_str());
  static CallHistory h;
  ClearHistory(&h);
  h.LastRun = {2026, 12, 3};
  for (int d = 0; d < 3; ++d) {
    DayRecord& r = h.Days[h.DayCount++];
    r = DayRecord();
    r.Date = {2026, 12, 1 + d};
    for (auto& hour : r.Hours) {
      for (int k = 0; k < kCallKinds; ++k) {
        hour.Calls[k] = 65535;
        hour.Minutes[k] = 4000000;
      }
    }
    r.Callers = 65535;
  }
  for (MonthCallers* m : {&h.ThisMonth, &h.LastMonth}) {
    m->Year = 2026;
    m->Month = m == &h.ThisMonth ? 12 : 11;
    m->Count = 20;
    for (int i = 0; i < 20; ++i) {
      m->Entries[i] = CallerCount();
      m->Entries[i].Name = BoundedString<35>(std::string(35, static_cast<char>('A' + i)).c_str());
      m->Entries[i].City = BoundedString<25>(std::string(25, static_cast<char>('a' + i)).c_str());
      m->Entries[i].Calls = 65535;
      m->Entries[i].Minutes = 4000000000u;
    }
    m->Flags = kCallersDropped;
  }
  WriteActivityScreen(h, {2026, 12, 3});
  WriteTopCallScreen(h, {2026, 12, 3});
  for (const char* name : {"ACTIVITY.ASC", "TOPCALL.ASC"}) {
    const std::string screen = GetFile(dir.path() + "/" + name);
    const std::vector<size_t> widths = RowWidths(screen);
    EXPECT_EQ(widths.size(), 25u) << name;
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_LE(widths[i], 80u) << name << " row " << i;
    EXPECT_EQ(screen.substr(screen.size() - 20), " \x0B[0DPress [Enter]\x01\x0C") << name;
  }
}

}  // namespace
}  // namespace talvero
