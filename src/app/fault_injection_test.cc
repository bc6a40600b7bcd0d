// The whole run under injected faults: every file operation and console line
// of a complete scenario is made to fail in turn, with each error number, and
// after every such run the exit code, the failure line, the console and the
// screen files in the text directory are checked against what the run
// promises for the moment of the failure.
//
// The scenario is a new day: the previous TODAYS.ASC is larger than the new
// screen, so the rollover saves it as YSTERDAY.ASC (a copy of three blocks).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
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
  std::string todays, bak, ysterday, welcome;
};

struct Outcome {
  int exit_code = -1;
  std::vector<std::string> ops;    // "$D" stands for the scenario's directory
  std::vector<std::string> lines;  // likewise
  std::vector<std::string> context;  // the failure's context line, likewise
  std::string out;
  Screens screens;
};

std::string Normalized(std::string s, const std::string& dir) {
  for (size_t at = s.find(dir); at != std::string::npos; at = s.find(dir, at + 2)) {
    s.replace(at, dir.size(), "$D");
  }
  return s;
}

struct Scenario {
  bool with_last_calls = true;
  bool with_history = true;
};

// Lays out the scenario in a fresh directory and runs the whole program on
// it, with the faults that inject sets up.
Outcome RunScenario(const Scenario& scenario, const std::function<void(TestPlatform&)>& inject) {
  TempDir dir;
  const std::string& d = dir.path();
  PutFile(dir.Join("TALVERO.CTL"),
          "; the scenario of the fault-injection tests\r\n"
          "BBS The Fault Line\r\n"
          "TEXTPATH " +
              d +
              "/txt\r\n"
              "LASTCALL " +
              d +
              "/LASTCALL.BBS\r\n"
              "VELMOX 2 " +
              d + "/HISTORY.DAT\r\n");
  if (scenario.with_last_calls) PutFile(dir.Join("LASTCALL.BBS"), LastCalls());
  if (scenario.with_history) PutFile(dir.Join("HISTORY.DAT"), MailerHistory());
  std::string txt = dir.Join("txt");
  std::filesystem::create_directory(txt);
  PutFile(txt + "/TODAYS.ASC", kOldTodays);
  PutFile(txt + "/YSTERDAY.ASC", kOldYsterday);
  PutFile(txt + "/WELCOME1.ASC", kOldWelcome);

  Outcome o;
  {
    TestPlatform sys;
    sys.set_program_path(dir.Join("talvero"));
    sys.set_day_of_month(kToday);
    inject(sys);
    try {
      RunProgram();
    } catch (const ExitCalled& e) {
      o.exit_code = e.code;
    }
    for (const auto& op : sys.operations()) o.ops.push_back(Normalized(op, d));
    for (const auto& l : sys.lines()) o.lines.push_back(Normalized(l, d));
    for (const auto& l : sys.context_lines()) o.context.push_back(Normalized(l, d));
    o.out = sys.standard_output();
  }
  o.screens.todays = GetFile(txt + "/TODAYS.ASC");
  o.screens.bak = GetFile(txt + "/TODAYS.BAK");
  o.screens.ysterday = GetFile(txt + "/YSTERDAY.ASC");
  o.screens.welcome = GetFile(txt + "/WELCOME1.ASC");
  return o;
}

// The same, with operation fail_at (from 1; 0 for none) failing with error.
Outcome RunScenario(const Scenario& scenario, int fail_at, int error) {
  return RunScenario(scenario, [&](TestPlatform& sys) {
    if (fail_at != 0) sys.FailOperation(fail_at, error);
  });
}

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part != kMissing && part.size() <= whole.size() &&
         whole.compare(0, part.size(), part) == 0;
}

// "Error NNN at SSSS:OOOO." and CR LF; gives the unit SSSS, or -1 when the
// line is not of that form or not for the error.
int FailureLineUnit(const std::string& out, int error) {
  char head[16];
  std::snprintf(head, sizeof head, "Error %03d at ", error);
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

const char kCtl[] = "$D/TALVERO.CTL";
const char kLastCall[] = "$D/LASTCALL.BBS";
const char kHistory[] = "$D/HISTORY.DAT";
const char kTodays[] = "$D/txt/TODAYS.ASC";
const char kBak[] = "$D/txt/TODAYS.BAK";
const char kYsterday[] = "$D/txt/YSTERDAY.ASC";
const char kWelcome[] = "$D/txt/WELCOME1.ASC";

// Where in the reference run each step of the screen phase happened
// (operation numbers from 1).
struct Moments {
  int bak_create = 0, bak_close = 0;
  int size_todays = 0, size_bak = 0;
  int copy_open = 0, copy_create = 0, copy_last_write = 0;
  int exists_todays = 0, clear_todays = 0, erase_todays = 0, rename = 0;
  int welcome_create = 0, welcome_close = 0;
};

Moments FindMoments(const std::vector<std::string>& ops) {
  Moments m;
  for (int n = 1; n <= static_cast<int>(ops.size()); ++n) {
    const std::string& op = ops[static_cast<size_t>(n - 1)];
    if (op == std::string("Create ") + kBak) m.bak_create = n;
    if (op == std::string("Close ") + kBak) m.bak_close = n;
    if (op == std::string("FindEntry ") + kTodays) {
      if (m.size_todays == 0) {
        m.size_todays = n;
      } else {
        m.exists_todays = n;
      }
    }
    if (op == std::string("FindEntry ") + kBak) m.size_bak = n;
    if (op == std::string("OpenExisting ") + kTodays) m.copy_open = n;
    if (op == std::string("Create ") + kYsterday) m.copy_create = n;
    if (op == std::string("Write ") + kYsterday) m.copy_last_write = n;
    if (op == std::string("ClearAttributes ") + kTodays) m.clear_todays = n;
    if (op == std::string("Erase ") + kTodays) m.erase_todays = n;
    if (op.rfind("Rename ", 0) == 0) m.rename = n;
    if (op == std::string("Create ") + kWelcome) m.welcome_create = n;
    if (op == std::string("Close ") + kWelcome) m.welcome_close = n;
  }
  return m;
}

bool Names(const std::string& op, const char* name) {
  return op.size() >= std::string(name).size() &&
         op.compare(op.size() - std::string(name).size(), std::string::npos, name) == 0;
}

// The unit (high byte of SSSS) that must detect a fatal failure of op.
int UnitOf(const std::string& op) {
  if (op.rfind("ConsoleLine ", 0) == 0) return 0x01;
  if (op.rfind("Rename ", 0) == 0) return 0x06;
  if (Names(op, kCtl)) return 0x02;
  if (Names(op, kLastCall) || Names(op, kHistory)) return 0x05;
  if (Names(op, kYsterday) || Names(op, kTodays)) return 0x07;  // the copy
  return 0x06;  // TODAYS.BAK, the rename, WELCOME1.ASC
}

// The context line a fatal failure of op with error writes before the
// failure line: what was being done, the file, the reason in words. A
// failed console line has none.
std::vector<std::string> ContextOf(const std::string& op, int error) {
  static const struct {
    const char* kind;
    const char* doing;
  } kDoing[] = {{"OpenExisting", "opening"}, {"OpenText", "opening"}, {"Create", "creating"},
                {"Read", "reading"},         {"Write", "writing"},   {"Close", "closing"},
                {"Rename", "renaming"}};
  static const struct {
    int error;
    const char* words;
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
    if (kind != d.kind) continue;
    for (const auto& r : kReason) {
      if (r.error == error) return {std::string("\xFE ERROR ") + d.doing + " " + name + ": " + r.words};
    }
  }
  return {};
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reference_ = RunScenario(Scenario{}, 0, 0);
    ASSERT_EQ(reference_.exit_code, 0) << reference_.out;
    ASSERT_EQ(reference_.out, "");
    m_ = FindMoments(reference_.ops);
    // The scenario does what it is meant to: a new day, saved and replaced.
    ASSERT_EQ(reference_.screens.ysterday, kOldTodays);
    ASSERT_NE(reference_.screens.todays, kMissing);
    ASSERT_LT(reference_.screens.todays.size(), kOldTodays.size());
    ASSERT_EQ(reference_.screens.bak, kMissing);
    ASSERT_NE(reference_.screens.welcome, kOldWelcome);
    for (int moment : {m_.bak_create, m_.bak_close, m_.size_todays, m_.size_bak, m_.copy_open,
                       m_.copy_create, m_.copy_last_write, m_.exists_todays, m_.clear_todays,
                       m_.erase_todays, m_.rename, m_.welcome_create, m_.welcome_close}) {
      ASSERT_NE(moment, 0) << "a step of the screen phase is missing from the reference run";
    }
    ASSERT_LT(m_.bak_close, m_.size_todays);
    ASSERT_LT(m_.copy_last_write, m_.erase_todays);
    ASSERT_LT(m_.erase_todays, m_.rename);
    ASSERT_LT(m_.rename, m_.welcome_create);
  }

  // Console lines of the reference run that came before operation n.
  std::vector<std::string> LinesBefore(int n) const {
    std::vector<std::string> lines;
    for (int i = 1; i < n; ++i) {
      if (reference_.ops[static_cast<size_t>(i - 1)].rfind("ConsoleLine ", 0) == 0) {
        lines.push_back(reference_.ops[static_cast<size_t>(i - 1)].substr(12));
      }
    }
    return lines;
  }

  // The screen files a fatal failure of operation n leaves behind.
  void ExpectStateAfterFatal(int n, const Screens& s, const std::string& tag) const {
    const Screens& fresh = reference_.screens;
    // TODAYS.ASC: the old screen until it is erased, then none until the
    // rename, then the new one.
    if (n < m_.erase_todays) {
      EXPECT_EQ(s.todays, kOldTodays) << tag << ": TODAYS.ASC changed before its erase";
    } else if (n <= m_.rename) {
      EXPECT_EQ(s.todays, kMissing) << tag;
    } else {
      EXPECT_EQ(s.todays, fresh.todays) << tag;
    }
    // TODAYS.BAK: being written between its create and its close.
    if (n <= m_.bak_create || n > m_.rename) {
      EXPECT_EQ(s.bak, kMissing) << tag;
    } else if (n < m_.bak_close) {
      EXPECT_TRUE(IsPrefix(s.bak, fresh.todays))
          << tag << ": TODAYS.BAK is not a part of the new screen";
    } else {
      EXPECT_EQ(s.bak, fresh.todays) << tag << ": TODAYS.BAK is not the whole new screen";
    }
    // YSTERDAY.ASC: its old bytes, or the copy being written, or the copy.
    if (n <= m_.copy_create) {
      EXPECT_EQ(s.ysterday, kOldYsterday) << tag;
    } else if (n <= m_.copy_last_write) {
      EXPECT_TRUE(IsPrefix(s.ysterday, kOldTodays))
          << tag << ": YSTERDAY.ASC is not a part of the old screen";
    } else {
      EXPECT_EQ(s.ysterday, kOldTodays) << tag;
    }
    // WELCOME1.ASC: written in place, after TODAYS.ASC is replaced.
    if (n <= m_.welcome_create) {
      EXPECT_EQ(s.welcome, kOldWelcome) << tag;
    } else if (n < m_.welcome_close) {
      EXPECT_TRUE(IsPrefix(s.welcome, fresh.welcome)) << tag;
    } else {
      EXPECT_EQ(s.welcome, fresh.welcome) << tag;
    }
  }

  Outcome reference_;
  Moments m_;
};

// Failures recorded so far in the running test.
int PartsRecorded() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Error numbers a failing operation gives; on a Write, 101 is a short write
// that stores half of the bytes.
const int kErrors[] = {kErrFileNotFound, kErrPathNotFound, kErrAccessDenied, kErrDiskFull,
                       kErrGeneralFailure};

TEST_F(FaultInjectionTest, EveryOperationFailingInTurnEndsAsPromised) {
  const Outcome without_last_calls = RunScenario(Scenario{false, true}, 0, 0);
  const Outcome without_history = RunScenario(Scenario{true, false}, 0, 0);
  const Screens& fresh = reference_.screens;
  int failures = 0;
  const int total = static_cast<int>(reference_.ops.size());
  for (int n = 1; n <= total && failures < 10; ++n) {
    const std::string& op = reference_.ops[static_cast<size_t>(n - 1)];
    const std::string kind = op.substr(0, op.find(' '));
    for (int error : kErrors) {
      const std::string tag =
          "operation " + std::to_string(n) + " (" + op + ") failing with " + std::to_string(error);
      const int parts_before = PartsRecorded();
      const Outcome o = RunScenario(Scenario{}, n, error);
      const Screens& s = o.screens;
      ASSERT_GE(static_cast<int>(o.ops.size()), n) << tag << ": the run ended before the operation";
      EXPECT_EQ(o.ops[static_cast<size_t>(n - 1)], op) << tag << ": the run did not repeat itself";

      if (kind == "OpenText") {
        // The control file cannot be opened: the run ends with 0 and touches
        // no screen file.
        EXPECT_EQ(o.exit_code, 0) << tag;
        EXPECT_EQ(o.out, "") << tag;
        // The designed line, then where the file was looked for, or why an
        // existing one cannot be read.
        EXPECT_EQ(o.ops.size(), static_cast<size_t>(n + 2)) << tag;
        ASSERT_GE(o.lines.size(), 2u) << tag;
        EXPECT_EQ(o.lines[o.lines.size() - 2], "\xFE ERROR opening $D/TALVERO.CTL file") << tag;
        if (error == kErrFileNotFound || error == kErrPathNotFound) {
          EXPECT_EQ(o.lines.back(), std::string("\xFE ERROR TALVERO.CTL is looked for in $D/: copy ") +
                                        kExampleControlFile + " there and edit it")
              << tag;
        } else {
          EXPECT_EQ(std::vector<std::string>{o.lines.back()}, ContextOf(op, error)) << tag;
        }
        EXPECT_EQ(s.todays, kOldTodays) << tag;
        EXPECT_EQ(s.bak, kMissing) << tag;
        EXPECT_EQ(s.ysterday, kOldYsterday) << tag;
        EXPECT_EQ(s.welcome, kOldWelcome) << tag;
      } else if (kind == "OpenExisting" && (Names(op, kLastCall) || Names(op, kHistory))) {
        // A call source that cannot be opened is reported and skipped.
        const bool bbs = Names(op, kLastCall);
        const Outcome& like = bbs ? without_last_calls : without_history;
        EXPECT_EQ(o.exit_code, 0) << tag << " " << o.out;
        EXPECT_EQ(o.lines, like.lines) << tag;
        EXPECT_EQ(s.todays, like.screens.todays) << tag;
        EXPECT_EQ(s.bak, kMissing) << tag;
        EXPECT_EQ(s.ysterday, kOldTodays) << tag;
        EXPECT_EQ(s.welcome, like.screens.welcome) << tag;
      } else if (n == m_.copy_open || n == m_.copy_create ||
                 (kind == "Write" && Names(op, kYsterday) && error == kErrDiskFull)) {
        // A copy that fails to start, or a short one on a full disk, does
        // not stop the rollover: TODAYS.ASC is replaced all the same.
        EXPECT_EQ(o.exit_code, 0) << tag << " " << o.out;
        EXPECT_EQ(o.out, "") << tag;
        EXPECT_EQ(o.lines, reference_.lines) << tag;
        EXPECT_EQ(s.todays, fresh.todays) << tag;
        EXPECT_EQ(s.bak, kMissing) << tag;
        EXPECT_EQ(s.welcome, fresh.welcome) << tag;
        if (kind == "Write") {
          EXPECT_TRUE(IsPrefix(s.ysterday, kOldTodays) && s.ysterday.size() < kOldTodays.size())
              << tag << ": not a shortened copy, " << s.ysterday.size() << " bytes";
        } else {
          EXPECT_EQ(s.ysterday, kOldYsterday) << tag;
        }
      } else if (n == m_.size_todays) {
        // The old screen's size cannot be told: it counts 0, so no new day.
        EXPECT_EQ(o.exit_code, 0) << tag << " " << o.out;
        for (const auto& l : o.lines) EXPECT_EQ(l.find("YSTERDAY"), std::string::npos) << tag;
        EXPECT_EQ(s.todays, fresh.todays) << tag;
        EXPECT_EQ(s.bak, kMissing) << tag;
        EXPECT_EQ(s.ysterday, kOldYsterday) << tag;
        EXPECT_EQ(s.welcome, fresh.welcome) << tag;
      } else if (n == m_.size_bak || n == m_.clear_todays) {
        // The new screen counts 0 (still smaller), or the attributes stay:
        // the run goes on exactly as without the failure.
        EXPECT_EQ(o.exit_code, 0) << tag << " " << o.out;
        EXPECT_EQ(o.lines, reference_.lines) << tag;
        EXPECT_EQ(s.todays, fresh.todays) << tag;
        EXPECT_EQ(s.bak, kMissing) << tag;
        EXPECT_EQ(s.ysterday, kOldTodays) << tag;
        EXPECT_EQ(s.welcome, fresh.welcome) << tag;
      } else if (n == m_.exists_todays || n == m_.erase_todays) {
        // TODAYS.ASC is not erased, so the rename that follows finds it and
        // fails with 5: the new screen stays in TODAYS.BAK.
        EXPECT_EQ(o.exit_code, kErrAccessDenied) << tag;
        EXPECT_EQ(FailureLineUnit(o.out, kErrAccessDenied) >> 8, 0x06) << tag << " " << o.out;
        ASSERT_FALSE(o.ops.empty()) << tag;
        EXPECT_EQ(o.ops.back().rfind("Rename ", 0), 0u)
            << tag << ": the run went on after the rename";
        EXPECT_EQ(o.lines, LinesBefore(m_.rename)) << tag;
        EXPECT_EQ(o.context, ContextOf(o.ops.back(), kErrAccessDenied)) << tag;
        EXPECT_EQ(s.todays, kOldTodays) << tag;
        EXPECT_EQ(s.bak, fresh.todays) << tag;
        EXPECT_EQ(s.ysterday, kOldTodays) << tag;
        EXPECT_EQ(s.welcome, kOldWelcome) << tag;
      } else {
        // Fatal: the failure line and the error number, nothing after it.
        EXPECT_EQ(o.exit_code, error) << tag;
        const int unit = FailureLineUnit(o.out, error);
        EXPECT_NE(unit, -1) << tag << ": failure line " << o.out;
        EXPECT_EQ(unit >> 8, UnitOf(op)) << tag << ": detected in unit " << std::hex << unit;
        EXPECT_EQ(o.ops.size(), static_cast<size_t>(n))
            << tag << ": operations ran after the failure, first "
            << (o.ops.size() > static_cast<size_t>(n) ? o.ops[static_cast<size_t>(n)] : "");
        EXPECT_EQ(o.lines, LinesBefore(n)) << tag;
        EXPECT_EQ(o.context, ContextOf(op, error)) << tag;
        ExpectStateAfterFatal(n, s, tag);
      }
      if (PartsRecorded() != parts_before) ++failures;
    }
  }
  EXPECT_LT(failures, 10) << "stopped after ten failing cases";
}

// The failures that do not end the run, each with its exact outcome.
TEST_F(FaultInjectionTest, FailuresTheRunGoesOnAfter) {
  const std::string old_part = kOldTodays.substr(0, 4096);
  static const struct {
    const char* kind;
    const char* name_part;
    int error;
    const char* sorting;  // the console line of the ordering
    bool replaced;        // TODAYS.ASC holds the reference run's new screen
    const std::string* ysterday;
  } cases[] = {
      // A call source that cannot be opened is reported and skipped.
      {"OpenExisting", "LASTCALL.BBS", kErrAccessDenied, "Sorting (2 calls)", false, &kOldTodays},
      {"OpenExisting", "HISTORY.DAT", kErrFileNotFound, "Sorting (2 calls)", false, &kOldTodays},
      // A copy that fails does not stop the rollover.
      {"OpenExisting", "TODAYS.ASC", kErrAccessDenied, "Sorting (4 calls)", true, nullptr},
      {"Create", "YSTERDAY.ASC", kErrAccessDenied, "Sorting (4 calls)", true, nullptr},
      // A full disk: the first block is half written, the copy stops there.
      {"Write", "YSTERDAY.ASC", kErrDiskFull, "Sorting (4 calls)", true, &old_part},
  };
  for (const auto& c : cases) {
    const std::string tag = std::string(c.kind) + " " + c.name_part;
    const Outcome o = RunScenario(
        Scenario{}, [&](TestPlatform& sys) { sys.FailKind(c.kind, c.name_part, c.error); });
    EXPECT_EQ(o.exit_code, 0) << tag << " " << o.out;
    EXPECT_EQ(o.out, "") << tag;
    EXPECT_EQ(o.screens.bak, kMissing) << tag;
    EXPECT_EQ(o.screens.ysterday, c.ysterday == nullptr ? kOldYsterday : *c.ysterday) << tag;
    if (c.replaced) {
      EXPECT_EQ(o.screens.todays, reference_.screens.todays) << tag;
      EXPECT_EQ(o.screens.welcome, reference_.screens.welcome) << tag;
    } else {
      EXPECT_NE(o.screens.todays, kOldTodays) << tag;
      EXPECT_NE(o.screens.todays, reference_.screens.todays) << tag;
      const std::string path = std::string("$D/") + c.name_part;
      bool reported = false;
      for (size_t i = 0; i + 1 < o.lines.size(); ++i) {
        if (o.lines[i] == "Reading " + path) {
          reported = o.lines[i + 1] == "\xFE ERROR opening " + path;
        }
      }
      EXPECT_TRUE(reported) << tag;
    }
    bool sorted = false;
    for (const auto& l : o.lines) sorted = sorted || l == c.sorting;
    EXPECT_TRUE(sorted) << tag << ": no line " << c.sorting;
  }
}

// A failed erase is not reported by itself; the rename then finds TODAYS.ASC
// and fails, so the run ends with 5 and the new screen stays in TODAYS.BAK.
TEST_F(FaultInjectionTest, FailedEraseMakesTheRenameFail) {
  for (const char* kind : {"Erase", "FindEntry"}) {
    const Outcome o = RunScenario(Scenario{}, [&](TestPlatform& sys) {
      sys.FailOperation(std::string(kind) == "Erase" ? m_.erase_todays : m_.exists_todays,
                        kErrAccessDenied);
    });
    EXPECT_EQ(o.exit_code, kErrAccessDenied) << kind;
    EXPECT_EQ(o.out.substr(0, 13), "Error 005 at ") << kind;
    EXPECT_EQ(o.screens.todays, kOldTodays) << kind;
    EXPECT_EQ(o.screens.bak, reference_.screens.todays) << kind;
    EXPECT_EQ(o.screens.ysterday, kOldTodays) << kind;
    EXPECT_EQ(o.screens.welcome, kOldWelcome) << kind;
    EXPECT_EQ(o.lines, LinesBefore(m_.rename)) << kind;
  }
}

}  // namespace
}  // namespace talvero
