#include "platform/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_platform.h"

namespace talvero {
namespace {

TEST(Fail, WritesTheFailureLineAndExitsWithTheNumber) {
  static const struct {
    int error;
    Location where;
    const char* line;
  } kCases[] = {
      {3, {0x0102, 0x1F}, "Error 003 at 0102:001F.\r\n"},
      {162, {0x0801, 0xABCD}, "Error 162 at 0801:ABCD.\r\n"},
      {100, {0, 0}, "Error 100 at 0000:0000.\r\n"},
      {5, {0xFFFF, 0xFFFF}, "Error 005 at FFFF:FFFF.\r\n"},
  };
  for (const auto& c : kCases) {
    TestPlatform sys;
    int code = -1;
    try {
      Fail(c.error, c.where);
    } catch (const ExitCalled& e) {
      code = e.code;
    }
    EXPECT_EQ(c.error, code) << c.line;
    EXPECT_EQ(c.line, sys.standard_output());
    EXPECT_TRUE(sys.lines().empty()) << c.line;
  }
}

TEST(Check, PassesZeroAndFailsAnyOther) {
  TestPlatform sys;
  Check(0, {1, 2});
  EXPECT_EQ("", sys.standard_output());
  EXPECT_THROW(Check(2, {1, 2}), ExitCalled);
  EXPECT_EQ("Error 002 at 0001:0002.\r\n", sys.standard_output());
}

}  // namespace
}  // namespace talvero
