/*
 * Tests the calendar functions on a table of dates, and sends a small history through
 * EncodeHistory and DecodeHistory. Between the two it reads raw bytes at fixed offsets, because a
 * mistake made alike in both directions would pass a round trip unseen.
 */
#include "history/call_days.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace talvero {
namespace {

TEST(CallDaysTest, DatesCountAcrossMonthsYearsAndLeapDays) {
  // 2100 divides by 100 but not by 400 and has no 29 February; 2000 divides by 400 and has one.
  const struct {
    LocalDate From;
    int Days;
    LocalDate To;
  } cases[] = {
      {{2026, 12, 31}, 1, {2027, 1, 1}},      {{2024, 2, 28}, 1, {2024, 2, 29}},
      {{2023, 2, 28}, 1, {2023, 3, 1}},       {{2100, 2, 28}, 1, {2100, 3, 1}},
      {{2000, 2, 28}, 1, {2000, 2, 29}},      {{2026, 12, 25}, -29, {2026, 11, 26}},
      {{2026, 12, 25}, -400, {2025, 11, 20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddDays(c.From, c.Days), c.To)
        << c.From.Year << "-" << c.From.Month << "-" << c.From.Day;
    EXPECT_EQ(DaysBetween(c.From, c.To), c.Days);
    EXPECT_EQ(DateBefore(c.From, c.To), c.Days > 0);
  }
}

// What is encoded decodes to the same history, and the layout's fixed
// places hold what the file's description says.
TEST(CallDaysTest, EncodedHistoryDecodesAsItWas) {
  // Static because the two tables alone take 2 * 2000 * 80 = 320,000 bytes, much for a stack.
  static CallHistory h;
  ClearHistory(&h);
  h.DayCount = 2;
  // ClearHistory leaves old records in place, so each one used is set anew.
  h.Days[0] = DayRecord();
  h.Days[0].Date = {2026, 12, 24};
  h.Days[0].Hours[23].Calls[kBinkdSession] = 3;
  // Above 65535, so the upper half of the 32-bit field is needed too.
  h.Days[0].Hours[23].Minutes[kBinkdSession] = 70000;
  h.Days[1] = DayRecord();
  h.Days[1].Date = {2026, 12, 25};
  h.Days[1].Hours[0].Calls[kBbsCall] = 2;
  h.Days[1].Hours[0].Minutes[kBbsCall] = 9;
  // May not exceed the day's 2 BBS calls, or DecodeDay refuses the record.
  h.Days[1].Callers = 1;
  h.LastRun = {2026, 12, 25};
  h.ThisMonth.Year = 2026;
  h.ThisMonth.Month = 12;
  h.ThisMonth.Count = 1;
  h.ThisMonth.Entries[0] = CallerCount();
  h.ThisMonth.Entries[0].Name = "Anna Berg";
  h.ThisMonth.Entries[0].City = "Oslo";
  h.ThisMonth.Entries[0].Calls = 4;
  h.ThisMonth.Entries[0].TodayCalls = 2;
  h.ThisMonth.Entries[0].Days = DayBit(3) | DayBit(25);
  h.ThisMonth.Entries[0].DaysBefore = DayBit(30);
  h.ThisMonth.UnknownDays = 2;
  static uint8_t bytes[kMaxCallDaysSize];
  const size_t size = EncodeHistory(h, bytes);
  // The last month's table is empty but still has its 16-byte header: 32 + 928 + 32 + 80 = 1072.
  ASSERT_EQ(size, kCallDaysHeaderSize + 2 * kDayRecordSize + 2 * kCallerTableHeaderSize +
                      kCallerEntrySize);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 16), "TALVERO CALLDAYS");
  EXPECT_EQ(bytes[16], 2);
  EXPECT_EQ(bytes[20], 80);
  EXPECT_EQ(bytes[22], 2);
  // This month's table: its days not kept at 6, the entry's days at 72.
  const uint8_t* table = bytes + kCallDaysHeaderSize + 2 * kDayRecordSize;
  EXPECT_EQ(table[6], 2);
  const uint8_t* entry = table + kCallerTableHeaderSize;
  // Day 3 is bit 2 (0x4) and day 25 is bit 24 (0x01000000).
  EXPECT_EQ(entry[72] | entry[73] << 8 | entry[74] << 16 | entry[75] << 24, 0x01000004);
  // Day 30 is bit 29, which is 0x20 in the top byte.
  EXPECT_EQ(entry[79], 0x20);
  // The first day's binkd total: calls at 436 + 12, minutes after them.
  const uint8_t* totals = bytes + kCallDaysHeaderSize + 436;
  EXPECT_EQ(totals[12], 3);
  EXPECT_EQ(totals[14] | totals[15] << 8 | totals[16] << 16, 70000);

  static CallHistory back;
  const char* why = nullptr;
  ASSERT_EQ(DecodeHistory(bytes, size, &back, &why), HistoryVerdict::kGood) << why;
  EXPECT_EQ(back.DayCount, 2);
  EXPECT_EQ(back.LastRun, h.LastRun);
  EXPECT_EQ(back.Days[0].Hours[23].Minutes[kBinkdSession], 70000u);
  EXPECT_EQ(back.Days[1].Callers, 1);
  ASSERT_EQ(back.ThisMonth.Count, 1);
  EXPECT_EQ(back.ThisMonth.Entries[0].Name.view(), "Anna Berg");
  // 4 calls of earlier days and 2 of the last run's.
  EXPECT_EQ(back.ThisMonth.Entries[0].AllCalls(), 6u);
  EXPECT_EQ(back.ThisMonth.Entries[0].Days, DayBit(3) | DayBit(25));
  EXPECT_EQ(back.ThisMonth.Entries[0].DaysBefore, DayBit(30));
  EXPECT_EQ(back.ThisMonth.UnknownDays, 2);
  EXPECT_EQ(back.LastMonth.Count, 0);
}

}  // namespace
}  // namespace talvero
