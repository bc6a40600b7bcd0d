#include "calls/call_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_platform.h"

namespace talvero {
namespace {

CallEntry* Add(const char* start, const char* caller = "") {
  CallEntry* e = AddCall();
  e->StartTime = start;
  e->EndTime = start;
  e->Caller = caller;
  return e;
}

std::vector<std::string> Starts() {
  std::vector<std::string> out;
  for (int i = 1; i <= CallCount; ++i) out.emplace_back(CallAt(i).StartTime.view());
  return out;
}

TEST(AddCallTest, StopsAtEntry800AndNeverCountsPastIt) {
  TestPlatform sys;
  for (int i = 0; i < kCallTableSize; ++i) ASSERT_NE(AddCall(), nullptr) << i;
  EXPECT_EQ(CallCount, 800);
  EXPECT_EQ(AddCall(), nullptr);
  EXPECT_EQ(CallCount, 800);
}

TEST(AddCallTest, NewEntryIsCleared) {
  TestPlatform sys;
  CallEntry* e = AddCall();
  e->Caller = "someone";
  e->Baud = 2400;
  CallCount = 0;
  e = AddCall();
  EXPECT_TRUE(e->Caller.empty());
  EXPECT_EQ(e->Baud, 0);
}

TEST(SortCallsTest, ReportsTheCountWithTheWordCallsAlways) {
  static const int kCounts[] = {0, 1, 2};
  for (int n : kCounts) {
    TestPlatform sys;
    for (int i = 0; i < n; ++i) Add("10:00");
    SortCalls();
    ASSERT_EQ(sys.lines().size(), 1u);
    EXPECT_EQ(sys.lines()[0], "Sorting (" + std::to_string(n) + " calls)");
  }
}

TEST(SortCallsTest, OrdersByStartTimeAsBytes) {
  static const struct {
    std::vector<const char*> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"10:00", "09:00", "08:00"}, {"08:00", "09:00", "10:00"}},
      {{"08:00", "09:00", "10:00"}, {"08:00", "09:00", "10:00"}},
      // A start time without its leading zero sorts after 10:00.
      {{"9:05", "10:00", "09:59"}, {"09:59", "10:00", "9:05"}},
      // The empty start time comes first.
      {{"00:00", ""}, {"", "00:00"}},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    for (const char* s : c.in) Add(s);
    SortCalls();
    EXPECT_EQ(Starts(), c.out);
  }
}

TEST(SortCallsTest, EntriesMoveWholeAndEqualStartsKeepTheirOrder) {
  TestPlatform sys;
  CallEntry* a = Add("12:00", "bbs caller");
  a->EndTime = "12:10";
  a->Baud = 33600;
  a->Line = 1;
  Add("12:00", "mailer caller");
  Add("11:00", "early");
  SortCalls();
  EXPECT_EQ(std::string(CallAt(1).Caller.view()), "early");
  EXPECT_EQ(std::string(CallAt(2).Caller.view()), "bbs caller");
  EXPECT_EQ(std::string(CallAt(2).EndTime.view()), "12:10");
  EXPECT_EQ(CallAt(2).Baud, 33600);
  EXPECT_EQ(CallAt(2).Line, 1);
  EXPECT_EQ(std::string(CallAt(3).Caller.view()), "mailer caller");
}

TEST(SortCallsTest, WorstCaseOfAFullTableInDescendingOrder) {
  TestPlatform sys;
  for (int i = kCallTableSize - 1; i >= 0; --i) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d", i / 60, i % 60);
    Add(t);
  }
  SortCalls();
  for (int i = 1; i < CallCount; ++i) {
    ASSERT_LT(Compare(CallAt(i).StartTime, CallAt(i + 1).StartTime), 0) << i;
  }
}

}  // namespace
}  // namespace talvero
