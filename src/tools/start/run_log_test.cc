/*
 * Checks the text of an entry, the bound on one run's output and the size at which a log counts as
 * full, with fixed times and strings, so that no clock, file or process takes part.
 */
#include "tools/start/run_log.h"

#include <gtest/gtest.h>

#include <string>

namespace talvero::start {
namespace {

// std::tm counts years from 1900 and months from 0: 2026 and 3 are stored as 126 and 2. The fields
// not set here stay 0; RunLogEntry reads none of them.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(RunLogTest, OneEntryPerRunThatSaysSomething) {
  static const struct {
    const char* What;
    int ExitCode;
    std::string Output;
    std::string Entry;
  } kCases[] = {
      {"a quiet run that went well leaves no entry", 0, "", ""},
      {"a warning, in CR LF as talvero writes it", 0, "\xFE WARNING x\r\n",
       "2026-03-07 09:05:01 C:\\BBS\\talvero.exe: exit code 0\r\n\xFE WARNING x\r\n"},
      {"a failure without a word still has its time and code", 3, "",
       "2026-03-07 09:05:01 C:\\BBS\\talvero.exe: exit code 3\r\n"},
      {"the failure line after the console's line", 3,
       "\xE2\x96\xA0 ERROR creating T\\TODAYS.BAK: path not found\r\nError 003 at 0602:001A.\r\n",
       "2026-03-07 09:05:01 C:\\BBS\\talvero.exe: exit code 3\r\n"
       "\xE2\x96\xA0 ERROR creating T\\TODAYS.BAK: path not found\r\n"
       "Error 003 at 0602:001A.\r\n"},
      {"LF alone and a last line without its end", 1, "a\nb",
       "2026-03-07 09:05:01 C:\\BBS\\talvero.exe: exit code 1\r\na\r\nb\r\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RunLogEntry(At(2026, 3, 7, 9, 5, 1), "C:\\BBS\\talvero.exe", c.ExitCode, c.Output),
              c.Entry)
        << c.What;
  }
}

TEST(RunLogTest, OneRunsOutputIsBounded) {
  // Ten bytes over the limit, so the closing line must say 10; the 200 bytes allowed below cover
  // the heading, that line and the line ends.
  const std::string output(kRunOutputLimit + 10, 'x');
  const std::string entry = RunLogEntry(At(2026, 1, 1, 0, 0, 30), "t.exe", 0, output);
  EXPECT_LT(entry.size(), kRunOutputLimit + 200);
  EXPECT_NE(entry.find("(10 more bytes of output left out)\r\n"), std::string::npos);
}

// The limit itself counts as full, while one byte less still takes another entry, which may carry
// the log past it.
TEST(RunLogTest, TheLogTurnsOldAtItsLimit) {
  EXPECT_FALSE(LogIsFull(0));
  EXPECT_FALSE(LogIsFull(kLogLimit - 1));
  EXPECT_TRUE(LogIsFull(kLogLimit));
  EXPECT_TRUE(LogIsFull(kLogLimit * 10));
}

}  // namespace
}  // namespace talvero::start
