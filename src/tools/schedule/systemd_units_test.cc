/*
 * Checks unit names and unit texts against values written out in the tests and, where the machine
 * has systemd-escape and systemd-analyze, against systemd itself. The names come from plain
 * strings, the texts from a NodeSetup filled in by hand, with a real directory and program behind
 * it for systemd-analyze to find. The last test builds no unit: it holds two tables of the README
 * against each other and against systemd's names for exit codes.
 */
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
  // A "/" inside the path becomes "-", so a "-" in a name has to turn into \x2d, or /bbs/my-node
  // and /bbs/my/node would share one unit name. A "." is escaped only at the front of the path.
  // The literal with \xB6 is split, as "de" would otherwise be read as further hexadecimal digits.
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

// A user ID without a passwd entry, as in some containers, gives its number, which User= takes as
// well.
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
    // The result is not checked, since in the first case this is the node directory, which exists
    // already.
    mkdir(node.WorkDir.c_str(), 0755);
    PutFile(node.Program, "#!/bin/sh\n");
    // systemd-analyze verify looks for the program of ExecStart= and wants it executable; the
    // script itself is not run.
    ASSERT_EQ(chmod(node.Program.c_str(), 0755), 0);
    const std::string base = UnitBaseName(node.NodeDir);

    const std::string service = ServiceUnit(node);
    const std::string again = AgainUnit(node);
    const std::string path = PathUnit(node);
    const std::string timer = TimerUnit(node);
    // The values as systemd reads them back: "%%" is "%", and in quotes
    // "\\" and "\"" are "\" and '"'.
    auto literal = [](std::string s, bool command) {
      // "no%de $x q" becomes "no%%de $x q": the "$" stays, as systemd expands no variable in a
      // program's name. Quotes and backslashes get a backslash in the command alone, so those in a
      // working directory or a call file stay as they are.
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
    EXPECT_NE(
        service.find("\nExecStart=\"" + literal(node.Program, true) + "\" --scheduled --quiet\n"),
        std::string::npos)
        << c.What << service;
    // The run after a run that went well is the same run, and none follows it.
    EXPECT_NE(service.find("\nOnSuccess=" + base + "-again.service\n"), std::string::npos)
        << c.What << service;
    EXPECT_EQ(again.rfind(MadeByLine(node), 0), 0u) << c.What;
    // Everything from [Service] to the end has to be equal. Without that section find gives npos
    // and substr throws, so two texts that both lack it cannot pass.
    EXPECT_EQ(again.substr(again.find("\n[Service]\n")),
              service.substr(service.find("\n[Service]\n")))
        << c.What;
    EXPECT_EQ(again.find("OnSuccess="), std::string::npos) << c.What;
    std::string want_watch;
    for (const std::string& f : node.CallFiles)
      want_watch += "PathChanged=" + literal(f, false) + "\n";
    // The watches have to fill the space between "[Path]" and "Unit=" exactly, so one too many or
    // another order fails.
    EXPECT_NE(path.find("[Path]\n" + want_watch + "Unit=" + base + ".service\n"), std::string::npos)
        << c.What << path;
    EXPECT_NE(path.find("\nWantedBy=paths.target\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nOnCalendar=*-*-* 00:00:30\n"), std::string::npos) << c.What;
    // The value is spelled out instead of taken from kQuietRunAfter, so a change of the constant
    // fails here.
    EXPECT_NE(timer.find("\nOnUnitInactiveSec=5min\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nUnit=" + base + ".service\n"), std::string::npos) << c.What;
    EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos) << c.What;

    if (!HaveProgram("systemd-analyze")) continue;
    // The four are checked together because they name one another in OnSuccess= and Unit=.
    ProcessResult r = VerifyUnits({{base + ".service", service},
                                   {base + "-again.service", again},
                                   {base + ".path", path},
                                   {base + ".timer", timer}});
    EXPECT_EQ(r.ExitCode, 0) << c.What << "\n" << r.Out << r.Err;
    // It also tells, and goes on, of settings it ignores.
    EXPECT_EQ(r.Out + r.Err, "") << c.What;
  }
}

// The README's table of what the journal shows of a run gives each exit
// code of a run (those of its table of exit codes but --check's 1) with the
// name that systemd's own table gives it ("n/a" where it has none).
TEST(SystemdUnitsTest, TheReadmeNamesTheExitCodesAsSystemdDoes) {
  const std::string readme = GetFile(TALVERO_SOURCE_DIR "/README.md");
  auto rows_after = [&](const std::string& heading) {
    std::vector<std::string> rows;
    size_t at = readme.find("\n" + heading + "\n");
    if (at == std::string::npos) return rows;
    // This skips the header row of the table. From the separator on, at rests on the newline
    // before the next line, which is a row if it begins with "|" and ends the table if not.
    at = readme.find("\n|---", at);
    while (at != std::string::npos) {
      at = readme.find('\n', at + 1);
      if (at == std::string::npos || readme.compare(at, 2, "\n|") != 0) break;
      rows.push_back(readme.substr(at + 1, readme.find('\n', at + 1) - at - 1));
    }
    return rows;
  };
  // For a row that begins "| 0 |", find gives 3, and 3 - 2 = 1 character from index 2 is "0".
  auto code_of = [](const std::string& row) { return row.substr(2, row.find(" |", 2) - 2); };
  std::vector<std::string> run_codes;
  for (const std::string& row : rows_after("## Exit codes")) {
    if (code_of(row) != "1") run_codes.push_back(code_of(row));
  }
  const std::vector<std::string> rows = rows_after("### What the journal says of a run");
  std::vector<std::string> journal_codes;
  for (const std::string& row : rows) journal_codes.push_back(code_of(row));
  EXPECT_EQ(journal_codes, run_codes);

  // The skip comes after the comparison of the two tables, which needs no systemd.
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  for (const std::string& row : rows) {
    const std::string code = code_of(row);
    ProcessResult r = RunProcess({"systemd-analyze", "exit-status", code});
    ASSERT_EQ(r.ExitCode, 0) << code << r.Err;
    // "NAME STATUS CLASS" and one line: the name, or "-" for none.
    const size_t line = r.Out.find('\n') + 1;
    // The name ends at the first space: a line "SUCCESS 0 libc" gives SUCCESS, and the row for
    // code 0 then has to hold status=0/SUCCESS.
    std::string name = r.Out.substr(line, r.Out.find(' ', line) - line);
    if (name == "-") name = "n/a";
    EXPECT_NE(row.find("| `status=" + code + "/" + name + "` |"), std::string::npos)
        << row << "\nsystemd: " << r.Out;
  }
}

}  // namespace
}  // namespace talvero::tools
