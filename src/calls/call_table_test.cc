#include "calls/call_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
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

// Whatever the table holds, the order is the stable order by start time as
// bytes: tied start times (few distinct values here) keep the order of
// addition, shown by each entry's caller tag.
TEST(SortCallsTest, GivesTheStableOrderOfAnyTable) {
  static const char* kStarts[] = {"", "0", "00:00", "09:59", "10:00", "10:0", "9:05", "23:59"};
  std::mt19937 random(20261223);
  for (int round = 0; round < 50; ++round) {
    TestPlatform sys;
    int n = static_cast<int>(random() % (kCallTableSize + 1));
    std::vector<std::pair<std::string, std::string>> want;
    for (int i = 0; i < n; ++i) {
      const char* start = kStarts[random() % (sizeof kStarts / sizeof kStarts[0])];
      std::string tag = std::to_string(i);
      Add(start, tag.c_str());
      want.emplace_back(start, tag);
    }
    std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
      return Compare(ShortString(a.first.c_str()), ShortString(b.first.c_str())) < 0;
    });
    std::vector<std::pair<std::string, std::string>> got;
    SortCalls();
    for (int i = 1; i <= CallCount; ++i) {
      got.emplace_back(CallAt(i).StartTime.view(), CallAt(i).Caller.view());
    }
    ASSERT_EQ(got, want) << "round " << round << ", " << n << " entries";
  }
}

// Start times are ordered as bytes, zero bytes and beginnings included.
TEST(SortCallsTest, OrdersZeroBytesAndBeginningsAsText) {
  TestPlatform sys;
  static const struct {
    const char* bytes;
    size_t n;
  } kIn[] = {{"ab\0", 3}, {"ab", 2}, {"a\xFF", 2}, {"\0", 1}, {"", 0}, {"ab\0\0", 4}, {"b", 1}};
  for (const auto& c : kIn) AddCall()->StartTime = BoundedString<5>::FromBytes(c.bytes, c.n);
  SortCalls();
  std::vector<std::string> got;
  for (int i = 1; i <= CallCount; ++i) got.emplace_back(CallAt(i).StartTime.view());
  const std::vector<std::string> want = {std::string(""),         std::string("\0", 1),
                                         std::string("ab"),       std::string("ab\0", 3),
                                         std::string("ab\0\0", 4), std::string("a\xFF"),
                                         std::string("b")};
  EXPECT_EQ(got, want);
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
