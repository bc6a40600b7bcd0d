/*
 * Checks the mailer history record: its byte layout in both directions, the day test, the verdict
 * and the call entry made from it. The layout tests hold plain offsets and byte values against the
 * encoder and decoder, so a field moved in both still fails. The day tests run MailerRecordIsToday
 * on raw bytes and compare it with decoding the record and taking the first word of DateText,
 * because the early test and the full judgement must agree. The last tests fill entries and look
 * at the tag column, times, speed and line.
 */
#include "sources/mailer_history_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calls/clock_time.h"
#include "testing/record_fixtures.h"
#include "testing/short_text.h"
#include "text/text_tools.h"

namespace talvero {
namespace {

TEST(MailerHistoryRecordTest, DecodesTheFieldsAtTheirOffsets) {
  std::vector<uint8_t> bytes(kMailerHistoryRecordSize, 0xAA);
  // 115200 = 0x0001C200, little-endian.
  bytes[2] = 0x00;
  bytes[3] = 0xC2;
  bytes[4] = 0x01;
  bytes[5] = 0x00;
  PutField(&bytes, 55, "2:280/1.0");
  PutField(&bytes, 96, "Sysop One");
  PutField(&bytes, 137, "Point BBS");
  PutField(&bytes, 178, "23:50");
  bytes[184] = 0x2C;  // 300 = 0x012C
  bytes[185] = 0x01;
  PutField(&bytes, 190, "07 Dec 2026");

  MailerHistoryRecord r = DecodeMailerHistoryRecord(bytes.data());
  EXPECT_EQ(r.Speed, 115200);
  EXPECT_EQ(Text(r.NodeText), "2:280/1.0");
  EXPECT_EQ(Text(r.NamePart1), "Sysop One");
  EXPECT_EQ(Text(r.NamePart2), "Point BBS");
  EXPECT_EQ(Text(r.ConnectTime), "23:50");
  EXPECT_EQ(r.Duration, 300);
  EXPECT_EQ(Text(r.DateText), "07 Dec 2026");
  EXPECT_FALSE(r.Damaged);
}

TEST(MailerHistoryRecordTest, SpeedIsAllThirtyTwoBitsSigned) {
  static const struct {
    int32_t Speed;
    uint8_t B[4];
  } kCases[] = {
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {INT32_MIN, {0x00, 0x00, 0x00, 0x80}},
      {INT32_MAX, {0xFF, 0xFF, 0xFF, 0x7F}},
      {33600, {0x40, 0x83, 0x00, 0x00}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Speed);
    std::string b = RecordBytes(MailerRecord("07", "10:00", 1, c.Speed, "", "", ""));
    // Speed starts at byte 2, lowest byte first, so its sign bit lies in byte 5. The cast is
    // needed where char is signed: 0xFF would otherwise compare as -1 against 255.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<uint8_t>(b[2 + i]), c.B[i]) << i;
    EXPECT_EQ(DecodeMailerHistoryRecord(reinterpret_cast<const uint8_t*>(b.data())).Speed, c.Speed);
  }
}

TEST(MailerHistoryRecordTest, EncodesTheLayoutWithUnusedBytesZero) {
  MailerHistoryRecord r = MailerRecord("07 Dec", "10:00", 0x0102, 0x01020304, "N", "A", "B");
  std::string b = RecordBytes(r);
  std::string expected(kMailerHistoryRecordSize, '\0');
  // clang-format off
  expected.replace(2, 4, "\x04\x03\x02\x01");
  expected.replace(55, 2, "\x01N");
  // Split because A and B are hex digits: \x01A would be the single byte 0x1A. N is not one, so
  // the node text above needs no split.
  expected.replace(96, 2, "\x01" "A");
  expected.replace(137, 2, "\x01" "B");
  expected.replace(178, 6, "\x05" "10:00");
  expected[184] = 0x02;
  expected[185] = 0x01;
  expected.replace(190, 7, "\x06" "07 Dec");
  // clang-format on
  EXPECT_EQ(b, expected);
}

TEST(MailerHistoryRecordTest, DamagedLengthBytesAreCutToTheFieldsRoom) {
  static const struct {
    size_t At;
    int Room;
  } kFields[] = {{55, 40}, {96, 40}, {137, 40}, {178, 5}, {190, 11}};
  for (const auto& field : kFields) {
    SCOPED_TRACE("field at " + std::to_string(field.At));
    for (int length : {field.Room, field.Room + 1, 255}) {
      SCOPED_TRACE("length byte " + std::to_string(length));
      // Exactly one record on the heap: the date field ends the record, so
      // a read past its room would be caught.
      std::vector<uint8_t> bytes(kMailerHistoryRecordSize, '7');
      for (const auto& f : kFields) bytes[f.At] = 0;
      bytes[field.At] = static_cast<uint8_t>(length);
      MailerHistoryRecord r = DecodeMailerHistoryRecord(bytes.data());
      int got = field.At == 55    ? r.NodeText.length()
                : field.At == 96  ? r.NamePart1.length()
                : field.At == 137 ? r.NamePart2.length()
                : field.At == 178 ? r.ConnectTime.length()
                                  : r.DateText.length();
      EXPECT_EQ(got, field.Room);
      EXPECT_EQ(r.Damaged, length > field.Room);
      // The cheap date test cuts the same way.
      BoundedString<2> today = "77";
      // Both sides are false here: the date is either empty or eleven 7s, whose first word is not
      // "77". The two bytes behind the length byte do equal today, though, so the shortcut passes
      // the record on and MailerRecordIsTodayInFull has to apply its own cut.
      EXPECT_EQ(MailerRecordIsToday(bytes.data(), today), ExtractWords(1, 1, r.DateText) == today);
    }
  }
}

// The date text's raw field: length byte and the 11 bytes of room.
std::vector<uint8_t> RecordWithDateField(uint8_t length, const std::string& room) {
  std::vector<uint8_t> bytes(kMailerHistoryRecordSize, 0);
  bytes[190] = length;
  // The room is copied whatever the length says, so a case can place bytes behind the counted
  // text. The limit of 11 ends at byte 201, the last of the record.
  for (size_t i = 0; i < room.size() && i < 11; ++i) bytes[191 + i] = static_cast<uint8_t>(room[i]);
  return bytes;
}

TEST(MailerHistoryRecordTest, TheDayIsTheDateTextsFirstWordByExactBytes) {
  // Length is the raw length byte, not the size of Room. "17 Dec 2026" is turned away by the
  // shortcut, as its first two bytes are not today's and it does not begin with a space; "  07
  // Dec", "07  " and "07-Dec-26" go on to the full test, which looks for the word's end.
  static const struct {
    uint8_t Length;
    const char* Room;
    const char* Today;
    bool IsToday;
  } kCases[] = {
      {11, "07 Dec 2026", "07", true},
      {11, "07 Nov 2025", "07", true},  // month and year are not looked at
      {10, "7 Dec 2026", "07", false},  // "7" is not "07"
      {10, "7 Dec 2026", "7", true},
      {11, "17 Dec 2026", "07", false},
      {11, "06 Dec 2026", "07", false},
      {2, "07", "07", true},
      {2, "07 Dec 2026", "07", true},  // bytes behind the length byte's count are ignored
      {4, "07  ", "07", false},        // the last word keeps the spaces that end the text
      {8, "  07 Dec", "07", true},     // leading spaces are no word
      {9, "07-Dec-26", "07", false},
      {7, "07\tDec", "07", false},  // a tab belongs to the word
      {0, "07", "07", false},
      {3, "   ", "07", false},
      {1, "0", "07", false},
      {255, "07 Dec 2026", "07", true},  // damaged length byte, cut to 11
      {255, "07         ", "07", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("\"") + std::string(c.Room).substr(0, c.Length) + "\" today " +
                 c.Today);
    std::vector<uint8_t> bytes = RecordWithDateField(c.Length, c.Room);
    BoundedString<2> today = c.Today;
    EXPECT_EQ(MailerRecordIsToday(bytes.data(), today), c.IsToday);
    // The full judgement agrees with the cheap test.
    MailerHistoryRecord r = DecodeMailerHistoryRecord(bytes.data());
    // The raw record holds an empty connect time, and once the day matches, the judgement adds the
    // duration to it; this gives it a clock time to work on.
    r.ConnectTime = "10:00";
    EXPECT_EQ(JudgeMailerRecord(r, today) != MailerVerdict::kOtherDay, c.IsToday);
  }
}

// The shortcut of the day test gives the answer of the first-word rule for
// any date field: length bytes of every size, spaces anywhere, bytes behind
// the length, and todays of two bytes, one byte, none and with spaces.
TEST(MailerHistoryRecordTest, TheQuickDayTestAgreesWithTheFirstWordRule) {
  static const char kBytes[] = {' ', ' ', '0', '7', '1', 'D', '\t', '\0'};
  // An empty today matches just the dates without a word, empty or all spaces. "7 " can match only
  // as the last word with one space ending the text, while " 7" and two spaces never match,
  // because a word does not begin with a space.
  static const char* kTodays[] = {"07", "17", "70", "7", "", " 7", "7 ", "  "};
  // The fixed seed gives the same rounds in every run, so a failure can be repeated.
  std::mt19937 random(20261223);
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes(kMailerHistoryRecordSize);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(kBytes[random() % sizeof kBytes]);
    uint32_t pick = random() % 16;
    // pick runs from 0 to 15: up to 12 it is the length itself, and 13 to 15 draw a length from 12
    // to 255. Lengths above 11 are cut, so about a quarter of the rounds have a damaged date.
    bytes[kMailerDateTextAt] = static_cast<uint8_t>(pick < 13 ? pick : 12 + random() % 244);
    BoundedString<2> today = kTodays[random() % (sizeof kTodays / sizeof kTodays[0])];
    MailerHistoryRecord r = DecodeMailerHistoryRecord(bytes.data());
    const bool want = ExtractWords(1, 1, r.DateText) == today;
    ASSERT_EQ(MailerRecordIsToday(bytes.data(), today), want)
        << "date \"" << Text(r.DateText) << "\" today \"" << Text(today) << "\"";
    ASSERT_EQ(MailerRecordIsTodayInFull(bytes.data(), today), want);
  }
}

TEST(MailerHistoryRecordTest, ConnectionsThatEndPastMidnightAreLeftOut) {
  // The end time wraps after 24 hours and only clock times are compared, so whole days drop out:
  // 65535 minutes are 45 days and 735 minutes, or 12:15. From 13:00 that gives 01:15, before the
  // start; from 11:00 it gives 23:15.
  static const struct {
    const char* Date;
    const char* Connect;
    uint16_t Duration;
    MailerVerdict Verdict;
  } kCases[] = {
      {"07 Dec", "10:00", 15, MailerVerdict::kTaken},
      {"07 Dec", "23:50", 9, MailerVerdict::kTaken},               // ends 23:59
      {"07 Dec", "23:50", 10, MailerVerdict::kEndsAfterMidnight},  // ends 00:00
      {"07 Dec", "23:50", 20, MailerVerdict::kEndsAfterMidnight},  // ends 00:10
      {"07 Dec", "07:05", 0, MailerVerdict::kTaken},               // ends as it starts
      {"07 Dec", "10:00", 24 * 60, MailerVerdict::kTaken},  // a whole day comes back to 10:00
      {"07 Dec", "13:00", 65535, MailerVerdict::kEndsAfterMidnight},  // + 45 days 12:15
      {"07 Dec", "11:00", 65535, MailerVerdict::kTaken},              // ends 23:15
      {"08 Dec", "10:00", 15, MailerVerdict::kOtherDay},
      {"08 Dec", "23:50", 20, MailerVerdict::kOtherDay},  // the day is judged first
  };
  BoundedString<2> today = "07";
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Date) + " " + c.Connect + " +" + std::to_string(c.Duration));
    EXPECT_EQ(JudgeMailerRecord(MailerRecord(c.Date, c.Connect, c.Duration, 0, "", "", ""), today),
              c.Verdict);
  }
}

TEST(MailerHistoryRecordTest, CallerEndsInTheNodeTagAtByte55) {
  std::string long1(40, 'a');
  std::string long2(40, 'b');
  static const struct {
    const char* Node;
    std::string Tag;
  } kNodes[] = {
      {"", ""},
      {".5", ""},                    // begins with the "."
      {"2:280/100.5", "2:280/100"},  // 11 bytes, "." the 10th: a tag of 9
      {"2:280/100", "2:280/100"},
      {"1.2.3", "1"},  // up to the first "."
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"},
  };
  static const struct {
    std::string Part1;
    std::string Part2;
  } kNames[] = {{"Ann", "Kiel"}, {long1, long2}, {"", ""}};
  for (const auto& n : kNodes) {
    for (const auto& names : kNames) {
      SCOPED_TRACE(std::string("node \"") + n.Node + "\" names " + names.Part1 + ", " +
                   names.Part2);
      MailerHistoryRecord r =
          MailerRecord("07", "10:00", 5, 0, n.Node, names.Part1.c_str(), names.Part2.c_str());
      CallEntry e;
      FillEntryFromMailer(r, 1, &e);
      // The names' share shrinks as the tag grows: 52 bytes with no tag, 43 with "2:280/100", 12
      // with the tag of 40 bytes. With " [" and "]" the sum stays at 55, as in 43 + 2 + 9 + 1.
      size_t width = 52 - n.Tag.size();
      std::string text = (names.Part1 + ", " + names.Part2).substr(0, 55);
      text = text.substr(0, width);
      text.resize(width, ' ');
      EXPECT_EQ(Text(e.Caller), text + " [" + n.Tag + "]");
      EXPECT_EQ(e.Caller.length(), 55);
    }
  }
}

TEST(MailerHistoryRecordTest, ADamagedNodeTextStillLeavesTwelveBytesForTheNames) {
  std::string b = RecordBytes(MailerRecord("07", "10:00", 5, 0, "", "Ann", "Kiel"));
  b[55] = static_cast<char>(255);
  // Stops before byte 96, the length byte of NamePart1, which must stay as encoded.
  for (int i = 56; i < 96; ++i) b[static_cast<size_t>(i)] = 'N';
  MailerHistoryRecord r = DecodeMailerHistoryRecord(reinterpret_cast<const uint8_t*>(b.data()));
  EXPECT_TRUE(r.Damaged);
  CallEntry e;
  FillEntryFromMailer(r, 1, &e);
  // The nine bytes of "Ann, Kiel" are padded to 12 and followed by " [", hence the four spaces.
  EXPECT_EQ(Text(e.Caller), "Ann, Kiel    [" + std::string(40, 'N') + "]");
}

TEST(MailerHistoryRecordTest, FillsTimesSpeedAndTheLowByteOfTheLine) {
  static const struct {
    uint16_t Line;
    uint8_t Stored;
  } kLines[] = {{2, 2}, {258, 2}, {255, 255}, {0, 0}, {0xFFFF, 255}};
  for (const auto& l : kLines) {
    SCOPED_TRACE(l.Line);
    CallEntry e;
    FillEntryFromMailer(MailerRecord("07", "22:30", 75, -28800, "", "A", "B"), l.Line, &e);
    EXPECT_EQ(e.Line, l.Stored);
    EXPECT_EQ(Text(e.StartTime), "22:30");
    EXPECT_EQ(Text(e.EndTime), "23:45");
    EXPECT_EQ(e.Baud, -28800);  // the mailer's 32 bits, sign and all
  }
}

}  // namespace
}  // namespace talvero
