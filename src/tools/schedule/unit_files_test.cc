#include "tools/schedule/unit_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "tools/schedule/systemd_units.h"

namespace talvero::tools {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Records what systemctl is asked; fails the call whose turn is given.
class StandInSystemd : public Systemd {
 public:
  StandInSystemd(bool runs, int failing_call) : runs_(runs), failing_call_(failing_call) {}
  bool Runs() override { return runs_; }
  bool Systemctl(const std::vector<std::string>& args) override {
    calls_.push_back(args);
    return static_cast<int>(calls_.size()) != failing_call_;
  }
  const Calls& calls() const { return calls_; }

 private:
  bool runs_;
  int failing_call_;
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

// install asks systemd to reload and to enable and start the .path and the
// .timer only where systemd runs and no other root is given; remove asks
// the reverse, in the reverse order. Files are written and removed all
// the same.
TEST(UnitFilesTest, SystemdIsAskedOnlyWhereItRuns) {
  const std::vector<std::string> enable = {"enable", "--now", "talvero-bbs-node1.path",
                                           "talvero-bbs-node1.timer"};
  const std::vector<std::string> disable = {"disable", "--now", "talvero-bbs-node1.path",
                                            "talvero-bbs-node1.timer"};
  const std::vector<std::string> reload = {"daemon-reload"};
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
    StandInSystemd systemd(c.Runs, 0);
    std::string why;

    ASSERT_TRUE(InstallUnits(Node(), root.path(), c.BelowRoot, systemd, &why)) << c.What << why;
    EXPECT_EQ(ListDir(dir),
              "talvero-bbs-node1.path talvero-bbs-node1.service talvero-bbs-node1.timer")
        << c.What;
    const Calls installed = c.Asked ? Calls{reload, enable} : Calls();
    EXPECT_EQ(systemd.calls(), installed) << c.What;

    ASSERT_TRUE(RemoveUnits(Node(), root.path(), c.BelowRoot, systemd, &why)) << c.What << why;
    EXPECT_EQ(ListDir(dir), "") << c.What;
    const Calls removed = c.Asked ? Calls{reload, enable, disable, reload} : Calls();
    EXPECT_EQ(systemd.calls(), removed) << c.What;
  }
}

TEST(UnitFilesTest, AFailedSystemctlIsToldAndTheUnitsStay) {
  for (int failing : {1, 2}) {
    TempDir root;
    StandInSystemd systemd(true, failing);
    std::string why;
    EXPECT_FALSE(InstallUnits(Node(), root.path(), false, systemd, &why)) << failing;
    EXPECT_EQ(why, "systemctl failed; the units stay written in " + root.path() + kUnitDirectory);
    EXPECT_EQ(systemd.calls().size(), static_cast<size_t>(failing));
    EXPECT_EQ(ListDir(root.path() + kUnitDirectory),
              "talvero-bbs-node1.path talvero-bbs-node1.service talvero-bbs-node1.timer");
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
