/*
 * Checks start-up, console lines, whole runs and the help text against a TestPlatform, which
 * records console lines, their colours and standard output and can be told to interrupt or fail.
 * The end of the program reaches a test as an ExitCalled exception carrying the exit code, so a
 * test sets up its platform, calls the real entry point and then reads what was recorded. Whole
 * runs look for their control file beside the program path, which the tests set. The run values
 * are globals that outlive a test.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/console.h"
#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

TEST(StartUpTest, WritesTheBannerInItsColoursAndClearsTheRunValues) {
  TestPlatform sys;
  // Values other than the cleared ones go in first; without them the checks below would pass on
  // the globals' initial state even if StartUp cleared nothing.
  CallCount = 7;
  BbsCallCount = 3;
  BbsName = "left over";
  TextPath = "old/";

  StartUp();

  ASSERT_EQ(sys.lines().size(), 4u);
  EXPECT_EQ(sys.lines()[0], "");
  EXPECT_EQ(sys.lines()[1], "TALVERO v1.0 - Lastcallers creator for Velmox and RemoteAccess");
  EXPECT_EQ(sys.lines()[3], "");
  EXPECT_EQ(sys.line_colours()[1], kColourYellow);
  EXPECT_EQ(sys.line_colours()[2], kColourLightCyan);
  EXPECT_EQ(sys.line_colours()[3], kColourLightGrey);
  EXPECT_EQ(CallCount, 0);
  EXPECT_EQ(BbsCallCount, 0);
  EXPECT_TRUE(BbsName.empty());
  EXPECT_TRUE(TextPath.empty());
}

TEST(StartUpTest, TodayDayIsAlwaysTwoDigits) {
  // The cases stand on both sides of the step from one digit to two: 9 needs the leading zero, 10
  // does not.
  static const struct {
    int Day;
    const char* Text;
  } cases[] = {{1, "01"}, {5, "05"}, {9, "09"}, {10, "10"}, {31, "31"}};
  for (const auto& c : cases) {
    TestPlatform sys;
    sys.set_day_of_month(c.Day);
    StartUp();
    EXPECT_EQ(std::string(TodayDay.view()), c.Text) << "day " << c.Day;
  }
}

TEST(ConsoleLineTest, InterruptEndsTheRunAfterTheLineWithCaretC) {
  TestPlatform sys;
  // The interrupt comes with the second line, which is still written; "^C" then follows as a line
  // of its own, so two calls leave three lines.
  sys.InterruptAtLine(2);
  ConsoleLine("one");
  try {
    ConsoleLine("two");
    FAIL() << "the run went on after the interrupt";
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.Code, 255);
  }
  ASSERT_EQ(sys.lines().size(), 3u);
  EXPECT_EQ(sys.lines()[1], "two");
  EXPECT_EQ(sys.lines()[2], "^C");
  EXPECT_TRUE(sys.type_ahead_discarded());
  EXPECT_EQ(sys.standard_output(), "");
}

TEST(ConsoleLineTest, FailedConsoleWriteIsFatal) {
  TestPlatform sys;
  sys.FailOperation(1, kErrGeneralFailure);
  try {
    ConsoleLine("lost");
    FAIL() << "a failed console line did not end the run";
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.Code, 162);
  }
  // The failure is told on standard output, with the same number as the exit code, since the
  // console has just refused a line.
  EXPECT_EQ(sys.standard_output().substr(0, 13), "Error 162 at ");
  EXPECT_TRUE(sys.lines().empty());
}

TEST(RunProgramTest, MissingControlFileEndsWithZeroAndNoLaterPhase) {
  TestPlatform sys;
  sys.set_program_path("/nonexistent-talvero-dir/talvero");
  try {
    RunProgram();
    FAIL();
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.Code, 0);
  }
  // Guards the size() - 2 below, which is unsigned and would wrap round with fewer than two lines.
  ASSERT_GE(sys.lines().size(), 2u);
  // clang-format off
  EXPECT_EQ(sys.lines()[sys.lines().size() - 2],
            "\xFE" " ERROR opening /nonexistent-talvero-dir/TALVERO.CTL file");
  // clang-format on
  EXPECT_EQ(sys.lines().back().rfind("\xFE ERROR TALVERO.CTL is looked for in /nonexistent", 0),
            0u);
  for (const auto& l : sys.lines()) EXPECT_EQ(l.find("Sorting"), std::string::npos) << l;
}

// When every call file named failed to open, the run says once, before the
// screens, that they show no calls; one file read, or none named, is enough
// to say nothing. The designed lines and the exit code stay.
TEST(RunProgramTest, NoCallFileReadIsToldOnce) {
  const std::string kWarning = "\xFE WARNING no call file could be read; the screens show no calls";
  static const struct {
    const char* What;
    const char* Lines;  // after TEXTPATH; $D is the directory
    bool Warned;
  } cases[] = {
      {"every file missing", "LASTCALL $D/GONE.BBS\r\nVELMOX 1 $D/GONE.DAT\r\n", true},
      {"a line without a path", "LASTCALL\r\n", true},
      {"one of two read", "LASTCALL $D/GONE.BBS\r\nVELMOX 1 $D/HISTORY.DAT\r\n", false},
      {"no call file named", "BBS Quiet\r\n", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string lines = c.Lines;
    // Each search starts again from the front, so the loop ends only if the directory's path holds
    // no "$D" itself.
    for (size_t at; (at = lines.find("$D")) != std::string::npos;) lines.replace(at, 2, dir.path());
    // An empty file is enough for the third case: it opens, so it counts as read although it
    // brings no calls.
    PutFile(dir.Join("HISTORY.DAT"), "");
    PutFile(dir.Join("TALVERO.CTL"), "TEXTPATH " + dir.path() + "\r\n" + lines);
    TestPlatform sys;
    sys.set_program_path(dir.Join("talvero"));
    // Stays -1 if RunProgram returns instead of exiting, which then fails the check for 0.
    int code = -1;
    try {
      RunProgram();
    } catch (const ExitCalled& e) {
      code = e.Code;
    }
    EXPECT_EQ(code, 0) << c.What;
    int warnings = 0;
    size_t warned_at = 0;
    size_t sorting_at = 0;
    for (size_t i = 0; i < sys.lines().size(); ++i) {
      if (sys.lines()[i] == kWarning) {
        ++warnings;
        warned_at = i;
      }
      if (sys.lines()[i].rfind("Sorting (", 0) == 0) sorting_at = i;
    }
    EXPECT_EQ(warnings, c.Warned ? 1 : 0) << c.What;
    if (c.Warned) {
      EXPECT_EQ(warned_at + 1, sorting_at) << c.What << ": right before the screens";
      EXPECT_EQ(sys.lines()[warned_at - 1].rfind("\xFE ERROR opening ", 0), 0u) << c.What;
    }
  }
}

}  // namespace
}  // namespace talvero

namespace talvero {
namespace {

// Every error number the program can end with reaches the exit code, with
// the failure line on standard output, and no phase after the failure runs.
TEST(RunProgramTest, EachErrorNumberBecomesTheExitCode) {
  static const int kErrors[] = {2, 3, 4, 5, 100, 101, 150, 152, 162};
  for (int error : kErrors) {
    TempDir dir;
    PutFile(dir.Join("TALVERO.CTL"), "TEXTPATH " + dir.path() + "\r\n");
    TestPlatform sys;
    sys.set_program_path(dir.Join("talvero"));
    // The failure is placed at the creation of TODAYS.BAK, so the run has its control file behind
    // it and WELCOME1 still ahead when it ends.
    sys.FailKind("CreateNew", "TODAYS.BAK", DosError(static_cast<uint8_t>(error)));
    int code = -1;
    try {
      RunProgram();
    } catch (const ExitCalled& e) {
      code = e.Code;
    }
    EXPECT_EQ(code, error);
    char expected[16];
    // %03d pads to three digits, so 5 gives "Error 005 at ", 13 characters; with the closing zero
    // that is 14 of the 16 bytes.
    std::snprintf(expected, sizeof expected, "Error %03d at ", error);
    EXPECT_EQ(sys.standard_output().rfind(expected, 0), 0u) << sys.standard_output();
    // The 13 characters up to "at ", 10 more after them and CR LF make 25, so the line end starts
    // at 23.
    EXPECT_EQ(sys.standard_output().size(), 25u) << sys.standard_output();
    EXPECT_EQ(sys.standard_output().substr(23), "\r\n");
    for (const auto& l : sys.lines()) {
      EXPECT_NE(l.rfind("writing ", 0) == 0 && l.find("WELCOME1") != std::string::npos, true)
          << "error " << error << ": " << l;
    }
    EXPECT_FALSE(PathExists(dir.Join("WELCOME1.ASC"))) << "error " << error;
  }
}

}  // namespace
}  // namespace talvero

namespace talvero {
namespace {

// --help names the documents this system's package brings: the manual page
// on Linux, the text files beside the program in the Windows zip.
TEST(HelpTest, PointsToTheDocumentsThatComeWithTheProgram) {
  TestPlatform sys;
  const char* argv[] = {"talvero", "--help"};
  // ExitCodeOf gives -1 when the call returns, so 0 shows that --help ended the program itself.
  EXPECT_EQ(ExitCodeOf([&] { HandleCommandLine(2, argv); }), 0);
  const std::string help = sys.standard_output();
  EXPECT_EQ(help, HelpText());
#ifdef _WIN32
  const std::vector<std::string> named = {"README.TXT", "TALVERO.TXT", "talvero.exe"};
  const std::vector<std::string> not_named = {"talvero(1)", "path it is"};
#else
  const std::vector<std::string> named = {"talvero(1)"};
  const std::vector<std::string> not_named = {"README.TXT", ".exe"};
#endif
  for (const std::string& text : named) EXPECT_NE(help.find(text), std::string::npos) << text;
  for (const std::string& text : not_named) EXPECT_EQ(help.find(text), std::string::npos) << text;
  // Every line fits a terminal of 80 columns.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // end is the place of the newline, so end - start is the line without it: 80 passes, 81 fails.
    // Bytes are counted, which equal columns only while the text is plain ASCII.
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace talvero
