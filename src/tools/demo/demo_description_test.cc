/*
 * Tests the description reader from its text input to the encoded bytes, which are decoded again
 * with the record decoders and compared field by field. Fixed dates are passed in place of the
 * clock, so the results do not depend on the day of the run. Refused descriptions are checked by
 * their full message.
 */
#include "tools/demo/demo_description.h"

#include <gtest/gtest.h>

#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"

namespace talvero::demo {
namespace {

// Builds a date as localtime would give it: tm counts years from 1900 and months from 0, so 2026,
// 12 becomes 126 and 11.
std::tm Day(int year, int month, int day) {
  std::tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // An ordinary hour, not midday; DateTextBefore sets its own.
  t.tm_hour = 9;
  t.tm_isdst = -1;
  return t;
}

// The cases cross a month end, a leap day and a year end. 1 March less one day is 28 February in
// 2026 but 29 February in 2028, and 31 days back from 5 December passes over the whole of
// November's end to the 4th.
TEST(DemoDescriptionTest, DateTextCountsBackOverMonthsAndYears) {
  static const struct {
    int Y, M, D, Back;
    const char* Text;
  } cases[] = {
      {2026, 12, 23, 0, "23 Dec 26"}, {2026, 12, 23, 1, "22 Dec 26"},
      {2026, 3, 1, 1, "28 Feb 26"},   {2028, 3, 1, 1, "29 Feb 28"},
      {2027, 1, 1, 1, "31 Dec 26"},   {2026, 12, 5, 31, "04 Nov 26"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTextBefore(Day(c.Y, c.M, c.D), c.Back), c.Text)
        << c.Y << "-" << c.M << "-" << c.D << " minus " << c.Back;
  }
}

// One description with both kinds of section, so it also shows that records go to the section
// above them and keep their order. The lines carry uneven spaces, letters outside ASCII and one
// CRLF line end.
TEST(DemoDescriptionTest, RecordsAreEncodedFromTheirFields) {
  const std::string description =
      "# demo\n"
      "\n"
      "[lastcall ra/LASTCALL.BBS]\n"
      "# line | logon | logoff | speed | name | city\n"
      "  2 | 09:03 | 09:17 | 33600 | J\xc3\xb6rg M\xc3\xbcller | D\xc3\xbcsseldorf\n"
      "  1 | 23:51 | 00:12 | 2400 | Per Ek | Kiruna\r\n"
      "[history velmox/HISTORY.DAT]\n"
      "today   | 02:10 | 3  | 14400 | 2:201/329.0 | Kestrel Point BBS | Rune Halvorsen\n"
      "today-1 | 22:40 | 2  | 9600  | 2:201/329.0 | Kestrel Point BBS | Rune Halvorsen\n";
  std::vector<DemoFile> files;
  std::string error;
  ASSERT_TRUE(BuildDemoFiles(description, Day(2026, 12, 1), &files, &error)) << error;
  ASSERT_EQ(files.size(), 2u);

  EXPECT_EQ(files[0].Path, "ra/LASTCALL.BBS");
  EXPECT_EQ(files[0].Records, 2);
  // Records lie one behind the other with nothing between, so two records make exactly twice the
  // size, and the second starts one record size in.
  ASSERT_EQ(files[0].Bytes.size(), 2 * kLastCallRecordSize);
  LastCallRecord first =
      DecodeLastCallRecord(reinterpret_cast<const uint8_t*>(files[0].Bytes.data()));
  EXPECT_EQ(first.LineNumber, 2);
  EXPECT_EQ(first.LogonTime.view(), "09:03");
  EXPECT_EQ(first.LogoffTime.view(), "09:17");
  EXPECT_EQ(first.Speed, 33600);
  // Each accented letter was two bytes in the description and is one byte in the record.
  EXPECT_EQ(first.CallerName.view(), "J\x94rg M\x81ller");
  EXPECT_EQ(first.CallerCity.view(), "D\x81sseldorf");
  LastCallRecord second = DecodeLastCallRecord(
      reinterpret_cast<const uint8_t*>(files[0].Bytes.data()) + kLastCallRecordSize);
  // This line ended in CRLF; the carriage return must not become part of the city.
  EXPECT_EQ(second.CallerCity.view(), "Kiruna");

  EXPECT_EQ(files[1].Path, "velmox/HISTORY.DAT");
  ASSERT_EQ(files[1].Bytes.size(), 2 * kMailerHistoryRecordSize);
  const auto* history = reinterpret_cast<const uint8_t*>(files[1].Bytes.data());
  MailerHistoryRecord today = DecodeMailerHistoryRecord(history);
  EXPECT_EQ(today.DateText.view(), "01 Dec 26");
  EXPECT_EQ(today.ConnectTime.view(), "02:10");
  EXPECT_EQ(today.Duration, 3);
  EXPECT_EQ(today.Speed, 14400);
  EXPECT_EQ(today.NodeText.view(), "2:201/329.0");
  EXPECT_EQ(today.NamePart1.view(), "Kestrel Point BBS");
  EXPECT_EQ(today.NamePart2.view(), "Rune Halvorsen");
  // One day before 1 December: the second record's date falls in the month before.
  EXPECT_EQ(DecodeMailerHistoryRecord(history + kMailerHistoryRecordSize).DateText.view(),
            "30 Nov 26");
}

// Each description has a single mistake, and the line told is the one that holds it: 1 for a bad
// section or a record without one, 2 for a record below a good section. The number and text cases
// go past the limit: 256 for 255, 65536 for 65535, 36 bytes for 35 and 8 for 5.
TEST(DemoDescriptionTest, MistakesAreToldWithTheirLine) {
  static const struct {
    const char* Name;
    std::string Description;
    std::string Error;
  } cases[] = {
      {"record before any section", "1 | 08:00 | 08:10 | 2400 | A | B\n",
       "line 1: a record before the first [lastcall PATH] or [history PATH]"},
      {"unknown section", "[bbs x]\n", "line 1: a section is [lastcall PATH] or [history PATH]"},
      {"section without a path", "[lastcall]\n",
       "line 1: a section is [lastcall PATH] or [history PATH]"},
      {"missing field", "[lastcall a]\n1 | 08:00 | 08:10 | 2400 | A\n",
       "line 2: a lastcall record has 6 fields: line | logon | logoff | speed | name | city"},
      {"line number too big", "[lastcall a]\n256 | 08:00 | 08:10 | 2400 | A | B\n",
       "line 2: the line number is a number from 0 to 255"},
      {"speed too big", "[lastcall a]\n1 | 08:00 | 08:10 | 65536 | A | B\n",
       "line 2: the speed is a number from 0 to 65535"},
      {"name too long",
       "[lastcall a]\n1 | 08:00 | 08:10 | 2400 | " + std::string(36, 'n') + " | B\n",
       "line 2: the caller's name is longer than its 35 bytes"},
      {"character outside the code page",
       "[lastcall a]\n1 | 08:00 | 08:10 | 2400 | A | \xe2\x82\xac\n",
       "line 2: the city holds a character that code page 437 lacks (U+20AC)"},
      {"bad day", "[history h]\nyesterday | 08:00 | 5 | 2400 | n | a | b\n",
       "line 2: the day is \"today\" or \"today-N\""},
      {"time too long", "[history h]\ntoday | 08:00:00 | 5 | 2400 | n | a | b\n",
       "line 2: the connect time is longer than its 5 bytes"},
  };
  for (const auto& c : cases) {
    std::vector<DemoFile> files;
    std::string error;
    EXPECT_FALSE(BuildDemoFiles(c.Description, Day(2026, 12, 1), &files, &error)) << c.Name;
    // The full text is compared, so a changed wording in the reader has to be changed here as
    // well.
    EXPECT_EQ(error, c.Error) << c.Name;
  }
}

}  // namespace
}  // namespace talvero::demo
