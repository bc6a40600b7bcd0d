#include "calls/clock_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "text/text_tools.h"

namespace talvero {
namespace {

TEST(ClockTimeTest, AddMinutesWrapsAtMidnight) {
  static const struct {
    const char* Start;
    uint16_t Minutes;
    const char* Want;
  } cases[] = {
      {"10:59", 1, "11:00"},
      {"23:59", 1, "00:00"},
      {"22:30", 180, "01:30"},
      {"07:05", 0, "07:05"},
      {"00:00", 59, "00:59"},
      {"10:00", 24 * 60, "10:00"},  // a whole day comes back to the same time
      {"00:00", 65535, "12:15"},    // the count is unsigned, not minus one
      {"9:30", 0, "00:30"},         // "9:" is not a number: hour 0
      // Damaged start texts: a part out of range is tested only right after
      // an increment.
      {"10:75", 0, "10:75"},
      {"10:75", 1, "11:00"},
      {"25:10", 0, "25:10"},
      {"25:10", 49, "25:59"},
      {"25:10", 50, "00:00"},
      {"xx:yy", 1, "00:01"},
      {"", 61, "01:01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, AddMinutes(c.Start, c.Minutes).view())
        << "\"" << c.Start << "\" + " << c.Minutes;
  }
}

// AddMinutes takes the steps after the parts are in range at once; the
// result must be the one of stepping every minute, for damaged starts too.
TEST(ClockTimeTest, AddMinutesMatchesMinuteByMinuteStepping) {
  static const char* kStarts[] = {"00:00", "23:59", "12:34", "10:75", "25:10",
                                  "99:99", "9:30",  "",      "ab:cd", "23:60"};
  static const uint16_t kCounts[] = {0, 1, 59, 60, 61, 1439, 1440, 1441, 30000, 65535};
  for (const char* start : kStarts) {
    for (uint16_t count : kCounts) {
      ShortString s = start;
      uint16_t hour = TextToNum(LeftPart(2, s));
      uint16_t minute = TextToNum(RightPart(2, s));
      for (uint32_t i = 0; i < count; ++i) {
        ++minute;
        if (minute > 59) {
          minute = 0;
          ++hour;
          if (hour > 23) hour = 0;
        }
      }
      char want[16];
      std::snprintf(want, sizeof want, "%02u:%02u", hour, minute);
      EXPECT_EQ(std::string(want), AddMinutes(s, count).view())
          << "\"" << start << "\" + " << count;
    }
  }
}

TEST(ClockTimeTest, CallMinutesStepsHourAndMinuteEachByItself) {
  static const struct {
    const char* Start;
    const char* End;
    uint32_t Want;
  } cases[] = {
      {"14:05", "14:20", 15},
      {"10:50", "11:10", 20},
      {"09:15", "09:45", 30},
      {"10:10", "11:05", 55},  // hour reached first, then minutes up to 05
      {"00:00", "23:59", 1439},
      {"12:00", "12:00", 1},   // every entry counts at least one minute
      {"10:00", "09:00", 1},   // neither part behind: nothing stepped
      {"10:20", "09:40", 20},  // the minute alone keeps the stepping going
      // Damaged end times are never reached: the count stops after a day.
      {"10:00", "25:00", 1440},
      {"10:00", "10:75", 1440},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Want, CallMinutes(c.Start, c.End)) << c.Start << " to " << c.End;
  }
}

// CallMinutes counts a start on the clock at once; the count must be the
// one of stepping every minute, for every start on the clock against end
// times of every kind, and for damaged starts, which are still stepped.
TEST(ClockTimeTest, CallMinutesMatchesMinuteByMinuteStepping) {
  const auto stepped = [](const ShortString& start, const ShortString& end) {
    uint16_t h = TextToNum(LeftPart(2, start));
    uint16_t m = TextToNum(RightPart(2, start));
    const uint16_t eh = TextToNum(LeftPart(2, end));
    const uint16_t em = TextToNum(RightPart(2, end));
    uint32_t n = 0;
    while ((h < eh || m < em) && n < 1440) {
      ++n;
      ++m;
      if (m == 60) {
        m = 0;
        ++h;
        if (h == 24) h = 0;
      }
    }
    return n == 0 ? 1u : n;
  };
  static const char* const kEnds[] = {
      "00:00", "00:01", "00:59", "01:00", "09:30", "11:59", "12:00", "12:01", "13:45",
      "22:59", "23:00", "23:58", "23:59", "24:00", "23:60", "99:99", "10:75", "25:10",
      "9:30",  "7",     "",      "ab:cd", "-1:05", "$A:$F", " 5: 7", "12:3",  "123",
  };
  std::vector<ShortString> starts;
  for (int h = 0; h < 24; ++h) {
    for (int m = 0; m < 60; ++m) starts.push_back(TwoDigits(h) + ":" + TwoDigits(m));
  }
  for (const char* damaged : {"23:60", "24:00", "99:99", "10:75", "9:30", "", "ab:cd", "$F:20"}) {
    starts.push_back(damaged);
  }
  int failures = 0;
  for (const ShortString& start : starts) {
    for (const char* end : kEnds) {
      const uint32_t want = stepped(start, end);
      const uint32_t got = CallMinutes(start, end);
      if (got != want && ++failures <= 10) {
        ADD_FAILURE() << "\"" << start.view() << "\" to \"" << end << "\": " << got
                      << ", stepping gives " << want;
      }
    }
  }
}

class TotalOnlineTextTest : public testing::Test {
 protected:
  void SetUp() override { ClearCallTable(); }
  void TearDown() override { ClearCallTable(); }

  static void AddEntry(const char* start, const char* end) {
    CallEntry* e = AddCall();
    ASSERT_NE(nullptr, e);
    e->StartTime = start;
    e->EndTime = end;
  }
};

TEST_F(TotalOnlineTextTest, ShowsMinutesUpToAnHourThenHours) {
  static const struct {
    const char* Name;
    const char* Entries[4][2];  // start, end; unused rows are null
    const char* Want;
  } cases[] = {
      {"empty table", {}, "0 mins"},
      {"one minute", {{"12:00", "12:00"}}, "1 mins"},
      {"30 and 30", {{"10:00", "10:30"}, {"11:00", "11:30"}}, "60 mins"},
      {"30 and 31", {{"10:00", "10:30"}, {"11:00", "11:31"}}, "1 hrs 1 mins"},
      {"120", {{"10:00", "12:00"}}, "2 hrs 0 mins"},
      {"125", {{"10:00", "11:00"}, {"13:55", "15:00"}}, "2 hrs 5 mins"},
      {"damaged end", {{"10:00", "25:00"}, {"10:00", "10:01"}}, "24 hrs 1 mins"},
  };
  for (const auto& c : cases) {
    ClearCallTable();
    for (const auto& entry : c.Entries) {
      if (entry[0] != nullptr) AddEntry(entry[0], entry[1]);
    }
    EXPECT_EQ(c.Want, TotalOnlineText().view()) << c.Name;
  }
}

TEST_F(TotalOnlineTextTest, TotalIsNotCutToSixteenBits) {
  // 46 calls of 1439 minutes are 66194 minutes, past 65535.
  for (int i = 0; i < 46; ++i) AddEntry("00:00", "23:59");
  EXPECT_EQ("1103 hrs 14 mins", TotalOnlineText().view());
}

// A binkd session counts the seconds of its log; they are summed over the
// day's sessions and rounded once, half a minute up, while the other calls
// count their whole minutes, at least one each.
TEST_F(TotalOnlineTextTest, SessionsTimedToTheSecondCountTheirSeconds) {
  static const struct {
    const char* Name;
    int Seconds[4];      // timed sessions from 15:29 to 15:29; -1 unused
    const char* Bbs[2];  // one call of whole minutes, or null
    const char* Want;
  } cases[] = {
      {"four polls of five seconds", {5, 5, 5, 5}, {}, "0 mins"},
      {"half a minute rounds up", {20, 10, -1, -1}, {}, "1 mins"},
      {"just under half a minute", {29, -1, -1, -1}, {}, "0 mins"},
      {"summed before rounding", {40, 40, 40, -1}, {}, "2 mins"},
      {"beside a BBS call", {5, 5, 5, 5}, {"14:05", "14:20"}, "15 mins"},
      {"a BBS call of no minutes still counts one", {50, -1, -1, -1}, {"14:05", "14:05"}, "2 mins"},
      {"whole hours", {1800, 1800, -1, -1}, {"10:00", "10:01"}, "1 hrs 1 mins"},
  };
  for (const auto& c : cases) {
    ClearCallTable();
    for (int seconds : c.Seconds) {
      if (seconds < 0) continue;
      AddEntry("15:29", "15:29");
      CallAt(CallCount).Seconds = seconds;
    }
    if (c.Bbs[0] != nullptr) AddEntry(c.Bbs[0], c.Bbs[1]);
    EXPECT_EQ(c.Want, TotalOnlineText().view()) << c.Name;
  }
}

TEST_F(TotalOnlineTextTest, ADayOfPollsCountsTheirRealTime) {
  // 96 polls of 35 seconds, one every 15 minutes: 56 minutes, not 96.
  for (int i = 0; i < 96; ++i) {
    AddEntry("00:00", "00:00");
    CallAt(CallCount).Seconds = 35;
  }
  EXPECT_EQ("56 mins", TotalOnlineText().view());
}

TEST_F(TotalOnlineTextTest, CountsOnlyEntriesInUse) {
  AddEntry("10:00", "10:10");
  AddEntry("11:00", "11:10");
  CallCount = 1;  // the second entry is left over, not in use
  EXPECT_EQ("10 mins", TotalOnlineText().view());
}

}  // namespace
}  // namespace talvero
