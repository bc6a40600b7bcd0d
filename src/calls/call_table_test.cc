/*
 * Checks the table's growth and ordering by filling it through AddCall, calling SortCalls and
 * reading entries 1..CallCount back. The table is process-wide, so each test or round makes a
 * TestPlatform before its first AddCall and counts on an empty table from there. Small
 * hand-written cases fix the byte order of start times, the handling of ties and the console line.
 * Larger random tables are compared with two independent orderings, std::stable_sort and the plain
 * passes of ExchangePasses.
 */
#include "calls/call_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/test_platform.h"

namespace talvero {
namespace {

// Does not test AddCall's result, so a caller must keep to 800 entries in one table. The end time
// is set to the start time, and a test that needs another one sets it afterwards through the
// returned pointer.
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
  // ASSERT ends the test at the first refused entry, and the index printed tells how many were
  // accepted before it.
  for (int i = 0; i < kCallTableSize; ++i) ASSERT_NE(AddCall(), nullptr) << i;
  EXPECT_EQ(CallCount, 800);
  EXPECT_EQ(AddCall(), nullptr);
  // The refused call must leave the count alone; at 801, loops up to CallCount would read past the
  // array.
  EXPECT_EQ(CallCount, 800);
}

TEST(AddCallTest, NewEntryIsCleared) {
  TestPlatform sys;
  CallEntry* e = AddCall();
  e->Caller = "someone";
  e->Baud = 2400;
  // With the count back at 0 the next AddCall hands out entry 1 again, which still holds "someone"
  // and 2400. The checks below therefore pass only if AddCall itself clears the entry.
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
    // One line is expected even for an empty table, and a count of 1 still reads "Sorting (1
    // calls)".
    ASSERT_EQ(sys.lines().size(), 1u);
    EXPECT_EQ(sys.lines()[0], "Sorting (" + std::to_string(n) + " calls)");
  }
}

// Only byte values decide, not the time meant: '9' is greater than '1', so "9:05" lands behind
// "10:00", while "09:59" goes in front because '0' is less than '1'.
TEST(SortCallsTest, OrdersByStartTimeAsBytes) {
  static const struct {
    std::vector<const char*> In;
    std::vector<std::string> Out;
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
    for (const char* s : c.In) Add(s);
    SortCalls();
    EXPECT_EQ(Starts(), c.Out);
  }
}

TEST(SortCallsTest, EntriesMoveWholeAndEqualStartsKeepTheirOrder) {
  TestPlatform sys;
  CallEntry* a = Add("12:00", "bbs caller");
  a->EndTime = "12:10";
  a->Baud = 33600;
  a->Line = 1;
  // Ties with the first entry at 12:00 and is added after it, so it must still follow it once
  // "early" has moved to the front. The first entry then stands at place 2, with its end time,
  // speed and line.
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
  // Eight values for up to 800 entries make long runs of ties. "10:0" is the beginning of "10:00"
  // and sorts before it.
  static const char* kStarts[] = {"", "0", "00:00", "09:59", "10:00", "10:0", "9:05", "23:59"};
  // The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so a failing
  // round comes back the same on the next run.
  std::mt19937 random(20261223);
  for (int round = 0; round < 50; ++round) {
    TestPlatform sys;
    // The remainder by 801 gives 0 to 800, so the empty and the full table are both possible.
    int n = static_cast<int>(random() % (kCallTableSize + 1));
    std::vector<std::pair<std::string, std::string>> want;
    for (int i = 0; i < n; ++i) {
      const char* start = kStarts[random() % (sizeof kStarts / sizeof kStarts[0])];
      // The tag is the place of addition and unique within the round, so two tied entries that
      // changed places make the lists differ.
      std::string tag = std::to_string(i);
      Add(start, tag.c_str());
      want.emplace_back(start, tag);
    }
    // Compares only the start text. Including the tag would order ties as text, putting "10"
    // before "9", instead of by arrival.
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
    const char* Bytes;
    size_t N;
  } kIn[] = {{"ab\0", 3}, {"ab", 2}, {"a\xFF", 2}, {"\0", 1}, {"", 0}, {"ab\0\0", 4}, {"b", 1}};
  // Add takes a C string and would stop at the first zero byte, so the bytes are stored with their
  // explicit length.
  for (const auto& c : kIn) AddCall()->StartTime = BoundedString<5>::FromBytes(c.Bytes, c.N);
  SortCalls();
  std::vector<std::string> got;
  for (int i = 1; i <= CallCount; ++i) got.emplace_back(CallAt(i).StartTime.view());
  // A text comes before any longer one that it begins, even if only zero bytes follow. "a\xFF"
  // comes after "ab" because bytes compare unsigned; as a signed char, 0xFF would be negative and
  // sort first.
  const std::vector<std::string> want = {
      std::string(""),          std::string("\0", 1), std::string("ab"), std::string("ab\0", 3),
      std::string("ab\0\0", 4), std::string("a\xFF"), std::string("b")};
  EXPECT_EQ(got, want);
}

// The ordering as first laid down: passes over the whole range, each
// exchanging every neighbour pair whose first start time is strictly
// greater, until a pass exchanges none. The table's ordering must give
// exactly its result.
void ExchangePasses(std::vector<CallEntry>* table) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    // Written as i + 1 < size() because size() - 1 would wrap to a huge value for an empty table.
    for (size_t i = 0; i + 1 < table->size(); ++i) {
      // Strictly greater keeps tied neighbours in place, which makes the result stable. It also
      // lets the passes end: exchanging equal pairs would go on forever.
      if (Compare((*table)[i].StartTime, (*table)[i + 1].StartTime) > 0) {
        std::swap((*table)[i], (*table)[i + 1]);
        exchanged = true;
      }
    }
  }
}

// Everything an entry holds, for comparing whole tables.
std::string Describe(const CallEntry& e) {
  std::string out;
  // Each text is preceded by its length, so "10:00" becomes "5:10:00|". Random texts may contain
  // colons and digits themselves, and the length keeps the field boundaries unambiguous.
  for (std::string_view field : {e.StartTime.view(), e.EndTime.view(), e.Caller.view()}) {
    out += std::to_string(field.size()) + ":" + std::string(field) + "|";
  }
  return out + std::to_string(e.Baud) + "|" + std::to_string(e.Line);
}

// Start times of many kinds: clock times, a few values that tie often,
// beginnings of one another, empty texts and bytes 0 and 255.
BoundedString<5> RandomStart(std::mt19937& random, int kind) {
  static const char* kFew[] = {"", "0", "00:00", "09:59", "10:00", "10:0", "9:05", "23:59", "ab"};
  switch (kind) {
    case 0: {
      char t[16];
      // A minute of the day from 0 to 1439; 605 gives "10:05".
      unsigned minute = random() % 1440;
      std::snprintf(t, sizeof t, "%02u:%02u", minute / 60, minute % 60);
      return t;
    }
    case 1:
      return kFew[random() % (sizeof kFew / sizeof kFew[0])];
    default: {
      static const uint8_t kBytes[] = {0, 1, '0', '9', ':', 'a', 0x7F, 0x80, 0xFE, 0xFF};
      uint8_t bytes[5];
      // A length of 0 to 5 fits the start time field. Only the first n bytes are set, and only
      // those are handed on.
      size_t n = random() % 6;
      for (size_t i = 0; i < n; ++i) bytes[i] = kBytes[random() % sizeof kBytes];
      return BoundedString<5>::FromBytes(bytes, n);
    }
  }
}

// Orders of the entries as they are added.
enum class Arrival { kRandom, kAscending, kDescending, kAlmostInOrder, kAllEqual, kAllEmpty };

TEST(SortCallsTest, GivesExactlyTheResultOfTheExchangePasses) {
  static const struct {
    Arrival Order;
    int Kind;   // of the start times, as RandomStart
    int Count;  // entries; -1 for a random count
    int Rounds;
  } kCases[] = {
      {Arrival::kRandom, 0, -1, 40},
      {Arrival::kRandom, 1, -1, 40},
      {Arrival::kRandom, 2, -1, 40},
      {Arrival::kRandom, 0, kCallTableSize, 5},
      {Arrival::kRandom, 1, kCallTableSize, 5},
      {Arrival::kRandom, 2, kCallTableSize, 5},
      {Arrival::kAscending, 0, kCallTableSize, 3},
      {Arrival::kDescending, 0, kCallTableSize, 3},
      {Arrival::kDescending, 1, kCallTableSize, 3},
      {Arrival::kDescending, 2, -1, 10},
      {Arrival::kAlmostInOrder, 0, kCallTableSize, 10},
      {Arrival::kAlmostInOrder, 1, -1, 10},
      {Arrival::kAllEqual, 0, kCallTableSize, 3},
      {Arrival::kAllEqual, 2, -1, 10},
      {Arrival::kAllEmpty, 0, kCallTableSize, 1},
      {Arrival::kRandom, 0, 2, 20},
      {Arrival::kRandom, 2, 3, 20},
      {Arrival::kDescending, 0, 2, 1},
      {Arrival::kRandom, 0, 1, 1},
      {Arrival::kRandom, 0, 0, 1},
  };
  // One generator serves all rows in turn, so adding, removing or reordering rows changes the data
  // of the rows after them.
  std::mt19937 random(20261224);
  for (const auto& c : kCases) {
    for (int round = 0; round < c.Rounds; ++round) {
      int n = c.Count >= 0 ? c.Count : static_cast<int>(random() % (kCallTableSize + 1));
      std::vector<BoundedString<5>> starts;
      for (int i = 0; i < n; ++i) starts.push_back(RandomStart(random, c.Kind));
      auto less = [](const BoundedString<5>& a, const BoundedString<5>& b) {
        return Compare(a, b) < 0;
      };
      switch (c.Order) {
        case Arrival::kRandom:
          break;
        case Arrival::kAscending:
          std::sort(starts.begin(), starts.end(), less);
          break;
        case Arrival::kDescending:
          std::sort(starts.begin(), starts.end(), less);
          std::reverse(starts.begin(), starts.end());
          break;
        case Arrival::kAlmostInOrder:
          std::sort(starts.begin(), starts.end(), less);
          // One exchange for every 50 entries: 16 in a full table, none below 50 entries.
          for (int swaps = n / 50; swaps > 0 && n > 1; --swaps) {
            size_t i = random() % static_cast<size_t>(n - 1);
            // The partner lies one to five places further on. The limit n - 1 - i keeps it inside
            // the list: for i = n - 2 it is 1, so the last entry is taken. It is never 0, which
            // the remainder could not take.
            std::swap(starts[i], starts[i + 1 + random() % std::min<size_t>(5, n - 1 - i)]);
          }
          break;
        case Arrival::kAllEqual:
          // An empty list never enters the loop, so starts[0] is not read then.
          for (auto& s : starts) s = starts[0];
          break;
        case Arrival::kAllEmpty:
          for (auto& s : starts) s = BoundedString<5>();
          break;
      }

      TestPlatform sys;
      std::vector<CallEntry> want;
      for (int i = 0; i < n; ++i) {
        CallEntry* e = AddCall();
        e->StartTime = starts[static_cast<size_t>(i)];
        e->EndTime = RandomStart(random, 2);
        e->Caller = ("caller " + std::to_string(i)).c_str();
        e->Baud = static_cast<int32_t>(random());
        e->Line = static_cast<uint8_t>(random());
        // Copied once its fields are set and before any sorting, so both orderings start from the
        // same arrival order.
        want.push_back(*e);
      }
      // Works on the copies only. A fully reversed table of 800 distinct times needs 800 passes of
      // 799 comparisons, the last pass finding nothing to exchange.
      ExchangePasses(&want);
      SortCalls();
      ASSERT_EQ(CallCount, n);
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(Describe(CallAt(i)), Describe(want[static_cast<size_t>(i - 1)]))
            << "entry " << i << " of " << n << ", round " << round << ", arrival "
            << static_cast<int>(c.Order) << ", kind " << c.Kind;
      }
    }
  }
}

TEST(SortCallsTest, WorstCaseOfAFullTableInDescendingOrder) {
  TestPlatform sys;
  // Runs from 13:19 (799) down to 00:00, one minute apart. The times are all distinct, so the
  // check below can demand strictly rising neighbours.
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
