#include "platform/fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/platform.h"

#include "testing/test_platform.h"

namespace talvero {
namespace {

TEST(Fail, WritesTheFailureLineAndExitsWithTheNumber) {
  static const struct {
    DosError Error;
    Location Where;
    const char* Line;
  } kCases[] = {
      {DosError(3), {0x0102, 0x1F}, "Error 003 at 0102:001F.\r\n"},
      {DosError(162), {0x0801, 0xABCD}, "Error 162 at 0801:ABCD.\r\n"},
      {DosError(100), {0, 0}, "Error 100 at 0000:0000.\r\n"},
      {DosError(5), {0xFFFF, 0xFFFF}, "Error 005 at FFFF:FFFF.\r\n"},
  };
  for (const auto& c : kCases) {
    TestPlatform sys;
    int code = -1;
    try {
      Fail(c.Error, c.Where);
    } catch (const ExitCalled& e) {
      code = e.Code;
    }
    EXPECT_EQ(c.Error.number(), code) << c.Line;
    EXPECT_EQ(c.Line, sys.standard_output());
    EXPECT_TRUE(sys.lines().empty()) << c.Line;
  }
}

TEST(Check, PassesZeroAndFailsAnyOther) {
  TestPlatform sys;
  Check(kNoError, {1, 2});
  EXPECT_EQ("", sys.standard_output());
  EXPECT_THROW(Check(DosError(2), {1, 2}), ExitCalled);
  EXPECT_EQ("Error 002 at 0001:0002.\r\n", sys.standard_output());
}

TEST(ErrorReason, TellsEachNumberInWords) {
  static const struct {
    DosError Error;
    const char* Words;
  } kCases[] = {
      {DosError(2), "file not found"},
      {DosError(3), "path not found"},
      {DosError(4), "too many open files"},
      {DosError(5), "access denied"},
      {DosError(100), "file ends inside a record"},
      {DosError(101), "disk full"},
      {DosError(150), "write-protected"},
      {DosError(152), "drive not ready"},
      {DosError(162), "general failure"},
      {DosError(7), "error 007"},
      {DosError(255), "error 255"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ErrorReason(c.Error).view(), c.Words) << c.Error;
}

TEST(FailWith, WritesTheContextLineThenTheFailureLine) {
  TestPlatform sys;
  EXPECT_EQ(101, ExitCodeOf([] {
              FailWith(DosError(101), "writing", "/opt/bbs/txt/TODAYS.BAK", {0x0603, 0x1E});
            }));
  EXPECT_EQ(sys.context_lines(),
            std::vector<std::string>{"\xFE ERROR writing /opt/bbs/txt/TODAYS.BAK: disk full"});
  EXPECT_EQ(sys.standard_output(), "Error 101 at 0603:001E.\r\n");
  EXPECT_TRUE(sys.lines().empty());
}

TEST(FailWith, AnEmptyNameLeavesOnlyTheWords) {
  EXPECT_EQ(FailureContextLine(DosError(3), "creating", "").view(),
            "\xFE ERROR creating: path not found");
  // A long name is cut with the line at 255 bytes.
  ShortString name = ShortString(std::string(250, 'n').c_str());
  EXPECT_EQ(FailureContextLine(DosError(2), "opening", name).length(), 255);
}

// Where the system gives its own words for a failure (Windows), they are the
// reason; a full disk and a record cut short are the program's findings and
// keep its words, and so does every failure the system tells nothing of.
TEST(FailWith, TheReasonIsTheSystemsWordsWhereItGivesThem) {
  static const struct {
    DosError Error;
    const char* System;
    const char* Line;
  } kCases[] = {
      {DosError(2), "The system cannot find the file specified.",
       "\xFE ERROR opening /x/a: The system cannot find the file specified."},
      {DosError(5), "Access is denied.", "\xFE ERROR opening /x/a: Access is denied."},
      {DosError(162), "Incorrect function.", "\xFE ERROR opening /x/a: Incorrect function."},
      {DosError(2), "", "\xFE ERROR opening /x/a: file not found"},
      {DosError(5), "", "\xFE ERROR opening /x/a: access denied"},
      {DosError(101), "There is not enough space on the disk.",
       "\xFE ERROR opening /x/a: disk full"},
      {DosError(100), "Reached the end of the file.",
       "\xFE ERROR opening /x/a: file ends inside a record"},
  };
  for (const auto& c : kCases) {
    TestPlatform sys;
    sys.set_system_reason(c.System);
    EXPECT_EQ(c.Error.number(), ExitCodeOf([&] { FailWith(c.Error, "opening", "/x/a", {1, 2}); }));
    EXPECT_EQ(sys.context_lines(), std::vector<std::string>{c.Line}) << c.System;
    // The failure line is the same whatever the reason.
    EXPECT_EQ(sys.standard_output(), "Error " + std::string(c.Error.number() < 10 ? "00" : "") +
                                         std::to_string(c.Error.number()) + " at 0001:0002.\r\n");
    EXPECT_TRUE(sys.lines().empty());
  }
}

TEST(FailWith, ALongSystemTextIsCutWithTheLine) {
  TestPlatform sys;
  const std::string words(300, 'w');
  sys.set_system_reason(words);
  const std::string line = std::string(FailureContextLine(DosError(5), "writing", "/x/a").view());
  const std::string start = "\xFE ERROR writing /x/a: ";
  EXPECT_EQ(line, start + words.substr(0, 255 - start.size()));
  // Code page 437 bytes go into the line as they are.
  sys.set_system_reason("Acc\x82s refus\x82.");
  EXPECT_EQ(FailureContextLine(DosError(5), "writing", "/x/a").view(),
            "\xFE ERROR writing /x/a: Acc\x82s refus\x82.");
}

// Fail has no context of its own: an operation that failed before it, and
// was reported by its caller, leaves nothing behind.
TEST(Fail, WritesTheFailureLineAlone) {
  TestPlatform sys;
  sys.FailKind("Erase", "", kErrAccessDenied);
  EXPECT_NE(Sys().Erase("/x/a"), kNoError);
  EXPECT_EQ(5, ExitCodeOf([] { Fail(kErrAccessDenied, {1, 2}); }));
  EXPECT_TRUE(sys.context_lines().empty());
  EXPECT_EQ(sys.standard_output(), "Error 005 at 0001:0002.\r\n");
}

// The clean-up runs first, once per failure, before the context line.
std::vector<std::string>* cleanup_saw = nullptr;
void NoteCleanup() {
  const ShortString line = "cleaning up";
  (void)Sys().ConsoleLine(line.data(), line.length());
  cleanup_saw->push_back("cleaned up");
}

TEST(Fail, RunsTheRegisteredCleanupBeforeItsLines) {
  std::vector<std::string> saw;
  cleanup_saw = &saw;
  SetFailureCleanup(NoteCleanup);
  {
    TestPlatform sys;
    EXPECT_EQ(2, ExitCodeOf([] { FailWith(DosError(2), "opening", "/x/a", {1, 2}); }));
    EXPECT_EQ(sys.lines(), std::vector<std::string>{"cleaning up"});
    EXPECT_EQ(sys.context_lines(),
              std::vector<std::string>{"\xFE ERROR opening /x/a: file not found"});
    EXPECT_EQ(sys.standard_output(), "Error 002 at 0001:0002.\r\n");
  }
  {
    TestPlatform sys;
    EXPECT_EQ(4, ExitCodeOf([] { Fail(DosError(4), {1, 2}); }));
    EXPECT_EQ(sys.lines(), std::vector<std::string>{"cleaning up"});
  }
  EXPECT_EQ(saw.size(), 2u);
  // The file layer sets its own again with the next new file it makes.
  SetFailureCleanup(nullptr);
  cleanup_saw = nullptr;
}

}  // namespace
}  // namespace talvero
