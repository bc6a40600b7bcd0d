/*
 * Checks the last-callers record from both sides: bytes set by hand are decoded and compared field
 * by field, and a record from the fixture LastCall is encoded and compared byte by byte. The field
 * offsets stand here as plain numbers, so a field moved in both encoder and decoder still fails.
 * Other tests pass records straight to JudgeLastCall and FillEntryFromLastCall without going
 * through bytes. The tests share no state.
 */
#include "sources/last_call_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/record_fixtures.h"
#include "testing/short_text.h"

namespace talvero {
namespace {

// A decoded record holds the fields it was made from.
void ExpectFields(const LastCallRecord& got, const LastCallRecord& want) {
  // Damaged is not compared here; a test that cares about it checks it on its own.
  EXPECT_EQ(got.LineNumber, want.LineNumber);
  EXPECT_EQ(Text(got.CallerName), Text(want.CallerName));
  EXPECT_EQ(Text(got.CallerCity), Text(want.CallerCity));
  EXPECT_EQ(got.Speed, want.Speed);
  EXPECT_EQ(Text(got.LogonTime), Text(want.LogonTime));
  EXPECT_EQ(Text(got.LogoffTime), Text(want.LogoffTime));
}

TEST(LastCallRecordTest, DecodesTheFieldsAtTheirOffsets) {
  // Every byte the layout does not use holds junk, which must not show.
  std::vector<uint8_t> bytes(kLastCallRecordSize, 0xAA);
  bytes[0] = 7;
  // The fill byte 0xAA would be a length of 170, above the room of each text field, so Damaged
  // stays false at the end only if all four length bytes are put in place.
  PutField(&bytes, 1, "Ann Smith");
  PutField(&bytes, 73, "Kiel");
  bytes[99] = 0x00;  // 57600 = 0xE100, little-endian
  bytes[100] = 0xE1;
  PutField(&bytes, 105, "14:05");
  PutField(&bytes, 111, "14:20");

  LastCallRecord r = DecodeLastCallRecord(bytes.data());
  ExpectFields(r, LastCall(7, "Ann Smith", "Kiel", 57600, "14:05", "14:20"));
  EXPECT_FALSE(r.Damaged);
}

TEST(LastCallRecordTest, EncodesTheLayoutWithUnusedBytesZero) {
  // 200 does not fit a signed byte and 0x1234 has two different bytes, so a sign slip or swapped
  // bytes would show.
  LastCallRecord r = LastCall(200, "Bo", "Rome", 0x1234, "09:00", "09:30");
  std::string b = RecordBytes(r);
  ASSERT_EQ(b.size(), kLastCallRecordSize);
  std::string expected(kLastCallRecordSize, '\0');
  // clang-format off
  expected[0] = static_cast<char>(200);
  // The literal is in two parts because a hex escape takes all the hex digits that follow it:
  // \x02Bo would begin with the single byte 0x2B. The replacement is as long as the range it
  // replaces, 1 + 2 = 3, so the bytes behind it keep their offsets.
  expected.replace(1, 3, "\x02" "Bo");
  expected.replace(73, 5, "\x04" "Rome");
  expected[99] = 0x34;
  expected[100] = 0x12;
  expected.replace(105, 6, "\x05" "09:00");
  expected.replace(111, 6, "\x05" "09:30");
  // clang-format on
  EXPECT_EQ(b, expected);

  ExpectFields(DecodeLastCallRecord(reinterpret_cast<const uint8_t*>(b.data())),
               LastCall(200, "Bo", "Rome", 0x1234, "09:00", "09:30"));
}

TEST(LastCallRecordTest, DamagedLengthBytesAreCutToTheFieldsRoom) {
  static const struct {
    size_t At;
    int Room;
  } kFields[] = {{1, 35}, {73, 25}, {105, 5}, {111, 5}};
  for (const auto& field : kFields) {
    SCOPED_TRACE("field at " + std::to_string(field.At));
    // The largest valid length, the first one too large and the largest a byte can hold: for the
    // name 35, 36 and 255.
    for (uint8_t length : {static_cast<uint8_t>(field.Room), static_cast<uint8_t>(field.Room + 1),
                           static_cast<uint8_t>(255)}) {
      SCOPED_TRACE("length byte " + std::to_string(length));
      // Exactly one record on the heap, so a read past it is caught.
      std::vector<uint8_t> bytes(kLastCallRecordSize, 'x');
      // This has to come before the tested length is set. The fill 'x' is 120, above each room,
      // and left as a length byte it would mark the record as damaged by itself.
      for (const auto& f : kFields) bytes[f.At] = 1;
      bytes[field.At] = length;
      LastCallRecord r = DecodeLastCallRecord(bytes.data());
      int got = field.At == 1     ? r.CallerName.length()
                : field.At == 73  ? r.CallerCity.length()
                : field.At == 105 ? r.LogonTime.length()
                                  : r.LogoffTime.length();
      EXPECT_EQ(got, field.Room);
      EXPECT_EQ(r.Damaged, length > field.Room);
      // The other fields are read as their own length bytes say.
      if (field.At != 1) {
        EXPECT_EQ(Text(r.CallerName), "x");
      }
      if (field.At != 111) {
        EXPECT_EQ(Text(r.LogoffTime), "x");
      }
    }
  }
}

TEST(LastCallRecordTest, OnlyALogoffBeforeTheLogonIsLeftOut) {
  static const struct {
    const char* Logon;
    const char* Logoff;
    LastCallVerdict Verdict;
  } kCases[] = {
      {"14:05", "14:20", LastCallVerdict::kTaken},
      {"10:00", "10:00", LastCallVerdict::kTaken},  // under a minute
      {"09:59", "10:00", LastCallVerdict::kTaken},
      {"23:58", "00:03", LastCallVerdict::kLogoffBeforeLogon},  // past midnight
      {"10:00", "09:59", LastCallVerdict::kLogoffBeforeLogon},
      // Compared as texts: "9" is greater than "1".
      {"10:00", "9:05", LastCallVerdict::kTaken},
      {"9:05", "10:00", LastCallVerdict::kLogoffBeforeLogon},
      // A proper beginning is the smaller text.
      {"10:00", "10:0", LastCallVerdict::kLogoffBeforeLogon},
      {"10:0", "10:00", LastCallVerdict::kTaken},
      {"10:00", "", LastCallVerdict::kLogoffBeforeLogon},
      {"", "", LastCallVerdict::kTaken},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Logon) + " to " + c.Logoff);
    // Only the two times decide the verdict, so the other fields are fixed.
    EXPECT_EQ(JudgeLastCall(LastCall(1, "A", "B", 0, c.Logon, c.Logoff)), c.Verdict);
  }
}

TEST(LastCallRecordTest, FillsTheEntry) {
  LastCallRecord r = LastCall(2, "Ann", "Kiel", 14400, "14:05", "14:20");
  CallEntry e;
  FillEntryFromLastCall(r, &e);
  EXPECT_EQ(Text(e.StartTime), "14:05");
  EXPECT_EQ(Text(e.EndTime), "14:20");
  EXPECT_EQ(Text(e.Caller), "Ann, Kiel");  // not padded here
  EXPECT_EQ(e.Baud, 14400);
  EXPECT_EQ(e.Line, 2);
}

TEST(LastCallRecordTest, LongNameAndCityAreCutAt55Bytes) {
  std::string name(35, 'N');
  // The letters all differ, so the result shows which end is lost; a run of one letter would show
  // only the count.
  std::string city = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 bytes
  LastCallRecord r = LastCall(1, name.c_str(), city.c_str(), 0, "10:00", "10:01");
  CallEntry e;
  FillEntryFromLastCall(r, &e);
  // 35 + 2 + 25 = 62 bytes; the city keeps its first 18.
  EXPECT_EQ(Text(e.Caller), name + ", " + "ABCDEFGHIJKLMNOPQR");
}

TEST(LastCallRecordTest, SpeedAboveTheSigned16BitRangeStaysPositive) {
  // Read as signed 16-bit numbers, 32768 would turn into -32768, 57600 into -7936 and 65535 into
  // -1; 32767 is the last value that reads the same either way.
  for (uint16_t speed : {32767, 32768, 38400, 57600, 65535}) {
    CallEntry e;
    FillEntryFromLastCall(LastCall(1, "A", "B", speed, "10:00", "10:00"), &e);
    EXPECT_EQ(e.Baud, static_cast<int32_t>(speed)) << speed;
  }
}

TEST(LastCallRecordTest, TextBytesAreTakenOverUnchanged) {
  // Code page 437 letters and control bytes alike: the screens clean rows,
  // the table keeps what the file holds.
  LastCallRecord r = LastCall(1, "J\x94rg \x8E", "M\x81nchen\x01", 0, "10:00", "10:00");
  CallEntry e;
  FillEntryFromLastCall(r, &e);
  EXPECT_EQ(Text(e.Caller), "J\x94rg \x8E, M\x81nchen\x01");
}

}  // namespace
}  // namespace talvero
