#include "app/call_file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "platform/dos_error.h"
#include "screens/screen_lines.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

const std::string kReadAgain =
    "\xFE WARNING changed during the run, so the call files are read again: ";
const std::string kStillChanging =
    "\xFE WARNING still changing after 3 readings again; the next run reads it: ";

// A node whose LASTCALL file holds the calls of these callers, one record
// each, all of the same length, in the text directory beside TALVERO.CTL.
struct Node {
  TempDir dir;
  std::string calls = dir.Join("LASTCALL.BBS");

  explicit Node(const std::vector<std::string>& callers) {
    PutFile(dir.Join("TALVERO.CTL"), "TEXTPATH " + dir.path() + "\r\nLASTCALL " + calls + "\r\n");
    if (!callers.empty()) PutFile(calls, Records(callers));
  }
  static std::string Records(const std::vector<std::string>& callers) {
    std::vector<LastCallRecord> records;
    for (const std::string& c : callers) {
      records.push_back(LastCall(1, c.c_str(), "Town", 2400, "10:00", "10:05"));
    }
    return RecordFile(records);
  }
  void Append(const std::string& caller) const {
    std::ofstream(calls, std::ios::binary | std::ios::app) << Records({caller});
  }
  std::string Todays() const { return GetFile(dir.Join("TODAYS.ASC")); }
};

// Runs the program with these arguments; its exit code.
int RunNode(TestPlatform& sys, const Node& node, const std::vector<const char*>& args) {
  sys.set_program_path(node.dir.Join("talvero"));
  std::vector<const char*> argv = {"talvero"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ExitCodeOf([&] {
    HandleCommandLine(static_cast<int>(argv.size()), argv.data());
    RunProgram();
  });
}

int CountStarting(const std::vector<std::string>& lines, const std::string& start) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

// What another program does to the call file while the run writes its
// screens (before each TODAYS.BAK is made).
enum class Change { kNone, kAppend, kRenameOver, kRewriteInPlace, kAppear };

// A scheduled run reads the call files and writes the screens again when one
// changed after it was read, however it changed, and at most three times
// more; a run without --scheduled passes once, as ever, with not one
// operation more.
TEST(CallFileWatchTest, AScheduledRunReadsAgainWhatChangedWhileItRan) {
  static const struct {
    const char* What;
    std::vector<const char*> Args;
    Change How;
    int Times;       // changes, one per pass at most
    int Passes;      // "Sorting" lines
    bool Still;      // the last change is left to the next run
    bool NewCaller;  // the caller the change brings is on the screen
  } cases[] = {
      {"a plain run", {}, Change::kAppend, 1, 1, false, false},
      {"other arguments alone", {"--quiet-not"}, Change::kAppend, 1, 1, false, false},
      {"scheduled, nothing changes", {"--scheduled"}, Change::kNone, 0, 1, false, false},
      {"scheduled, a call appended", {"--scheduled"}, Change::kAppend, 1, 2, false, true},
      {"scheduled among other arguments", {"x", "--scheduled"}, Change::kAppend, 1, 2, false, true},
      {"scheduled, renamed over by a file of the same size",
       {"--scheduled"},
       Change::kRenameOver,
       1,
       2,
       false,
       true},
      {"scheduled, written in place at the same size",
       {"--scheduled"},
       Change::kRewriteInPlace,
       1,
       2,
       false,
       true},
      {"scheduled, the file appears", {"--scheduled"}, Change::kAppear, 1, 2, false, true},
      {"scheduled, changed twice", {"--scheduled"}, Change::kAppend, 2, 3, false, true},
      {"scheduled, changing all the time", {"--scheduled"}, Change::kAppend, 10, 4, true, true},
  };
  for (const auto& c : cases) {
    Node node(c.How == Change::kAppear ? std::vector<std::string>{}
                                       : std::vector<std::string>{"Anna Alpha"});
    TestPlatform sys;
    int changes = 0;
    sys.DoBeforeOperation("CreateNew", "TODAYS.BAK", c.Times, [&] {
      ++changes;
      const std::string caller = "Bert Bravo " + std::to_string(changes);
      switch (c.How) {
        case Change::kNone:
          break;
        case Change::kAppend:
          node.Append(caller);
          break;
        case Change::kRenameOver:
          PutFile(node.calls + ".NEW", Node::Records({caller}));
          fs::rename(node.calls + ".NEW", node.calls);
          break;
        case Change::kRewriteInPlace: {
          // Within one tick of the clock a file's time may not move: the
          // test moves it on, as a later tick would.
          const auto was = fs::last_write_time(node.calls);
          std::fstream(node.calls, std::ios::binary | std::ios::in | std::ios::out)
              << Node::Records({caller});
          fs::last_write_time(node.calls, was + std::chrono::seconds(1));
          break;
        }
        case Change::kAppear:
          PutFile(node.calls, Node::Records({caller}));
          break;
      }
    });

    EXPECT_EQ(RunNode(sys, node, c.Args), 0) << c.What;

    EXPECT_EQ(CountStarting(sys.lines(), "Sorting ("), c.Passes) << c.What;
    EXPECT_EQ(CountStarting(sys.lines(), kReadAgain + node.calls), c.Passes - 1) << c.What;
    EXPECT_EQ(CountStarting(sys.lines(), kStillChanging + node.calls), c.Still ? 1 : 0) << c.What;
    // The first pass of a file that is not there yet tells so, as ever.
    const int missing = c.How == Change::kAppear ? 2 : 0;
    EXPECT_EQ(CountStarting(sys.lines(), "\xFE"), (c.Passes - 1) + (c.Still ? 1 : 0) + missing)
        << c.What << ": no other added line";
    const std::string last = "Bert Bravo " + std::to_string(c.Still ? changes - 1 : changes);
    EXPECT_EQ(node.Todays().find(last) != std::string::npos, c.NewCaller) << c.What << "\n"
                                                                          << node.Todays();
    if (c.How == Change::kAppend) {
      EXPECT_NE(node.Todays().find("Anna Alpha"), std::string::npos) << c.What;
    }
    const bool scheduled = c.Passes > 1 || c.How == Change::kNone;
    EXPECT_EQ(CountStarting(sys.operations(), "StampOfOpen") > 0, scheduled) << c.What;
    // The banner once, whatever the passes.
    EXPECT_EQ(CountStarting(sys.lines(), "TALVERO v1.0"), 1) << c.What;
  }
}

// Each pass counts the calls afresh, and a new day rolls over once: the
// yesterday's screen of the first pass stays.
TEST(CallFileWatchTest, AReadingAgainStartsFromTheRunsStartingValues) {
  Node node({"Anna Alpha"});
  PutFile(node.dir.Join("TODAYS.ASC"), "the screen of the day before\r\n");
  TestPlatform sys;
  sys.DoBeforeOperation("CreateNew", "TODAYS.BAK", 1, [&] { node.Append("Bert Bravo"); });

  EXPECT_EQ(RunNode(sys, node, {"--scheduled"}), 0);

  EXPECT_EQ(CountStarting(sys.lines(), "Sorting (1 calls)"), 1);
  EXPECT_EQ(CountStarting(sys.lines(), "Sorting (2 calls)"), 1);
  EXPECT_EQ(CountStarting(sys.lines(), "Writing "), 1) << "the day rolls over once";
  EXPECT_EQ(GetFile(node.dir.Join("YSTERDAY.ASC")), "the screen of the day before\r\n");
  const std::string welcome = GetFile(node.dir.Join("WELCOME1.ASC"));
  EXPECT_NE(welcome.find("Bbs Callers Today    : " SCREEN_LIGHT_CYAN "2\r\n"), std::string::npos)
      << welcome;
}

// A stamp that cannot be taken is never a failure of the run: the file
// counts as changed, so the run reads it again, as often as it may.
TEST(CallFileWatchTest, AStampThatCannotBeTakenCountsAsAChange) {
  Node node({"Anna Alpha"});
  TestPlatform sys;
  sys.FailKind("StampOfOpen", "", kErrGeneralFailure);

  EXPECT_EQ(RunNode(sys, node, {"--scheduled"}), 0);

  EXPECT_EQ(CountStarting(sys.lines(), "Sorting ("), 1 + kReadingsAgainMax);
  EXPECT_EQ(CountStarting(sys.lines(), kStillChanging), 1);
  EXPECT_EQ(sys.standard_output(), "");
}

// Call files past the table's room are read as ever and said once not to
// be watched; the run goes on as one without a change.
TEST(CallFileWatchTest, CallFilesPastTheTableAreReadButNotWatched) {
  Node node({"Anna Alpha"});
  std::string control = "TEXTPATH " + node.dir.path() + "\r\n";
  for (int i = 0; i <= kWatchedFilesMax; ++i) control += "LASTCALL " + node.calls + "\r\n";
  PutFile(node.dir.Join("TALVERO.CTL"), control);
  TestPlatform sys;

  EXPECT_EQ(RunNode(sys, node, {"--scheduled"}), 0);

  EXPECT_EQ(CountStarting(sys.lines(), "Sorting (65 calls)"), 1);
  EXPECT_EQ(CountStarting(sys.lines(),
                          "\xFE WARNING more than 64 call files; changes during the "
                          "run are looked for in the first 64 only"),
            1);
  EXPECT_EQ(CountStarting(sys.lines(), "\xFE"), 1);
}

}  // namespace
}  // namespace talvero
