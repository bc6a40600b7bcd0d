// Whole runs of the program as a BBS runs it: several runs of one
// installation started at the same moment (every node's midnight event),
// two installations sharing one text directory, runs killed at any moment,
// and a BBS reading TODAYS.ASC while runs replace it. Each ends exactly as
// one run would have.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

// Every entry of the installation's text directory with its bytes.
std::map<std::string, std::string> Contents(const ProgramDir& p) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(p.Path("txt"))) {
    const std::string name = e.path().filename().string();
    files[name] = e.is_directory() ? "<dir>" : p.Get("txt/" + name);
  }
  return files;
}

std::string LastCallsToday() {
  return RecordFile(std::vector<LastCallRecord>{
      LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20"),
      LastCall(2, "Bert Kalm", "Turku", 14400, "09:10", "09:40"),
      LastCall(1, "Cora Lind", "Umea", 2400, "10:58", "11:03"),
  });
}

const std::string kOldTodays = [] {
  std::string s;
  while (s.size() < 9000) s += "the last screen of yesterday, one of its lines\r\n";
  return s;
}();
const char kOldYsterday[] = "the screen of the day before yesterday\r\n";
const char kOldWelcome[] = "the welcome screen of the last run\r\n";

// An installation whose screens go to txt/ of the directory `txt_owner`
// (its own when nullptr).
void Install(const ProgramDir& p, const ProgramDir* txt_owner = nullptr) {
  p.Put("LASTCALL.BBS", LastCallsToday());
  const std::string txt = (txt_owner == nullptr ? p : *txt_owner).Path("txt");
  p.WriteControl({"BBS The Overlap", "TEXTPATH " + txt, "LASTCALL LASTCALL.BBS"});
}

// The text directory as the first run of a new day finds it.
void LayNewDay(const ProgramDir& p) {
  fs::remove_all(p.Path("txt"));
  p.MakeDir("txt");
  p.Put("txt/TODAYS.ASC", kOldTodays);
  p.MarkOld("txt/TODAYS.ASC");
  p.Put("txt/YSTERDAY.ASC", kOldYsterday);
  p.MarkOld("txt/YSTERDAY.ASC");
  p.Put("txt/WELCOME1.ASC", kOldWelcome);
}

// Starts each installation `per_installation` times at once, waits for all
// and gives their exit codes.
std::vector<int> RunTogether(const std::vector<const ProgramDir*>& installations,
                             int per_installation) {
  std::vector<int> pids;
  for (int i = 0; i < per_installation; ++i) {
    for (const ProgramDir* p : installations) pids.push_back(p->Start());
  }
  std::vector<int> codes;
  for (int pid : pids) codes.push_back(WaitForExit(pid));
  return codes;
}

TEST(OverlapTest, SimultaneousRunsOfOneInstallationEndAsOneRun) {
  ProgramDir p;
  Install(p);
  // What one run leaves on a new day, and later that day.
  LayNewDay(p);
  ASSERT_EQ(p.Run().ExitCode, 0);
  const auto new_day = Contents(p);
  ASSERT_EQ(new_day.at("YSTERDAY.ASC"), kOldTodays);
  ASSERT_EQ(p.Run().ExitCode, 0);
  const auto later = Contents(p);
  ASSERT_EQ(later, new_day);

  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    const bool first_of_day = round % 2 == 0;
    if (first_of_day) LayNewDay(p);
    const std::vector<int> codes = RunTogether({&p}, 6);
    for (int code : codes) EXPECT_EQ(code, 0) << "round " << round;
    EXPECT_EQ(Contents(p), first_of_day ? new_day : later) << "round " << round;
    if (HasFailure()) break;
  }
}

TEST(OverlapTest, TwoInstallationsSharingATextDirectoryEndAsOneRun) {
  ProgramDir node1;
  ProgramDir node2;
  Install(node1);
  Install(node2, &node1);
  LayNewDay(node1);
  ASSERT_EQ(node1.Run().ExitCode, 0);
  const auto new_day = Contents(node1);

  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    LayNewDay(node1);
    const std::vector<int> codes = RunTogether({&node1, &node2}, 3);
    for (int code : codes) EXPECT_EQ(code, 0) << "round " << round;
    EXPECT_EQ(Contents(node1), new_day) << "round " << round;
    if (HasFailure()) break;
  }
}

// A run ended by a signal at any moment (a scheduler's time limit, a
// shutdown) leaves each screen whole, the old or the new one, never loses
// yesterday's, and the next run ends as one run would.
TEST(OverlapTest, RunsKilledAtAnyMomentKeepEveryScreenWhole) {
  ProgramDir p;
  Install(p);
  LayNewDay(p);
  ASSERT_EQ(p.Run().ExitCode, 0);
  const auto one_run = Contents(p);
  const std::string& fresh_todays = one_run.at("TODAYS.ASC");
  const std::string& fresh_welcome = one_run.at("WELCOME1.ASC");

  std::mt19937 random(20261223);
  constexpr int kKills = 120;
  for (int k = 0; k < kKills; ++k) {
    LayNewDay(p);
    const int signal_number = k % 3 == 0 ? SIGKILL : (k % 3 == 1 ? SIGTERM : SIGHUP);
    const int pid = p.Start();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 12000));
    kill(pid, signal_number);
    WaitForExit(pid);

    const std::string tag =
        "kill " + std::to_string(k) + " with signal " + std::to_string(signal_number);
    const std::string todays = p.Get("txt/TODAYS.ASC");
    const std::string ysterday = p.Get("txt/YSTERDAY.ASC");
    const std::string welcome = p.Get("txt/WELCOME1.ASC");
    EXPECT_TRUE(todays == kOldTodays || todays == fresh_todays) << tag;
    EXPECT_TRUE(ysterday == kOldYsterday || ysterday == kOldTodays) << tag;
    EXPECT_TRUE(welcome == kOldWelcome || welcome == fresh_welcome) << tag;
    if (todays != kOldTodays) {
      EXPECT_TRUE(ysterday == kOldTodays) << tag << ": yesterday lost";
    }

    EXPECT_EQ(p.Run().ExitCode, 0) << tag;
    EXPECT_EQ(Contents(p), one_run) << tag << ": the next run";
    if (HasFailure()) break;
  }
}

// A BBS that shows TODAYS.ASC opens it whenever a caller asks: during runs
// back to back, each a new day, it always finds a whole screen.
TEST(OverlapTest, ReaderAlwaysFindsAWholeTodaysScreen) {
  ProgramDir p;
  Install(p);
  LayNewDay(p);
  ASSERT_EQ(p.Run().ExitCode, 0);
  const std::string fresh = p.Get("txt/TODAYS.ASC");
  const std::string path = p.Path("txt/TODAYS.ASC");

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      const std::string got = p.Get("txt/TODAYS.ASC");
      if (got != fresh && got != kOldTodays) ++bad;
      ++reads;
    }
  });
  for (int run = 0; run < 60; ++run) {
    // Each run is a new day: the old screen of an earlier date is put back
    // first, in one step as well, so that only the runs can be caught in
    // between.
    p.Put("txt/OLD.TMP", kOldTodays);
    p.MarkOld("txt/OLD.TMP");
    fs::rename(p.Path("txt/OLD.TMP"), path);
    p.MarkOld("txt/YSTERDAY.ASC");
    EXPECT_EQ(p.Run().ExitCode, 0);
  }
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(bad.load(), 0) << "of " << reads.load() << " reads";
}

// Where no flock can be had on the text directory (its user may search and
// write it but not read it, as on a network file system without locks),
// the runs serialise through a lock file: eight installations sharing the
// directory, started at once on each new day while a BBS reads TODAYS.ASC,
// all end well and leave the screens of one run, and the reader never
// finds a screen cut short. Where the test runs as root the runs are
// another user's, as root may read any directory.
TEST(OverlapTest, WithoutFlockALockFileKeepsOverlappingRunsWhole) {
  const bool root = geteuid() == 0;
  if (root && !HaveProgram("setpriv")) GTEST_SKIP() << "setpriv is not installed";
  constexpr int kInstallations = 8;
  std::vector<std::unique_ptr<ProgramDir>> dirs;
  for (int i = 0; i < kInstallations; ++i) dirs.push_back(std::make_unique<ProgramDir>());
  const ProgramDir& shared = *dirs[0];
  for (const auto& d : dirs) {
    Install(*d, &shared);
    fs::permissions(d->Path(""), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(d->Path("talvero"), fs::perms::owner_all | fs::perms::group_exec |
                                            fs::perms::others_exec | fs::perms::group_read |
                                            fs::perms::others_read);
  }
  LayNewDay(shared);
  const std::string txt = shared.Path("txt");
  if (root) {
    for (const char* name : {"", "/TODAYS.ASC", "/YSTERDAY.ASC", "/WELCOME1.ASC"}) {
      ASSERT_EQ(0, chown((txt + name).c_str(), 65534, 65534)) << name;
    }
  }
  ASSERT_EQ(0, chmod(txt.c_str(), 0300));
  std::vector<std::string> as_run;
  if (root) as_run = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  auto run_argv = [&](const ProgramDir& d) {
    std::vector<std::string> argv = as_run;
    argv.push_back(d.Path("talvero"));
    return argv;
  };
  // One run alone gives the screens every round must end with.
  ASSERT_EQ(RunCommand(run_argv(shared), shared.Path("")).ExitCode, 0);
  const std::string fresh = shared.Get("txt/TODAYS.ASC");
  const std::string welcome = shared.Get("txt/WELCOME1.ASC");
  ASSERT_NE(fresh, kOldTodays);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      const std::string got = shared.Get("txt/TODAYS.ASC");
      if (got != fresh && got != kOldTodays) ++bad;
      ++reads;
    }
  });
  int failed_runs = 0;
  for (int round = 0; round < 10; ++round) {
    // A new day: the old screen put back larger and older, in one step.
    shared.Put("OLD.TMP", kOldTodays);
    shared.MarkOld("OLD.TMP");
    if (root) {
      ASSERT_EQ(0, chown(shared.Path("OLD.TMP").c_str(), 65534, 65534));
    }
    fs::rename(shared.Path("OLD.TMP"), txt + "/TODAYS.ASC");
    shared.MarkOld("txt/YSTERDAY.ASC");
    std::vector<int> pids;
    for (const auto& d : dirs) {
      pids.push_back(StartDetached(run_argv(*d), d->Path(""), {"ASAN_OPTIONS=detect_leaks=0"}));
    }
    for (int pid : pids) failed_runs += WaitForExit(pid) != 0;
    EXPECT_EQ(shared.Get("txt/TODAYS.ASC"), fresh) << "round " << round;
    EXPECT_EQ(shared.Get("txt/WELCOME1.ASC"), welcome) << "round " << round;
    EXPECT_EQ(shared.Get("txt/YSTERDAY.ASC"), kOldTodays) << "round " << round;
    if (HasFailure()) break;
  }
  done = true;
  reader.join();
  EXPECT_EQ(failed_runs, 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(bad.load(), 0) << "of " << reads.load() << " reads";
  // Nothing is left behind: no lock file, no temporary file.
  ASSERT_EQ(0, chmod(txt.c_str(), 0755));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(txt)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TODAYS.ASC", "WELCOME1.ASC", "YSTERDAY.ASC"}));
}

}  // namespace
}  // namespace talvero
