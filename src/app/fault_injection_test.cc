// The whole run under injected faults: every file operation and console line
// of a complete scenario is made to fail in turn, with each error number, or
// the run is killed right before it. After every such run each screen file
// must be whole, the old one or the new one, yesterday's screen must never
// be lost, and the next run must clean up and end as one run would.
//
// The scenario is a new day: the previous TODAYS.ASC was last written on an
// earlier date (and is larger than the new screen), so the rollover saves it
// as YSTERDAY.ASC.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "config/control_file.h"
#include "platform/dos_error.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

constexpr int kToday = 7;
const char kMissing[] = "<missing>";

std::string LastCalls() {
  return RecordFile(std::vector<LastCallRecord>{
      LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20"),
      LastCall(2, "Bert Kalm", "Turku", 14400, "09:10", "09:40"),
      LastCall(1, "Cora Lind", "Umea", 2400, "23:58", "00:03"),  // past midnight: left out
  });
}

std::string MailerHistory() {
  return RecordFile(std::vector<MailerHistoryRecord>{
      MailerRecord("07 12 2026", "03:12", 4, 33600, "2:203/411.0", "Point", "Gate"),
      MailerRecord("07 11 2026", "11:30", 12, 9600, "2:203/0", "Hub", "Nord"),
      MailerRecord("06 12 2026", "12:00", 5, 19200, "1:1/1", "Zone", "Mail"),  // another day
  });
}

// The screen of the previous run: far larger than the new one, and three
// copy blocks long, so that a copy can stop after its first or second block.
std::string OldTodays() {
  std::string s;
  while (s.size() < 20000)
    s += "previous run's screen of today, line " + std::to_string(s.size()) + "\r\n";
  return s;
}
const std::string kOldTodays = OldTodays();
const char kOldYsterday[] = "the screen of the day before yesterday\r\n";
const char kOldWelcome[] = "the previous run's welcome screen\r\n";

// The screen files of the text directory; kMissing for an absent one.
struct Screens {
  std::string Todays, Bak, Ysterday, Welcome;
  std::vector<std::string> Names;  // every entry of the text directory
};

struct Outcome {
  int ExitCode = -1;                 // -1: killed
  std::vector<std::string> Ops;      // "$D" stands for the scenario's directory
  std::vector<std::string> Lines;    // likewise
  std::vector<std::string> Context;  // the failure's context line, likewise
  std::string Out;
  Screens Files;
};

// The scenario's directory as "$D", and "\\" as "/": the Windows program's
// paths take its separator, which the cases here need not tell apart.
std::string Normalized(std::string s, const std::string& dir) {
  for (size_t at = s.find(dir); at != std::string::npos; at = s.find(dir, at + 2)) {
    s.replace(at, dir.size(), "$D");
  }
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

struct Scenario {
  bool WithLastCalls = true;
  bool WithHistory = true;
  // What a killed run left: its temporary files, which the run removes.
  bool WithLeftovers = false;
};

// One installation in a fresh directory, on which the whole program runs as
// often as a test wants.
class Installation {
 public:
  explicit Installation(const Scenario& scenario) {
    const std::string& d = dir_.path();
    // clang-format off
    PutFile(dir_.Join("TALVERO.CTL"),
            "; the scenario of the fault-injection tests\r\n"
            "BBS The Fault Line\r\n"
            "TEXTPATH " + d + "/txt\r\n"
            "LASTCALL " + d + "/LASTCALL.BBS\r\n"
            "VELMOX 2 " + d + "/HISTORY.DAT\r\n");
    // clang-format on
    if (scenario.WithLastCalls) PutFile(dir_.Join("LASTCALL.BBS"), LastCalls());
    if (scenario.WithHistory) PutFile(dir_.Join("HISTORY.DAT"), MailerHistory());
    std::filesystem::create_directory(txt());
    PutFile(txt() + "/TODAYS.ASC", kOldTodays);
    PutFile(txt() + "/YSTERDAY.ASC", kOldYsterday);
    PutFile(txt() + "/WELCOME1.ASC", kOldWelcome);
    if (scenario.WithLeftovers) {
      PutFile(txt() + "/TODAYS.BAK", "part of a screen");
      PutFile(txt() + "/WELCOME1.NEW", "part of another");
      PutFile(txt() + "/YSTERDAY.NEW", "part of a copy");
    }
  }

  std::string txt() const { return dir_.Join("txt"); }

  // Runs the program with the faults that inject sets up. Files this
  // installation's runs wrote count as written today in later runs.
  Outcome Run(const std::function<void(TestPlatform&)>& inject) {
    Outcome o;
    {
      TestPlatform sys;
      sys.set_program_path(dir_.Join("talvero"));
      sys.set_day_of_month(kToday);
      for (const auto& name : written_today_) sys.set_written_on(name, LocalDate{2026, 12, kToday});
      inject(sys);
      o.ExitCode = ExitCodeOrKilled(RunProgram);
      for (const auto& op : sys.operations()) o.Ops.push_back(Normalized(op, dir_.path()));
      for (const auto& name : sys.written()) written_today_.push_back(name);
      for (const auto& l : sys.lines()) o.Lines.push_back(Normalized(l, dir_.path()));
      for (const auto& l : sys.context_lines()) o.Context.push_back(Normalized(l, dir_.path()));
      o.Out = sys.standard_output();
    }
    o.Files.Todays = GetFile(txt() + "/TODAYS.ASC");
    o.Files.Bak = GetFile(txt() + "/TODAYS.BAK");
    o.Files.Ysterday = GetFile(txt() + "/YSTERDAY.ASC");
    o.Files.Welcome = GetFile(txt() + "/WELCOME1.ASC");
    o.Files.Names.push_back(ListDir(txt()));
    return o;
  }

  Outcome Run() {
    return Run([](TestPlatform&) {});
  }

 private:
  TempDir dir_;
  std::vector<std::string> written_today_;
};

Outcome RunScenario(const Scenario& scenario, const std::function<void(TestPlatform&)>& inject) {
  Installation inst(scenario);
  return inst.Run(inject);
}

// "Error NNN at SSSS:OOOO." and CR LF; gives the unit SSSS, or -1 when the
// line is not of that form or not for the error.
int FailureLineUnit(const std::string& out, DosError error) {
  char head[16];
  std::snprintf(head, sizeof head, "Error %03d at ", error.number());
  if (out.size() != 25 || out.compare(0, 13, head) != 0 || out.compare(22, 3, ".\r\n") != 0 ||
      out[17] != ':') {
    return -1;
  }
  for (int i : {13, 14, 15, 16, 18, 19, 20, 21}) {
    char c = out[static_cast<size_t>(i)];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return -1;
  }
  return std::stoi(out.substr(13, 4), nullptr, 16);
}

const char kLastCall[] = "$D/LASTCALL.BBS";
const char kHistory[] = "$D/HISTORY.DAT";

bool Names(const std::string& op, const char* name) {
  return op.size() >= std::string(name).size() &&
         op.compare(op.size() - std::string(name).size(), std::string::npos, name) == 0;
}

// The context line a fatal failure of op with error writes before the
// failure line: what was being done, the file, the reason in words. A
// failed console line has none.
std::vector<std::string> ContextOf(const std::string& op, DosError error) {
  static const struct {
    const char* Kind;
    const char* Doing;
  } kDoing[] = {{"OpenExisting", "opening"}, {"OpenText", "opening"},  {"Create", "creating"},
                {"Read", "reading"},         {"Write", "writing"},     {"Close", "closing"},
                {"Rename", "renaming"},      {"CreateNew", "creating"}};
  static const struct {
    DosError Error;
    const char* Words;
  } kReason[] = {{kErrFileNotFound, "file not found"},
                 {kErrPathNotFound, "path not found"},
                 {kErrAccessDenied, "access denied"},
                 {kErrDiskFull, "disk full"},
                 {kErrGeneralFailure, "general failure"}};
  const std::string kind = op.substr(0, op.find(' '));
  std::string name = op.substr(op.find(' ') + 1);
  if (size_t arrow = name.find(" -> "); arrow != std::string::npos) {
    name.replace(arrow, 4, " to ");
  }
  for (const auto& d : kDoing) {
    if (kind != d.Kind) continue;
    for (const auto& r : kReason) {
      if (r.Error == error)
        return {std::string("\xFE ERROR ") + d.Doing + " " + name + ": " + r.Words};
    }
  }
  return {};
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  // What a screen file holds, in words, so that a failing case reads short.
  std::string Label(const std::string& content) const {
    if (content == kMissing) return "missing";
    if (content == kOldTodays) return "the old TODAYS.ASC";
    if (content == kOldYsterday) return "the old YSTERDAY.ASC";
    if (content == kOldWelcome) return "the old WELCOME1.ASC";
    if (content == reference_.Files.Todays) return "the new TODAYS.ASC";
    if (content == reference_.Files.Welcome) return "the new WELCOME1.ASC";
    return "other bytes (" + std::to_string(content.size()) + ")";
  }

  void SetUp() override {
    reference_ = RunScenario(Scenario{}, [](TestPlatform&) {});
    ASSERT_EQ(reference_.ExitCode, 0) << reference_.Out;
    ASSERT_EQ(reference_.Out, "");
    // The scenario does what it is meant to: a new day, saved and replaced.
    ASSERT_TRUE(reference_.Files.Ysterday == kOldTodays);
    ASSERT_NE(reference_.Files.Todays, kMissing);
    ASSERT_LT(reference_.Files.Todays.size(), kOldTodays.size());
    ASSERT_NE(reference_.Files.Welcome, kOldWelcome);
    ASSERT_EQ(reference_.Files.Names,
              std::vector<std::string>{"TODAYS.ASC WELCOME1.ASC YSTERDAY.ASC"});
    without_last_calls_ = RunScenario(Scenario{false, true}, [](TestPlatform&) {});
    without_history_ = RunScenario(Scenario{true, false}, [](TestPlatform&) {});
  }

  // Every screen file is whole, old or new, and yesterday's screen is kept
  // wherever TODAYS.ASC no longer holds it. `todays` is the new screen the
  // run made (fewer calls where a call file could not be opened).
  void ExpectWhole(const Outcome& o, const std::string& todays, const std::string& tag) const {
    const Screens& s = o.Files;
    EXPECT_TRUE(s.Todays == kOldTodays || s.Todays == todays) << tag << ": TODAYS.ASC is not whole";
    EXPECT_TRUE(s.Ysterday == kOldYsterday || s.Ysterday == kOldTodays)
        << tag << ": YSTERDAY.ASC is not whole";
    EXPECT_TRUE(s.Welcome == kOldWelcome || s.Welcome != kMissing)
        << tag << ": WELCOME1.ASC is missing";
    if (s.Welcome != kOldWelcome) {
      EXPECT_TRUE(s.Welcome == reference_.Files.Welcome ||
                  s.Welcome == without_last_calls_.Files.Welcome ||
                  s.Welcome == without_history_.Files.Welcome)
          << tag << ": WELCOME1.ASC is not whole";
    }
    // The old TODAYS.ASC was the last screen of yesterday: once it is gone,
    // YSTERDAY.ASC holds it, even where its size cannot be told (it counts
    // 0), as its date tells the new day.
    if (s.Todays != kOldTodays) {
      EXPECT_EQ(Label(s.Ysterday), "the old TODAYS.ASC") << tag << ": yesterday's screen was lost";
    }
  }

  // After any run, the next one cleans up and ends as one run would.
  void ExpectNextRunAsOne(Installation& inst, const std::string& tag) const {
    const Outcome next = inst.Run();
    EXPECT_EQ(next.ExitCode, 0) << tag << ": the next run " << next.Out;
    EXPECT_EQ(Label(next.Files.Todays), "the new TODAYS.ASC") << tag << ": the next run";
    EXPECT_EQ(Label(next.Files.Welcome), "the new WELCOME1.ASC") << tag << ": the next run";
    EXPECT_EQ(Label(next.Files.Ysterday), "the old TODAYS.ASC") << tag << ": the next run";
    EXPECT_EQ(next.Files.Names, reference_.Files.Names) << tag << ": the next run";
  }

  Outcome reference_;
  Outcome without_last_calls_;
  Outcome without_history_;
};

// Failures recorded so far in the running test.
int PartsRecorded() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Error numbers a failing operation gives; on a Write, 101 is a short write
// that stores half of the bytes.
const DosError kErrors[] = {kErrFileNotFound, kErrPathNotFound, kErrAccessDenied, kErrDiskFull,
                            kErrGeneralFailure};

TEST_F(FaultInjectionTest, EveryOperationFailingInTurnKeepsEveryScreenWhole) {
  int failures = 0;
  // The plain scenario, and one where a killed run left its temporary files
  // (so that the clean-up's operations fail in turn too).
  const Scenario leftovers{true, true, true};
  const Outcome with_leftovers = RunScenario(leftovers, [](TestPlatform&) {});
  ASSERT_EQ(with_leftovers.Files.Names, reference_.Files.Names);
  for (const Scenario& scenario : {Scenario{}, leftovers})
    for (int n = 1, total = static_cast<int>(
                        (scenario.WithLeftovers ? with_leftovers : reference_).Ops.size());
         n <= total && failures < 10; ++n) {
      const Outcome& like_one = scenario.WithLeftovers ? with_leftovers : reference_;
      const std::string& op = like_one.Ops[static_cast<size_t>(n - 1)];
      const std::string kind = op.substr(0, op.find(' '));
      for (DosError error : kErrors) {
        const std::string tag = std::string(scenario.WithLeftovers ? "with leftovers, " : "") +
                                "operation " + std::to_string(n) + " (" + op + ") failing with " +
                                std::to_string(error.number());
        const int parts_before = PartsRecorded();
        Installation inst(scenario);
        const Outcome o = inst.Run([&](TestPlatform& sys) { sys.FailOperation(n, error); });
        ASSERT_GE(static_cast<int>(o.Ops.size()), n)
            << tag << ": the run ended before the operation";
        EXPECT_EQ(o.Ops[static_cast<size_t>(n - 1)], op)
            << tag << ": the run did not repeat itself";

        const bool source = kind == "OpenExisting" && (Names(op, kLastCall) || Names(op, kHistory));
        const std::string& todays =
            !source ? reference_.Files.Todays
                    : (Names(op, kLastCall) ? without_last_calls_ : without_history_).Files.Todays;

        if (kind == "OpenText") {
          // The control file cannot be opened: the run ends with 0 and touches
          // no screen file.
          EXPECT_EQ(o.ExitCode, 0) << tag;
          EXPECT_EQ(o.Out, "") << tag;
          // The designed line, then where the file was looked for, or why an
          // existing one cannot be read.
          ASSERT_GE(o.Lines.size(), 2u) << tag;
          EXPECT_EQ(o.Lines[o.Lines.size() - 2], "\xFE ERROR opening $D/TALVERO.CTL file") << tag;
          if (error == kErrFileNotFound || error == kErrPathNotFound) {
            EXPECT_EQ(o.Lines.back(),
                      std::string("\xFE ERROR TALVERO.CTL is looked for in $D/: copy ") +
                          kExampleControlFile + " there and edit it")
                << tag;
          } else {
            EXPECT_EQ(std::vector<std::string>{o.Lines.back()}, ContextOf(op, error)) << tag;
          }
          EXPECT_EQ(Label(o.Files.Todays), "the old TODAYS.ASC") << tag;
          EXPECT_EQ(Label(o.Files.Welcome), "the old WELCOME1.ASC") << tag;
        } else if (source) {
          // A call source that cannot be opened is reported and skipped.
          const Outcome& like = Names(op, kLastCall) ? without_last_calls_ : without_history_;
          EXPECT_EQ(o.ExitCode, 0) << tag << " " << o.Out;
          EXPECT_EQ(o.Lines, like.Lines) << tag;
          EXPECT_EQ(Label(o.Files.Todays), Label(like.Files.Todays)) << tag;
          EXPECT_EQ(Label(o.Files.Welcome), Label(like.Files.Welcome)) << tag;
        } else if (o.ExitCode == 0) {
          // A failure the run goes on after: a lock that cannot be had, a
          // second name for yesterday's screen that cannot be made (it is
          // copied instead), a search that finds nothing, a look at the
          // directory for the temporary names that cannot be had (each
          // name is looked at instead).
          EXPECT_EQ(o.Out, "") << tag;
          EXPECT_EQ(Label(o.Files.Todays), "the new TODAYS.ASC") << tag;
          EXPECT_EQ(Label(o.Files.Welcome), "the new WELCOME1.ASC") << tag;
          // Also a screen in place that cannot be compared or dated (it is
          // replaced instead), and a file that was only read not closing.
          const bool only_read =
              kind == "Close" && (Names(op, "TODAYS.ASC") || Names(op, "WELCOME1.ASC"));
          EXPECT_TRUE(kind == "TryLockDirectory" || kind == "HardLink" || kind == "MarkWritten" ||
                      kind == "ClearAttributes" || kind == "FindEntry" || kind == "Inspect" ||
                      kind == "OpenScreen" || kind == "FindNamesIn" || only_read)
              << tag << ": the run went on after a failure it should have ended with";
          if (kind == "TryLockDirectory") {
            EXPECT_EQ(o.Lines.size(), reference_.Lines.size() + 1) << tag;
          }
        } else if (kind == "Inspect" || kind == "FindEntry" || kind == "ClearAttributes" ||
                   kind == "Erase") {
          // The run looks at these outcomes itself: a leftover that could not
          // be seen or removed is still in the way, and making the new file
          // there is what fails (access denied).
          EXPECT_EQ(o.ExitCode, kErrAccessDenied.number()) << tag;
          EXPECT_NE(FailureLineUnit(o.Out, kErrAccessDenied), -1)
              << tag << ": failure line " << o.Out;
        } else {
          // Fatal: the failure line and the error number, nothing after it.
          EXPECT_EQ(o.ExitCode, error.number()) << tag;
          EXPECT_NE(FailureLineUnit(o.Out, error), -1) << tag << ": failure line " << o.Out;
          bool ran_after = false;
          for (size_t i = static_cast<size_t>(n); i < o.Ops.size(); ++i) {
            // Only what a failed save or a screen cut short leaves is taken
            // away, and a console line may say what failed.
            const std::string& later = o.Ops[i];
            const bool temporary = later.find("YSTERDAY.NEW") != std::string::npos ||
                                   later.find("TODAYS.BAK") != std::string::npos ||
                                   later.find("WELCOME1.NEW") != std::string::npos;
            const bool removal = later.rfind("Close ", 0) == 0 || later.rfind("Erase ", 0) == 0 ||
                                 later.rfind("FindEntry ", 0) == 0 ||
                                 later.rfind("ClearAttributes ", 0) == 0;
            ran_after = ran_after || !(later.rfind("ConsoleLine ", 0) == 0 ||
                                       later.find("YSTERDAY.NEW") != std::string::npos ||
                                       (temporary && removal));
          }
          EXPECT_FALSE(ran_after) << tag << ": operations ran after the failure";
          // What failed, the file and why, before the failure line (for the
          // operations that name one file).
          if (!ContextOf(op, error).empty() && kind != "Close") {
            EXPECT_EQ(o.Context, ContextOf(op, error)) << tag;
          }
        }
        ExpectWhole(o, todays, tag);
        ExpectNextRunAsOne(inst, tag);
        if (PartsRecorded() != parts_before) ++failures;
      }
    }
  EXPECT_LT(failures, 10) << "stopped after ten failing cases";
}

// A run killed right before any one of its operations (a scheduler's time
// limit, a shutdown) leaves every screen whole, and the next run cleans up
// what it left and ends as one run would.
TEST_F(FaultInjectionTest, RunKilledAtEveryStepKeepsEveryScreenWhole) {
  int failures = 0;
  const int total = static_cast<int>(reference_.Ops.size());
  for (int n = 1; n <= total && failures < 10; ++n) {
    const std::string tag = "killed before operation " + std::to_string(n) + " (" +
                            reference_.Ops[static_cast<size_t>(n - 1)] + ")";
    const int parts_before = PartsRecorded();
    Installation inst(Scenario{});
    const Outcome o = inst.Run([&](TestPlatform& sys) { sys.KillAtOperation(n); });
    EXPECT_EQ(o.ExitCode, -1) << tag;
    EXPECT_EQ(o.Ops.size(), static_cast<size_t>(n - 1)) << tag;
    ExpectWhole(o, reference_.Files.Todays, tag);
    ExpectNextRunAsOne(inst, tag);
    if (PartsRecorded() != parts_before) ++failures;
  }
  EXPECT_LT(failures, 10) << "stopped after ten failing cases";
}

// A run that finds its screens already in place byte for byte leaves them
// as they are. Under any one failure or kill in that run, and after the run
// that follows, each screen is still the whole new one, yesterday's screen
// is kept, and nothing is left behind.
TEST_F(FaultInjectionTest, UnchangedScreensStayWholeUnderEveryFault) {
  // The second run of an installation: nothing new since the first.
  Outcome again;
  {
    Installation inst(Scenario{});
    ASSERT_EQ(inst.Run().ExitCode, 0);
    again = inst.Run();
  }
  ASSERT_EQ(again.ExitCode, 0) << again.Out;
  ASSERT_EQ(Label(again.Files.Todays), "the new TODAYS.ASC");
  ASSERT_EQ(Label(again.Files.Welcome), "the new WELCOME1.ASC");
  ASSERT_EQ(again.Files.Names, reference_.Files.Names);
  // The screens were compared and left, not replaced.
  int replaced = 0;
  int marked = 0;
  for (const auto& op : again.Ops) {
    if (op.rfind("Replace ", 0) == 0) ++replaced;
    if (op.rfind("MarkWritten ", 0) == 0) ++marked;
  }
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(marked, 2);

  int failures = 0;
  const int total = static_cast<int>(again.Ops.size());
  for (int n = 1; n <= total && failures < 10; ++n) {
    const std::string& op = again.Ops[static_cast<size_t>(n - 1)];
    // A call source that cannot be opened makes another screen; that has
    // its own test above.
    const std::string kind = op.substr(0, op.find(' '));
    if (kind == "OpenExisting" && (Names(op, kLastCall) || Names(op, kHistory))) continue;
    std::vector<std::pair<std::string, std::function<void(TestPlatform&)>>> faults;
    for (DosError error : kErrors) {
      faults.push_back({"failing with " + std::to_string(error.number()),
                        [n, error](TestPlatform& sys) { sys.FailOperation(n, error); }});
    }
    faults.push_back({"killed", [n](TestPlatform& sys) { sys.KillAtOperation(n); }});
    for (const auto& [how, fault] : faults) {
      const std::string tag = "operation " + std::to_string(n) + " (" + op + ") " + how;
      const int parts_before = PartsRecorded();
      Installation inst(Scenario{});
      ASSERT_EQ(inst.Run().ExitCode, 0) << tag;
      const auto expect_screens = [&](const Outcome& r, const std::string& when) {
        EXPECT_EQ(Label(r.Files.Todays), "the new TODAYS.ASC") << when;
        EXPECT_EQ(Label(r.Files.Welcome), "the new WELCOME1.ASC") << when;
        EXPECT_EQ(Label(r.Files.Ysterday), "the old TODAYS.ASC") << when;
      };
      expect_screens(inst.Run(fault), tag);
      const Outcome next = inst.Run();
      expect_screens(next, tag + ", the next run");
      EXPECT_EQ(next.ExitCode, 0) << tag << ", the next run " << next.Out;
      EXPECT_EQ(next.Files.Names, reference_.Files.Names) << tag << ", the next run";
      if (PartsRecorded() != parts_before) ++failures;
    }
  }
  EXPECT_LT(failures, 10) << "stopped after ten failing cases";
}

// The failures that do not end the run, each with its exact outcome.
TEST_F(FaultInjectionTest, FailuresTheRunGoesOnAfter) {
  static const struct {
    const char* Kind;
    const char* NamePart;
    DosError Error;
    const char* Sorting;  // the console line of the ordering
    bool Replaced;        // TODAYS.ASC holds the reference run's new screen
  } cases[] = {
      // A call source that cannot be opened is reported and skipped.
      {"OpenExisting", "LASTCALL.BBS", kErrAccessDenied, "Sorting (2 calls)", false},
      {"OpenExisting", "HISTORY.DAT", kErrFileNotFound, "Sorting (2 calls)", false},
      // No second name for the old screen: it is copied.
      {"HardLink", "TODAYS.ASC", kErrAccessDenied, "Sorting (4 calls)", true},
      {"MarkWritten", "YSTERDAY.NEW", kErrAccessDenied, "Sorting (4 calls)", true},
  };
  for (const auto& c : cases) {
    const std::string tag = std::string(c.Kind) + " " + c.NamePart;
    const Outcome o = RunScenario(
        Scenario{}, [&](TestPlatform& sys) { sys.FailKind(c.Kind, c.NamePart, c.Error); });
    EXPECT_EQ(o.ExitCode, 0) << tag << " " << o.Out;
    EXPECT_EQ(o.Out, "") << tag;
    EXPECT_EQ(Label(o.Files.Bak), Label(kMissing)) << tag;
    EXPECT_EQ(Label(o.Files.Ysterday), Label(kOldTodays)) << tag;
    EXPECT_EQ(o.Files.Names, reference_.Files.Names) << tag;
    if (c.Replaced) {
      EXPECT_EQ(o.Lines, reference_.Lines) << tag;
      EXPECT_EQ(Label(o.Files.Todays), Label(reference_.Files.Todays)) << tag;
      EXPECT_EQ(Label(o.Files.Welcome), Label(reference_.Files.Welcome)) << tag;
    } else {
      EXPECT_NE(Label(o.Files.Todays), Label(kOldTodays)) << tag;
      EXPECT_NE(Label(o.Files.Todays), Label(reference_.Files.Todays)) << tag;
      const std::string path = std::string("$D/") + c.NamePart;
      bool reported = false;
      for (size_t i = 0; i + 1 < o.Lines.size(); ++i) {
        if (o.Lines[i] == "Reading " + path) {
          reported = o.Lines[i + 1] == "\xFE ERROR opening " + path;
        }
      }
      EXPECT_TRUE(reported) << tag;
    }
    bool sorted = false;
    for (const auto& l : o.Lines) sorted = sorted || l == c.Sorting;
    EXPECT_TRUE(sorted) << tag << ": no line " << c.Sorting;
  }
}

// A save of yesterday's screen that fails ends the run before TODAYS.ASC is
// replaced: both old screens stay, and the console says why.
TEST_F(FaultInjectionTest, FailedSaveOfYesterdayKeepsBothOldScreens) {
  const Outcome o = RunScenario(Scenario{}, [&](TestPlatform& sys) {
    sys.FailKind("HardLink", "", kErrAccessDenied);
    sys.FailKind("Write", "YSTERDAY.NEW", kErrDiskFull);
  });
  EXPECT_EQ(o.ExitCode, kErrDiskFull.number());
  EXPECT_EQ(FailureLineUnit(o.Out, kErrDiskFull) >> 8, 0x06) << o.Out;
  ASSERT_FALSE(o.Lines.empty());
  EXPECT_EQ(o.Lines.back(), "\xFE ERROR saving $D/txt/YSTERDAY.ASC: disk full; TODAYS.ASC is kept");
  EXPECT_EQ(Label(o.Files.Todays), Label(kOldTodays));
  EXPECT_EQ(Label(o.Files.Ysterday), Label(kOldYsterday));
  EXPECT_EQ(Label(o.Files.Welcome), Label(kOldWelcome));
  EXPECT_EQ(o.Files.Names,
            std::vector<std::string>{"TODAYS.ASC TODAYS.BAK WELCOME1.ASC YSTERDAY.ASC"});
}

}  // namespace
}  // namespace talvero
