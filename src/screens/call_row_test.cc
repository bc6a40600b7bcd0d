#include <gtest/gtest.h>

#include <string>

#include "calls/call_table.h"
#include "calls/line_labels.h"
#include "screens/screen_lines.h"
#include "screens/screens.h"
#include "testing/screen_fixtures.h"
#include "testing/short_text.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

TEST(ScreenLinesTest, ColumnHeaderIs83BytesWithTheWordsApart) {
  const std::string header = Text(ColumnHeaderLine());
  EXPECT_EQ(header, std::string(" \x0B[09") + "Call" + std::string(8, ' ') + "Name" +
                        std::string(41, ' ') + "Node" + std::string(6, ' ') + "Line" +
                        std::string(2, ' ') + "Baud" + " ");
  EXPECT_EQ(header.size(), 83u);
}

TEST(ScreenLinesTest, RuleIs82BytesOf77HorizontalLines) {
  EXPECT_EQ(Text(RuleLine()), " \x0B[01" + std::string(77, '\xC4'));
  EXPECT_EQ(RuleLine().length(), 82);
}

TEST(ScreenLinesTest, ClosingPromptIs20BytesEndingInWaitAndClear) {
  const std::string prompt = kClosingPrompt;
  // clang-format off
  EXPECT_EQ(prompt, " \x0B[0D" "Press [Enter]" "\x01" "\x0C");
  // clang-format on
  EXPECT_EQ(prompt.size(), 20u);
}

TEST(CallRowTextTest, LaysOutEachPieceOfTheRow) {
  static const struct {
    const char* What;
    const char* Start;
    const char* End;
    const char* Caller;
    uint8_t Line;
    int32_t Baud;
    const char* Row;
  } cases[] = {
      // clang-format off
      {"BBS call, one-digit line, five-digit speed", "08:15", "08:40", "Anna Berg, Oslo", 1,
       28800,
       " \x0B[09" "08:15" "-" "08:40" " " "\x0B[0B"
       "Anna Berg, Oslo                                        "
       "  " "\x0B[09" "1" "  " "\x0B[0B" "28800"},
      {"mailer call with its node tag at the end of the caller text", "09:30", "09:42",
       "Mail Point, Bremen                           [2:280/17]", 2, 9600,
       " \x0B[09" "09:30" "-" "09:42" " " "\x0B[0B"
       "Mail Point, Bremen                           [2:280/17]"
       "  " "\x0B[09" "2" "  " "\x0B[0B" " 9600"},
      {"three-digit line moves the speed two bytes right", "11:00", "11:05", "Carl Dahl, Umea",
       120, 2400,
       " \x0B[09" "11:00" "-" "11:05" " " "\x0B[0B"
       "Carl Dahl, Umea                                        "
       "  " "\x0B[09" "120" "  " "\x0B[0B" " 2400"},
      {"six-digit speed is written whole", "13:45", "14:30",
       "Dora Eck, Graz                                [2:240/5]", 3, 115200,
       " \x0B[09" "13:45" "-" "14:30" " " "\x0B[0B"
       "Dora Eck, Graz                                [2:240/5]"
       "  " "\x0B[09" "3" "  " "\x0B[0B" "115200"},
      {"empty caller still fills 55 bytes; line 0", "00:00", "00:00", "", 0, 300,
       " \x0B[09" "00:00" "-" "00:00" " " "\x0B[0B"
       "                                                       "
       "  " "\x0B[09" "0" "  " "\x0B[0B" "  300"},
      {"short times are written as they are", "9:05", "", "Ole", 4, 14400,
       " \x0B[09" "9:05" "-" "" " " "\x0B[0B"
       "Ole                                                    "
       "  " "\x0B[09" "4" "  " "\x0B[0B" "14400"},
      {"negative speed keeps its sign", "10:00", "10:01", "Neg", 5, -1,
       " \x0B[09" "10:00" "-" "10:01" " " "\x0B[0B"
       "Neg                                                    "
       "  " "\x0B[09" "5" "  " "\x0B[0B" "   -1"},
      // clang-format on
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    PutEntry(c.Start, c.End, c.Caller, c.Line, c.Baud);
    EXPECT_EQ(Text(CallRowText(1)), c.Row) << c.What;
  }
}

// A session over the internet has no speed: "IP" stands right-aligned in
// the five places of the speed, whatever Baud holds, and ends under "Baud".
TEST(CallRowTextTest, SessionOverTheInternetShowsIpUnderBaud) {
  for (int32_t baud : {0, 28800, 115200}) {
    TestPlatform sys;
    PutEntry("10:02", "10:03", "Mail Hub, Sysop                             [2:280/464]", 7, baud);
    CallAt(1).OverIp = true;
    // clang-format off
    EXPECT_EQ(Text(CallRowText(1)),
              " \x0B[09" "10:02" "-" "10:03" " " "\x0B[0B"
              "Mail Hub, Sysop                             [2:280/464]"
              "  " "\x0B[09" "7" "  " "\x0B[0B" "   IP") << baud;
    // clang-format on
    const std::string header = Visible(Text(ColumnHeaderLine()));
    EXPECT_EQ(Visible(Text(CallRowText(1))).size(), header.find("Baud") + 4);
  }
}

// A LINE label stands in the Baud column in place of what the call would
// show there, right-aligned in its five places as "IP" is; lines without a
// label keep their speed. The label's control bytes are cleaned as the
// caller text's are.
TEST(CallRowTextTest, LineLabelTakesThePlaceOfTheSpeed) {
  struct Case {
    const char* name;
    const char* label;  // of line 3, or null
    bool over_ip;
    const char* baud;
  };
  const Case cases[] = {
      {"no label", nullptr, false, "38400"},
      {"five bytes", "Telnt", false, "Telnt"},
      {"shorter, right-aligned", "Tel", false, "  Tel"},
      {"a session over the internet", "Net", true, "  Net"},
      {"longer: its first five", "Telnet", false, "Telne"},
      {"a control byte", "T\x01l", false, "  T?l"},
  };
  for (const Case& c : cases) {
    TestPlatform sys;
    PutEntry("10:02", "10:03", "Anna Berg, Oslo", 3, 38400);
    PutEntry("10:05", "10:06", "Carl Dahl, Umea", 4, 2400);
    CallAt(1).OverIp = c.over_ip;
    if (c.label != nullptr) SetLineLabel(3, c.label);
    const std::string row = Text(CallRowText(1));
    EXPECT_EQ(row.substr(row.size() - 5), c.baud) << c.name;
    EXPECT_EQ(Visible(row).size(), Visible(Text(ColumnHeaderLine())).find("Baud") + 4) << c.name;
    const std::string other = Text(CallRowText(2));
    EXPECT_EQ(other.substr(other.size() - 5), " 2400") << c.name;
  }
}

TEST(CallRowTextTest, FiveByteTimesAndShortNumbersGiveA94ByteRow) {
  TestPlatform sys;
  PutEntry("14:05", "14:20", "A caller whose text is exactly fifty-five bytes long...", 2, 14400);
  ASSERT_EQ(CallAt(1).Caller.length(), 55);
  EXPECT_EQ(CallRowText(1).length(), 94);
}

// On the caller's screen the caller text starts under "Name", the tag of a
// mailer call under "Node", and a speed of up to five digits ends under the
// last letter of "Baud".
TEST(CallRowTextTest, RowLinesUpWithTheColumnHeaderOnScreen) {
  TestPlatform sys;
  PutEntry("09:30", "09:42", "Mail Point, Bremen                           [2:280/17]", 2, 9600);
  const std::string header = Visible(Text(ColumnHeaderLine()));
  const std::string row = Visible(Text(CallRowText(1)));
  EXPECT_EQ(row.find("Mail"), header.find("Name"));
  EXPECT_EQ(row.find(" [") + 1, header.find("Node"));
  EXPECT_EQ(row.size(), header.find("Baud") + 4);
}

TEST(CallRowTextTest, ControlBytesFromTheSourcesBecomeQuestionMarks) {
  TestPlatform sys;
  // Pause, colour, clear screen, escape, NUL and DEL in the caller text; a
  // clear screen in each time. Bytes from 0x80 on are code page 437 letters
  // and stay.
  // clang-format off
  const std::string caller = std::string("Eve\x01") + "\x0B[0C" +
                             std::string("\x0C\x1B\x00\x7F", 4) + "\x80\xFE" + " ~";
  const std::string start = "\x0C" "9:00";
  const std::string end = "09:0\x1F";
  // clang-format on
  PutEntry(start, end, caller, 1, 2400);

  const std::string row = Text(CallRowText(1));
  // clang-format off
  EXPECT_EQ(row, std::string(" \x0B[09") + "?9:00" + "-" + "09:0?" + " " + "\x0B[0B" +
                     "Eve?" + "?[0C" + "????" + "\x80\xFE" + " ~" + std::string(39, ' ') +
                     "  " + "\x0B[09" + "1" + "  " + "\x0B[0B" + " 2400");
  // clang-format on
  // The table keeps the bytes as they were read, so ordering is unchanged.
  EXPECT_EQ(std::string(CallAt(1).Caller.view()), caller);
  EXPECT_EQ(std::string(CallAt(1).StartTime.view()), start);
  EXPECT_EQ(std::string(CallAt(1).EndTime.view()), end);
}

TEST(CallRowTextTest, EveryControlByteIsCleanedAndNoOtherByteIs) {
  TestPlatform sys;
  for (int b = 0; b < 256; ++b) {
    const std::string caller(1, static_cast<char>(b));
    CallCount = 0;
    PutEntry("10:00", "10:05", caller, 1, 2400);
    const std::string row = Text(CallRowText(1));
    const char want = (b < 0x20 || b == 0x7F) ? '?' : static_cast<char>(b);
    EXPECT_EQ(row[5 + 5 + 1 + 5 + 1 + 4], want) << "byte " << b;
  }
}

}  // namespace
}  // namespace talvero
