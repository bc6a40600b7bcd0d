// What holds for both screens the run writes of the call table, TODAYS.ASC
// and WELCOME1.ASC: each case is run against each writer. What only one of
// them does is tested in its own file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "screens/screens.h"
#include "testing/screen_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

struct Writer {
  const char* Name;
  void (*Write)();
  const char* Screen;      // the file the BBS shows
  const char* Temp;        // the file the new screen is written as
  const char* Unit;        // where the failure line says a failure of its own was
  const char* TitleStart;  // the title line up to the BBS's name
  const std::string* OfSmallTable;
  const std::string* OfEmptyTable;
  size_t LinesOfEmptyTable;
};

const Writer kWriters[] = {
    {"Todays", WriteTodaysScreen, "TODAYS.ASC", "TODAYS.BAK", "0602", " \x0B[0BCalls todays at ",
     &kTodaysOfSmallTable, &kTodaysOfEmptyTable, 9},
    {"Welcome", WriteWelcomeScreen, "WELCOME1.ASC", "WELCOME1.NEW", "0604",
     " \x0B[0BLast 12 calls to ", &kWelcomeOfSmallTable, &kWelcomeOfEmptyTable, 11},
};

class ScreenWriterTest : public ::testing::TestWithParam<Writer> {
 protected:
  // Runs the writer; the exit code when the run ended, -1 otherwise.
  int RunWriter() const { return ExitCodeOf(GetParam().Write); }
  std::string Screen() const { return GetParam().Screen; }
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWriterTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                           return std::string(info.param.Name);
                         });

TEST_P(ScreenWriterTest, WritesEveryCallAndTheTotalsByteForByte) {
  ScreenRun run;
  PutSmallTable();

  EXPECT_EQ(RunWriter(), -1);

  EXPECT_EQ(GetFile(run.dir.Join(Screen())), *GetParam().OfSmallTable);
  EXPECT_EQ(ListDir(run.dir.path()), Screen());
  // The line names the file the BBS shows, although another is written.
  EXPECT_EQ(run.sys.lines(), std::vector<std::string>{"writing " + run.text_path + Screen()});
}

TEST_P(ScreenWriterTest, EmptyTableGivesNoRowsAndZeroCounts) {
  ScreenRun run;

  EXPECT_EQ(RunWriter(), -1);

  const std::string screen = GetFile(run.dir.Join(Screen()));
  EXPECT_EQ(screen, *GetParam().OfEmptyTable);
  EXPECT_EQ(ScreenLines(screen).size(), GetParam().LinesOfEmptyTable);
}

// The title is one line of at most 255 bytes: a long name is cut there.
// The sysop's own name goes in unchanged, colour codes and all.
TEST_P(ScreenWriterTest, TitleIsCutAtThe255thByteAndKeepsTheNameAsWritten) {
  const std::string start = GetParam().TitleStart;
  const size_t p = start.size();  // 21 or 22 bytes
  const struct {
    size_t NameLength;
    size_t TitleLength;
  } cases[] = {{0, p}, {254 - p, 254}, {255 - p, 255}, {256 - p, 255}, {240, 255}, {255, 255}};
  // clang-format off
  for (const std::string& name_start : {std::string("\x0B[0E" "Board"), std::string()}) {
    // clang-format on
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.NameLength << " bytes, " << name_start.size());
      ScreenRun run;
      std::string name = name_start;
      while (name.size() < c.NameLength) name += static_cast<char>('a' + name.size() % 26);
      name.resize(c.NameLength);
      BbsName = ShortString::FromBytes(name.data(), name.size());

      ASSERT_EQ(RunWriter(), -1);

      const std::vector<std::string> lines = ScreenLines(GetFile(run.dir.Join(Screen())));
      ASSERT_EQ(lines.size(), GetParam().LinesOfEmptyTable);
      EXPECT_EQ(lines[1], (start + name).substr(0, 255));
      EXPECT_EQ(lines[1].size(), c.TitleLength);
      EXPECT_EQ(lines[3], kHeader);  // the header follows as usual
    }
  }
}

TEST_P(ScreenWriterTest, EmptyTextPathWritesInTheCurrentDirectory) {
  TestPlatform sys;
  TempDir dir;
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);

  const int code = RunWriter();
  ASSERT_EQ(chdir(old_dir), 0);

  EXPECT_EQ(code, -1);
  EXPECT_EQ(sys.lines(), std::vector<std::string>{"writing " + Screen()});
  EXPECT_EQ(GetFile(dir.Join(Screen())), *GetParam().OfEmptyTable);
  EXPECT_EQ(ListDir(dir.path()), Screen());
}

TEST_P(ScreenWriterTest, MissingTextDirectoryFailsAtTheCreateAndChangesNothing) {
  ScreenRun run;
  PutFile(run.dir.Join(Screen()), "yesterday's screen");
  TextPath = (run.text_path + "missing/").c_str();
  PutSmallTable();

  EXPECT_EQ(RunWriter(), kErrPathNotFound.number());

  EXPECT_EQ(run.sys.standard_output().substr(0, 18),
            std::string("Error 003 at ") + GetParam().Unit + ":");
  EXPECT_EQ(ListDir(run.dir.path()), Screen());
  EXPECT_EQ(GetFile(run.dir.Join(Screen())), "yesterday's screen");
  EXPECT_EQ(run.sys.lines(),
            std::vector<std::string>{"writing " + run.text_path + "missing/" + Screen()});
}

// A screen whose writing failed in any way is deleted before the run ends;
// the screen the BBS shows stays as it was.
TEST_P(ScreenWriterTest, AFailedWriteOfTheNewScreenLeavesTheOldOneUntouched) {
  static const struct {
    const char* Kind;
    DosError Error;
  } cases[] = {
      {"Write", kErrDiskFull},
      {"Write", kErrGeneralFailure},
      {"Write", kErrWriteProtected},
      {"Close", kErrGeneralFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Kind << " " << c.Error);
    ScreenRun run;
    PutFile(run.dir.Join(Screen()), "the screen the BBS shows now");
    PutSmallTable();
    run.sys.FailKind(c.Kind, GetParam().Temp, c.Error);

    EXPECT_EQ(RunWriter(), c.Error.number());

    EXPECT_EQ(GetFile(run.dir.Join(Screen())), "the screen the BBS shows now");
    // The part of a screen that was written goes.
    EXPECT_EQ(ListDir(run.dir.path()), Screen());
    EXPECT_EQ(run.sys.lines().size(), 1u);
  }
}

}  // namespace
}  // namespace talvero
