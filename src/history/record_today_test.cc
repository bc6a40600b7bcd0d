#include "history/record_today.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "history/call_days.h"

namespace talvero {
namespace {

constexpr LocalDate kDay{2026, 12, 30};

// A caller of the model: the counts of one name.
struct ModelCaller {
  std::string Name;
  int Calls = 0;
  int TodayCalls = 0;
};

// The rules for the month's callers on a run of the same day, written
// plainly: today's counts go, and with them the names only today gave;
// the names the table holds count first (the first entry of a name); then
// each other call in order finds its name or takes a new entry at the end;
// a full table makes room by dropping the first name of the fewest calls
// among those without a call today, or leaves the call out.
std::vector<ModelCaller> ModelRun(std::vector<ModelCaller> month,
                                  const std::vector<std::string>& calls, bool* dropped) {
  std::vector<ModelCaller> kept;
  for (ModelCaller c : month) {
    c.TodayCalls = 0;
    if (c.Calls != 0) kept.push_back(c);
  }
  const auto find = [&](const std::string& name) -> int {
    for (size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].Name == name) return static_cast<int>(i);
    }
    return -1;
  };
  std::vector<bool> counted(calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    const int at = find(calls[i]);
    if (at < 0) continue;
    ++kept[at].TodayCalls;
    counted[i] = true;
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    if (counted[i]) continue;
    int at = find(calls[i]);
    if (at < 0) {
      if (kept.size() == kMaxMonthCallers) {
        *dropped = true;
        int fewest = -1;
        for (size_t j = 0; j < kept.size(); ++j) {
          if (kept[j].TodayCalls != 0) continue;
          if (fewest < 0 || kept[j].Calls < kept[fewest].Calls) fewest = static_cast<int>(j);
        }
        if (fewest < 0) continue;
        kept.erase(kept.begin() + fewest);
      }
      kept.push_back({calls[i], 0, 0});
      at = static_cast<int>(kept.size()) - 1;
    }
    ++kept[at].TodayCalls;
  }
  return kept;
}

// Runs of one day against the model: tables far from full and full (a new
// name then takes the place of a name before those of today's callers that
// the table holds, whose places move), tables holding a name twice, today's
// names given again and again, BBS calls among mailer calls; then the same
// calls again, which leave the table as it is and not written, and a call
// made longer, which changes it.
TEST(RecordTodayTest, TheMonthsCallersAreThoseOfTheRules) {
  static CallHistory history;
  std::mt19937 random(30);
  for (int round = 0; round < 40; ++round) {
    const int size = round % 2 == 0 ? kMaxMonthCallers : static_cast<int>(random() % 300);
    const int names = size + 20;
    const auto name = [](int n) { return "Caller " + std::to_string(n); };
    std::vector<ModelCaller> month;
    for (int i = 0; i < size; ++i) {
      // Some names twice; in the tables that are not full, some of today's
      // alone (no calls before today).
      const int n = i % 97 == 5 ? i - 1 : i;
      const int calls = round % 2 != 0 && i % 50 == 7 ? 0 : 1 + static_cast<int>(random() % 4);
      month.push_back({name(n), calls, static_cast<int>(random() % 2)});
    }
    std::vector<std::string> bbs;
    std::vector<CallEntry> calls;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) {
      CallEntry e;
      e.StartTime = "10:00";
      e.EndTime = "10:05";
      e.FromBbs = random() % 5 != 0;
      // Names the table holds late in it, new ones, and any.
      const int pick = static_cast<int>(random() % 3);
      const int n = pick == 0   ? static_cast<int>(random() % names)
                    : pick == 1 ? size + static_cast<int>(random() % 20)
                                : size - 1 - static_cast<int>(random() % 40);
      e.Name = BoundedString<35>(name(n < 0 ? 0 : n).c_str());
      if (e.FromBbs) bbs.push_back(std::string(e.Name.view()));
      calls.push_back(e);
    }

    ClearHistory(&history);
    history.LastRun = kDay;
    MonthCallers& m = history.ThisMonth;
    m.Year = 2026;
    m.Month = 12;
    m.Count = static_cast<uint16_t>(month.size());
    for (size_t i = 0; i < month.size(); ++i) {
      m.Entries[i] = CallerCount();
      m.Entries[i].Name = BoundedString<35>(month[i].Name.c_str());
      m.Entries[i].Calls = static_cast<uint16_t>(month[i].Calls);
      m.Entries[i].TodayCalls = static_cast<uint16_t>(month[i].TodayCalls);
    }
    bool dropped = false;
    const std::vector<ModelCaller> want = ModelRun(month, bbs, &dropped);
    ASSERT_EQ(RecordToday(kDay, calls.data(), count, &history), RecordOutcome::kRecorded);

    const std::string tag = "round " + std::to_string(round);
    ASSERT_EQ(m.Count, want.size()) << tag;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(std::string(m.Entries[i].Name.view()), want[i].Name) << tag << " entry " << i;
      EXPECT_EQ(m.Entries[i].Calls, want[i].Calls) << tag << " entry " << i;
      EXPECT_EQ(m.Entries[i].TodayCalls, want[i].TodayCalls) << tag << " entry " << i;
    }
    EXPECT_EQ((m.Flags & kCallersDropped) != 0, dropped) << tag;
    // The day's distinct BBS callers.
    std::vector<std::string> distinct;
    for (const std::string& b : bbs) {
      bool seen = false;
      for (const std::string& d : distinct) seen = seen || d == b;
      if (!seen) distinct.push_back(b);
    }
    EXPECT_EQ(history.Days[history.DayCount - 1].Callers, distinct.size()) << tag;

    // A second run of the day with the same calls leaves every byte of the
    // table as it is, and tells that it was not written, unless a name of
    // today has no room in it.
    static MonthCallers before;
    before.Count = m.Count;
    before.Flags = m.Flags;
    std::memcpy(static_cast<void*>(before.Entries), m.Entries, sizeof(CallerCount) * m.Count);
    bool all_in = true;
    for (const std::string& b : bbs) {
      bool in = false;
      for (int i = 0; i < m.Count && !in; ++i) in = std::string(m.Entries[i].Name.view()) == b;
      all_in = all_in && in;
    }
    bool kept = false;
    ASSERT_EQ(RecordToday(kDay, calls.data(), count, &history, &kept), RecordOutcome::kRecorded);
    EXPECT_EQ(kept, all_in) << tag;
    ASSERT_EQ(m.Count, before.Count) << tag;
    EXPECT_EQ(m.Flags, before.Flags) << tag;
    EXPECT_EQ(std::memcmp(m.Entries, before.Entries, sizeof(CallerCount) * m.Count), 0) << tag;

    // A call of the day longer than it was: its caller's minutes change.
    int last_bbs = count - 1;
    while (last_bbs >= 0 && !calls[last_bbs].FromBbs) --last_bbs;
    if (last_bbs < 0 || !all_in) continue;
    calls[last_bbs].EndTime = "10:09";
    ASSERT_EQ(RecordToday(kDay, calls.data(), count, &history, &kept), RecordOutcome::kRecorded);
    EXPECT_FALSE(kept) << tag;
    int minutes = 0;
    for (const CallEntry& e : calls) {
      if (e.FromBbs && e.Name.view() == calls[last_bbs].Name.view())
        minutes += e.EndTime.view() == "10:09" ? 9 : 5;
    }
    for (int i = 0; i < m.Count; ++i) {
      if (m.Entries[i].Name.view() != calls[last_bbs].Name.view()) continue;
      EXPECT_EQ(m.Entries[i].TodayMinutes, minutes) << tag;
      break;
    }
  }
}

}  // namespace
}  // namespace talvero
