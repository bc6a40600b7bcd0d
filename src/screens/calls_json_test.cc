/*
 * Holds the feed's text to what a reader of the JSON depends on. Each test makes a TestPlatform,
 * sets the shared board state it needs, and compares what PutCallsJson writes for a fixed time.
 * One test pins the whole text of an empty day; the others search for the parts they are about.
 */
#include "screens/calls_json.h"

#include <gtest/gtest.h>

#include <string>

#include "calls/call_rows.h"
#include "calls/call_table.h"
#include "testing/screen_fixtures.h"
#include "testing/string_page_sink.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// The calls come from the shared call table, not from an argument, so a test must put its entries
// there before calling this.
std::string Feed(const LocalTime& made) {
  StringSink sink;
  PutCallsJson(&sink, made);
  return sink.Out;
}

// Hour, minute and second are single digits, so that a missing leading zero shows: 9, 5 and 7 must
// come out as 09:05:07.
LocalTime At(int offset_minutes) {
  LocalTime t;
  t.Date = LocalDate{2026, 12, 14};
  t.Hour = 9;
  t.Minute = 5;
  t.Second = 7;
  t.UtcOffsetMinutes = offset_minutes;
  return t;
}

TEST(CallsJsonTest, AnEmptyDayIsAWholeObjectWithNoRows) {
  TestPlatform sys;
  EXPECT_EQ(Feed(At(60)),
            "{\n  \"format\": \"talvero-calls\",\n  \"version\": 1,\n  \"bbs\": \"\",\n"
            "  \"made\": \"2026-12-14T09:05:07+01:00\",\n  \"calls\": 0,\n  \"bbs_calls\": 0,\n"
            "  \"online\": \"0 mins\",\n  \"online_minutes\": 0,\n  \"collapse\": null,\n"
            "  \"rows\": []\n}\n");
}

TEST(CallsJsonTest, TheOffsetWestOfGreenwichAndHalfHoursAreWritten) {
  TestPlatform sys;
  // 210 minutes are 3 hours and 30 minutes; the sign stands once, in front of the hours.
  EXPECT_NE(Feed(At(-210)).find("\"made\": \"2026-12-14T09:05:07-03:30\""), std::string::npos);
  // A zero offset is spelled +00:00, not Z.
  EXPECT_NE(Feed(At(0)).find("\"made\": \"2026-12-14T09:05:07+00:00\""), std::string::npos);
}

// What a caller typed reaches the feed as text: quotes and backslashes
// escaped, code page 437 as UTF-8, and the control bytes the screens show
// as "?" shown so here too; the sysop's BBS name keeps its control byte,
// escaped.
TEST(CallsJsonTest, EveryByteThatJsonWantsEscapedIsEscaped) {
  TestPlatform sys;
  // Byte 0x94 is o with diaeresis in code page 437, U+00F6, hence C3 B6 in the feed.
  BbsName = ShortString("Nord\"lys\\") + ShortString::FromBytes("\x07\x94", 2);
  PutEntry("10:00", "10:05", std::string("Anna \"Q\" \\ ") + "\x01\x1B" + "\x81" + ", Oslo", 1,
           2400);
  ++BbsCallCount;
  const std::string feed = Feed(At(60));
  EXPECT_NE(feed.find("\"bbs\": \"Nord\\\"lys\\\\\\u0007\xC3\xB6\""), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"caller\": \"Anna \\\"Q\\\" \\\\ ??\xC3\xBC, Oslo\""), std::string::npos)
      << feed;
  EXPECT_NE(feed.find("\"start\": \"10:00\", \"end\": \"10:05\""), std::string::npos) << feed;
  // The closing brace in the expected text pins "count" as the row's last field.
  EXPECT_NE(feed.find("\"node\": null, \"line\": 1, \"speed\": 2400, \"label\": null, "
                      "\"source\": \"bbs\", \"count\": 1}"),
            std::string::npos)
      << feed;
}

}  // namespace
}  // namespace talvero
