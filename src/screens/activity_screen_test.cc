#include "screens/activity_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "history/call_days.h"
#include "screens/topcall_screen.h"
#include "testing/screen_fixtures.h"

namespace talvero {
namespace {

// The shown width of each row: colour codes take no column, nor the
// prompt's closing bytes.
std::vector<size_t> RowWidths(const std::string& screen) {
  std::vector<size_t> widths;
  for (const std::string& row : ScreenLines(Visible(screen))) {
    widths.push_back(row.size() - std::count(row.begin(), row.end(), '\x0C') -
                     std::count(row.begin(), row.end(), '\x01'));
  }
  return widths;
}

// The largest values a history holds and the longest BBS name still give
// screens of 24 rows and the prompt, each of at most 80 columns.
TEST(HistoryScreensTest, LargestValuesStayWithinTheScreen) {
  ScreenRun run;
  run.sys.set_today({2026, 12, 3});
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
    const std::string screen = GetFile(run.text_path + name);
    const std::vector<size_t> widths = RowWidths(screen);
    EXPECT_EQ(widths.size(), 25u) << name;
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_LE(widths[i], 80u) << name << " row " << i;
    EXPECT_EQ(screen.substr(screen.size() - 20), " \x0B[0DPress [Enter]\x01\x0C") << name;
  }
}

// The three top lists of a long table with many ties, callers of a few
// cities in runs and scattered, against the table sorted here: by calls
// (then minutes, then name), by minutes (then calls, then name), and the
// cities by their callers' calls (then name).
TEST(HistoryScreensTest, TopListsAreThoseOfTheTableSorted) {
  ScreenRun run;
  run.sys.set_today({2026, 12, 20});
  BbsName = ShortString("Board");
  static CallHistory h;
  struct Row {
    std::string Name, City;
    uint32_t Calls, Minutes;
  };
  const char* const kCities[] = {"Oslo", "Turku", "Umea", "Bergen", "Lulea", "Kiruna", "Tromso"};
  for (int seed = 1; seed <= 4; ++seed) {
    ClearHistory(&h);
    h.LastRun = {2026, 12, 20};
    MonthCallers& m = h.ThisMonth;
    m.Year = 2026;
    m.Month = 12;
    std::vector<Row> rows;
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u;
    const int count = seed == 4 ? kMaxMonthCallers : 300 * seed;
    for (int i = 0; i < count; ++i) {
      x = x * 1103515245u + 12345u;
      CallerCount& c = m.Entries[m.Count++];
      c = CallerCount();
      char name[16];
      std::snprintf(name, sizeof name, "Caller %04d", (i * 7919) % 10000);
      c.Name = BoundedString<35>(name);
      // Runs of one city, and now and then another between them.
      const int city = (x >> 7) % 5 == 0 ? static_cast<int>((x >> 11) % 7) : (i / 9) % 7;
      c.City = BoundedString<25>(kCities[city]);
      c.Calls = static_cast<uint16_t>((x >> 16) % (seed * 6));
      c.Minutes = (x >> 20) % (seed * 20);
      c.TodayCalls = static_cast<uint16_t>(i % 5 == 0 ? (x >> 3) % 3 : 0);
      c.TodayMinutes = static_cast<uint16_t>(c.TodayCalls * 4);
      rows.push_back({name, kCities[city], c.AllCalls(), c.AllMinutes()});
    }
    WriteTopCallScreen(h, {2026, 12, 20});

    std::vector<Row> listed;
    std::map<std::string, uint32_t> city_calls;
    for (const Row& r : rows) {
      if (r.Calls == 0) continue;
      listed.push_back(r);
      city_calls[r.City] += r.Calls;
    }
    std::vector<Row> by_calls = listed, by_minutes = listed;
    std::sort(by_calls.begin(), by_calls.end(), [](const Row& a, const Row& b) {
      if (a.Calls != b.Calls) return a.Calls > b.Calls;
      if (a.Minutes != b.Minutes) return a.Minutes > b.Minutes;
      return a.Name < b.Name;
    });
    std::sort(by_minutes.begin(), by_minutes.end(), [](const Row& a, const Row& b) {
      if (a.Minutes != b.Minutes) return a.Minutes > b.Minutes;
      if (a.Calls != b.Calls) return a.Calls > b.Calls;
      return a.Name < b.Name;
    });
    std::vector<std::pair<std::string, uint32_t>> cities(city_calls.begin(), city_calls.end());
    std::sort(cities.begin(), cities.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    const auto entry = [](size_t rank, const std::string& name, uint32_t n) {
      char t[64];
      std::snprintf(t, sizeof t, "%2zu %-15s %6u", rank, name.c_str(), n);
      return std::string(t);
    };
    const std::vector<std::string> screen =
        ScreenLines(Visible(GetFile(run.text_path + "TOPCALL.ASC")));
    size_t at = 0;
    while (at < screen.size() && screen[at].find("By calls") == std::string::npos) ++at;
    ASSERT_LT(at + 10, screen.size()) << seed;
    for (size_t r = 0; r < 10; ++r) {
      std::string want = " ";
      want += r < by_calls.size() ? entry(r + 1, by_calls[r].Name, by_calls[r].Calls)
                                  : std::string(25, ' ');
      want += r < by_minutes.size() ? entry(r + 1, by_minutes[r].Name, by_minutes[r].Minutes)
                                    : std::string(25, ' ');
      if (r < cities.size()) want += entry(r + 1, cities[r].first, cities[r].second);
      want.erase(want.find_last_not_of(' ') + 1);
      EXPECT_EQ(screen[at + 1 + r], want) << "seed " << seed << " rank " << r + 1;
    }
  }
}

// Cities alike but for one byte, at their beginning, middle or end, of
// lengths below 8, to 16 and past it, one after another in the table: each
// city's calls are its own.
TEST(HistoryScreensTest, CitiesAlikeButForOneByteAreApart) {
  ScreenRun run;
  run.sys.set_today({2026, 12, 20});
  BbsName = ShortString("Board");
  static CallHistory h;
  ClearHistory(&h);
  h.LastRun = {2026, 12, 20};
  MonthCallers& m = h.ThisMonth;
  m.Year = 2026;
  m.Month = 12;
  // Pairs of cities, each pair in runs of one and of two: A B A A B B.
  const char* const kCities[][2] = {{"Kristiansand", "Kristiansund"},
                                    {"Sankt Petersburg", "Sankt Peterzburg"},
                                    {"Frankfurt am Main Nord", "Frankfurt am Main Sued"},
                                    {"Hammerfest", "Hammerfesu"},
                                    {"Umea", "Xmea"}};
  std::map<std::string, uint32_t> city_calls;
  for (int i = 0; i < 60; ++i) {
    const int run = i % 6;
    const char* city = kCities[(i / 6) % 5][run == 1 || run == 4 || run == 5 ? 1 : 0];
    CallerCount& c = m.Entries[m.Count++];
    c = CallerCount();
    char name[16];
    std::snprintf(name, sizeof name, "Caller %02d", i);
    c.Name = BoundedString<35>(name);
    c.City = BoundedString<25>(city);
    c.Calls = static_cast<uint16_t>(1 + (i * 13) % 7);
    c.Minutes = 1;
    city_calls[city] += c.Calls;
  }
  WriteTopCallScreen(h, {2026, 12, 20});

  std::vector<std::pair<std::string, uint32_t>> cities(city_calls.begin(), city_calls.end());
  ASSERT_EQ(cities.size(), 10u);
  std::sort(cities.begin(), cities.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  const std::vector<std::string> screen =
      ScreenLines(Visible(GetFile(run.text_path + "TOPCALL.ASC")));
  size_t at = 0;
  while (at < screen.size() && screen[at].find("By calls") == std::string::npos) ++at;
  ASSERT_LT(at + 10, screen.size());
  for (size_t r = 0; r < 10; ++r) {
    char want[64];
    std::snprintf(want, sizeof want, "%2zu %-15s %6u", r + 1, cities[r].first.substr(0, 15).c_str(),
                  cities[r].second);
    // The cities' column follows the two lists of callers, 25 columns each.
    ASSERT_GT(screen[at + 1 + r].size(), 51u);
    EXPECT_EQ(screen[at + 1 + r].substr(51), want) << "rank " << r + 1;
  }
}

}  // namespace
}  // namespace talvero
