#include "tools/schedule/systemd_units.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/temp_dir.h"
#include "tools/schedule/verify_units.h"

namespace talvero::tools {
namespace {

TEST(EscapePathTest, EscapesAsSystemdEscapeDoes) {
  static const struct {
    const char* Path;
    const char* Escaped;
  } cases[] = {
      {"/", "-"},
      {"/bbs/node1", "bbs-node1"},
      {"/srv/BBS/Node_2:a.b", "srv-BBS-Node_2:a.b"},
      {"/bbs/node 1", "bbs-node\\x201"},
      {"/bbs/my-node", "bbs-my\\x2dnode"},
      {"/.hidden/x.y", "\\x2ehidden-x.y"},
      {"/bbs/.dot", "bbs-.dot"},
      {"/bbs/n\xC3\xB6"
       "de",
       "bbs-n\\xc3\\xb6de"},
      {"/a\\b/%c$", "a\\x5cb-\\x25c\\x24"},
  };
  const bool have_tool = HaveProgram("systemd-escape");
  for (const auto& c : cases) {
    EXPECT_EQ(EscapePath(c.Path), c.Escaped) << c.Path;
    if (!have_tool) continue;
    ProcessResult r = RunProcess({"systemd-escape", "--path", c.Path});
    EXPECT_EQ(r.ExitCode, 0) << c.Path << r.Err;
    EXPECT_EQ(r.Out, std::string(c.Escaped) + "\n") << c.Path << ": systemd-escape's own";
  }
  EXPECT_EQ(UnitBaseName("/bbs/node1"), "talvero-bbs-node1");
}

std::string CurrentUser() {
  struct passwd* pw = getpwuid(geteuid());
  return pw != nullptr ? pw->pw_name : std::to_string(geteuid());
}

// The units of a node laid out in a temporary directory, whose names hold
// the bytes a unit file gives a meaning (specifiers, quotes, variables).
struct UnitCase {
  const char* What;
  const char* NodeName;  // below the temporary directory
  const char* WorkName;
  std::vector<std::string> CallFiles;  // below the temporary directory
};

TEST(SystemdUnitsTest, UnitsSayWhatTheyShouldAndSystemdAnalyzeAcceptsThem) {
  const UnitCase cases[] = {
      {"plain names", "node1", "node1", {"ra/LASTCALL.BBS", "velmox/HISTORY.DAT"}},
      {"a working directory of its own", "node2", "work", {"LASTCALL.BBS"}},
      {"specifiers, variables and spaces in the names",
       "no%de $x q",
       "w%rk \"$y\" 'q'",
       {"ca%ll s/L$A \"x\" \\'q'.BBS"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    NodeSetup node;
    node.NodeDir = dir.Join(c.NodeName);
    node.WorkDir = dir.Join(c.WorkName);
    node.Program = node.NodeDir + "/talvero";
    node.ControlFile = node.NodeDir + "/TALVERO.CTL";
    node.User = CurrentUser();
    for (const std::string& f : c.CallFiles) node.CallFiles.push_back(dir.Join(f));
    ASSERT_EQ(mkdir(node.NodeDir.c_str(), 0755), 0) << c.What;
    mkdir(node.WorkDir.c_str(), 0755);
    PutFile(node.Program, "#!/bin/sh\n");
    ASSERT_EQ(chmod(node.Program.c_str(), 0755), 0);
    const std::string base = UnitBaseName(node.NodeDir);

    const std::string service = ServiceUnit(node);
    const std::string path = PathUnit(node);
    const std::string timer = TimerUnit(node);
    // The values as systemd reads them back: "%%" is "%", and in quotes
    // "\\" and "\"" are "\" and '"'.
    auto literal = [](std::string s, bool command) {
      std::string out;
      for (char ch : s) {
        if (ch == '%') out += '%';
        if (command && (ch == '"' || ch == '\\')) out += '\\';
        out += ch;
      }
      return out;
    };
    EXPECT_EQ(service.rfind(MadeByLine(node), 0), 0u) << c.What;
    EXPECT_NE(service.find("\nType=oneshot\n"), std::string::npos) << c.What;
    EXPECT_NE(service.find("\nUser=" + node.User + "\n"), std::string::npos) << c.What;
    EXPECT_NE(service.find("\nWorkingDirectory=" + literal(node.WorkDir, false) + "\n"),
              std::string::npos)
        << c.What << service;
    EXPECT_NE(service.find("\nExecStart=\"" + literal(node.Program, true) + "\" --scheduled\n"),
              std::string::npos)
        << c.What << service;
    std::string want_watch;
    for (const std::string& f : node.CallFiles)
      want_watch += "PathChanged=" + literal(f, false) + "\n";
    EXPECT_NE(path.find("[Path]\n" + want_watch + "Unit=" + base + ".service\n"), std::string::npos)
        << c.What << path;
    EXPECT_NE(path.find("\nWantedBy=paths.target\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nOnCalendar=*-*-* 00:00:30\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nOnUnitInactiveSec=5min\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nUnit=" + base + ".service\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos) << c.What;

    if (!HaveProgram("systemd-analyze")) continue;
    ProcessResult r = VerifyUnits(
        {{base + ".service", service}, {base + ".path", path}, {base + ".timer", timer}});
    EXPECT_EQ(r.ExitCode, 0) << c.What << "\n" << r.Out << r.Err;
    // It also tells, and goes on, of settings it ignores.
    EXPECT_EQ(r.Out + r.Err, "") << c.What;
  }
}

}  // namespace
}  // namespace talvero::tools
