#include "tools/schedule/unit_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_dir.h"
#include "tools/schedule/systemd_units.h"

namespace talvero::tools {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Records what systemctl is asked; fails the call whose turn is given.
// "is-failed" tells whether the unit is among the failed ones.
class StandInSystemd : public Systemd {
 public:
  StandInSystemd(bool runs, int failing_call, std::vector<std::string> failed = {})
      : runs_(runs), failing_call_(failing_call), failed_(std::move(failed)) {}
  bool Runs() override { return runs_; }
  bool Systemctl(const std::vector<std::string>& args) override {
    calls_.push_back(args);
    if (args[0] == "is-failed") {
      return std::find(failed_.begin(), failed_.end(), args.back()) != failed_.end();
    }
    return static_cast<int>(calls_.size()) != failing_call_;
  }
  const Calls& calls() const { return calls_; }

 private:
  bool runs_;
  int failing_call_;
  std::vector<std::string> failed_;
  Calls calls_;
};

NodeSetup Node() {
  NodeSetup node;
  node.NodeDir = "/bbs/node1";
  node.WorkDir = "/bbs";
  node.Program = "/bbs/node1/talvero";
  node.User = "bbs";
  node.CallFiles = {"/bbs/ra/LASTCALL.BBS"};
  return node;
}

// install asks systemd to reload, to enable and start the .path and the
// .timer and to run the .service once, only where systemd runs and no other
// root is given; remove asks the reverse, in the reverse order, and then
// forgets the failed state of a unit whose run failed. Files are written
// and removed all the same.
TEST(UnitFilesTest, SystemdIsAskedOnlyWhereItRuns) {
  const std::vector<std::string> enable = {"enable", "--now", "talvero-bbs-node1.path",
                                           "talvero-bbs-node1.timer"};
  const std::vector<std::string> start = {"start", "talvero-bbs-node1.service"};
  const std::vector<std::string> disable = {"disable", "--now", "talvero-bbs-node1.path",
                                            "talvero-bbs-node1.timer"};
  const std::vector<std::string> reload = {"daemon-reload"};
  const Calls forget = {{"is-failed", "--quiet", "talvero-bbs-node1.service"},
                        {"reset-failed", "talvero-bbs-node1.service"},
                        {"is-failed", "--quiet", "talvero-bbs-node1-again.service"},
                        {"reset-failed", "talvero-bbs-node1-again.service"},
                        {"is-failed", "--quiet", "talvero-bbs-node1.path"},
                        {"is-failed", "--quiet", "talvero-bbs-node1.timer"}};
  static const struct {
    const char* What;
    bool Runs;
    bool BelowRoot;
    bool Asked;
  } cases[] = {
      {"systemd runs", true, false, true},
      {"systemd does not run", false, false, false},
      {"below another root", true, true, false},
  };
  for (const auto& c : cases) {
    TempDir root;
    const std::string dir = root.path() + kUnitDirectory;
    StandInSystemd systemd(c.Runs, 0,
                           {"talvero-bbs-node1.service", "talvero-bbs-node1-again.service"});
    std::string why;

    ASSERT_TRUE(InstallUnits(Node(), root.path(), c.BelowRoot, systemd, &why)) << c.What << why;
    EXPECT_EQ(ListDir(dir),
              "talvero-bbs-node1-again.service talvero-bbs-node1.path talvero-bbs-node1.service "
              "talvero-bbs-node1.timer")
        << c.What;
    Calls installed = c.Asked ? Calls{reload, enable, start} : Calls();
    EXPECT_EQ(systemd.calls(), installed) << c.What;

    ASSERT_TRUE(RemoveUnits(Node(), root.path(), c.BelowRoot, systemd, &why)) << c.What << why;
    EXPECT_EQ(ListDir(dir), "") << c.What;
    Calls removed = installed;
    if (c.Asked) {
      removed.insert(removed.end(), {disable, reload});
      removed.insert(removed.end(), forget.begin(), forget.end());
    }
    EXPECT_EQ(systemd.calls(), removed) << c.What;

    // A remove with nothing left to remove still forgets a failed run.
    ASSERT_TRUE(RemoveUnits(Node(), root.path(), c.BelowRoot, systemd, &why)) << c.What << why;
    if (c.Asked) removed.insert(removed.end(), forget.begin(), forget.end());
    EXPECT_EQ(systemd.calls(), removed) << c.What;
  }
}

TEST(UnitFilesTest, AFailedSystemctlIsToldAndTheUnitsStay) {
  const std::string kFailed = "systemctl failed; the units stay written in ";
  const std::string kRunFailed =
      "the first run, systemctl start talvero-bbs-node1.service, failed: journalctl -u "
      "talvero-bbs-node1.service tells why; the units stay installed and enabled";
  static const struct {
    int Failing;  // the systemctl call that fails
    bool Run;     // the first run is what failed
  } cases[] = {{1, false}, {2, false}, {3, true}};
  for (const auto& c : cases) {
    TempDir root;
    StandInSystemd systemd(true, c.Failing);
    std::string why;
    EXPECT_FALSE(InstallUnits(Node(), root.path(), false, systemd, &why)) << c.Failing;
    EXPECT_EQ(why, c.Run ? kRunFailed : kFailed + root.path() + kUnitDirectory) << c.Failing;
    EXPECT_EQ(systemd.calls().size(), static_cast<size_t>(c.Failing));
    EXPECT_EQ(ListDir(root.path() + kUnitDirectory),
              "talvero-bbs-node1-again.service talvero-bbs-node1.path talvero-bbs-node1.service "
              "talvero-bbs-node1.timer");
  }
}

TEST(UnitFilesTest, NormalizedPathTakesOutStepsWithoutTheDisk) {
  static const struct {
    const char* Path;
    const char* Normalized;
  } cases[] = {
      {"/bbs/node1", "/bbs/node1"},
      {"/bbs//node1/", "/bbs/node1"},
      {"/bbs/./x/../node1", "/bbs/node1"},
      {"/..", "/"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizedPath(c.Path), c.Normalized) << c.Path;
}

}  // namespace
}  // namespace talvero::tools
