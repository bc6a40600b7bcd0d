// Whole-program tests of talvero-schedule on nodes laid out in temporary
// directories, each with a copy of talvero and its TALVERO.CTL.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/temp_dir.h"
#include "tools/schedule/systemd_units.h"
#include "tools/schedule/verify_units.h"

namespace talvero::tools {
namespace {

namespace fs = std::filesystem;

const std::string kSchedule = TALVERO_SCHEDULE_BINARY;

// A node in dir/node: talvero, TALVERO.CTL of these lines (CR LF), and the
// empty call files and directories named in `files` (a name ending in "/"
// is a directory), all below dir.
void LayNode(const TempDir& dir, const std::vector<std::string>& control,
             const std::vector<std::string>& files, const char* control_name = "TALVERO.CTL") {
  // copy_file makes no parent directories, so the node directory has to be there first. The copy
  // also fails when its target exists, which limits LayNode to one call for each TempDir.
  fs::create_directories(dir.Join("node"));
  fs::copy_file(TALVERO_BINARY, dir.Join("node/talvero"));
  std::string text;
  for (const std::string& line : control) text += line + "\r\n";
  PutFile(dir.Join("node/") + control_name, text);
  for (const std::string& f : files) {
    if (f.back() == '/') {
      fs::create_directories(dir.Join(f));
    } else {
      fs::create_directories(fs::path(dir.Join(f)).parent_path());
      PutFile(dir.Join(f), "");
    }
  }
}

// A key is matched with the newline before it and the "=" after it, so it cannot match inside
// another key, but a key on the very first line is not seen. A missing setting gives an empty
// vector.
std::vector<std::string> Values(const std::string& text, const std::string& key) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find("\n" + key + "=", at)) != std::string::npos) {
    at += key.size() + 2;
    // at stays on the value, so the newline that ends it can open the next match and two
    // PathChanged= lines in a row are both found. On a last line without a newline find gives
    // npos, and substr takes what is left.
    out.push_back(text.substr(at, text.find('\n', at) - at));
  }
  return out;
}

// The files of `show`: name (after "# /etc/systemd/system/") and text.
std::vector<std::pair<std::string, std::string>> ShownUnits(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> units;
  const std::string head = "# /etc/systemd/system/";
  size_t at = 0;
  while ((at = out.find(head, at)) != std::string::npos) {
    const size_t name_end = out.find('\n', at);
    // The text stops before the newline that precedes the next head: of an empty line between two
    // units, the unit keeps just its own last newline and can be compared with an installed file
    // byte for byte.
    size_t next = out.find("\n" + head, name_end);
    const std::string name = out.substr(at + head.size(), name_end - at - head.size());
    std::string text =
        out.substr(name_end + 1, (next == std::string::npos ? out.size() : next) - name_end - 1);
    units.push_back({name, text});
    at = next == std::string::npos ? out.size() : next + 1;
  }
  return units;
}

// Every file below root, relative to it, sorted.
std::string FilesBelow(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Directories are left out, so a root that holds nothing but empty directories gives "", and
    // remove may leave directories behind.
    if (!e.is_directory()) names.push_back(fs::relative(e.path(), root).string());
  }
  // The iterator has no set order, so the names are sorted before they are compared with a fixed
  // string.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// The PathChanged= lines are the call files as a run opens them: relative
// names from the working directory, "\" as "/", any letter case, spaces
// that end a name dropped, absolute names as they are, each file once.
TEST(ScheduleProgramTest, PathChangedNamesTheCallFilesAsARunResolvesThem) {
  // In the first case three call-file lines give two watches, since both VELMOX lines name one
  // HISTORY.DAT. In the second, names start in $D/work, so "../ra/LastCall.Bbs " without its last
  // space is $D/ra/LASTCALL.BBS. The TEXTPATH directory is watched in none of them.
  static const struct {
    const char* What;
    std::vector<std::string> Control;  // $D is the temporary directory
    std::vector<std::string> Files;
    const char* Cwd;  // below $D; nullptr: the node directory
    std::vector<std::string> Watched;
  } cases[] = {
      {"relative and absolute names",
       {"TEXTPATH txt", "LASTCALL ra\\lastcall.bbs", "VELMOX 2 $D/velmox/HISTORY.DAT",
        "VELMOX 3 $D/velmox/HISTORY.DAT"},
       {"node/txt/", "node/ra/LASTCALL.BBS", "velmox/HISTORY.DAT"},
       nullptr,
       {"$D/node/ra/LASTCALL.BBS", "$D/velmox/HISTORY.DAT"}},
      {"relative names start in the working directory",
       {"TEXTPATH txt", "LASTCALL ../ra/LastCall.Bbs ", "VELMOX 1 history.dat"},
       {"work/txt/", "ra/LASTCALL.BBS", "work/HISTORY.DAT"},
       "work",
       {"$D/ra/LASTCALL.BBS", "$D/work/HISTORY.DAT"}},
      {"a binkd log is watched as the call files are",
       {"TEXTPATH txt", "LASTCALL ra/lastcall.bbs", "BINKD 4 log\\Binkd.Log"},
       {"node/txt/", "node/ra/LASTCALL.BBS", "node/log/BINKD.LOG"},
       nullptr,
       {"$D/node/ra/LASTCALL.BBS", "$D/node/log/BINKD.LOG"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto with_dir = [&](std::string s) {
      // Each search begins at the front again, so the loop ends only because the temporary path
      // holds no "$D" of its own.
      for (size_t at; (at = s.find("$D")) != std::string::npos;) s.replace(at, 2, dir.path());
      return s;
    };
    std::vector<std::string> control;
    for (const std::string& l : c.Control) control.push_back(with_dir(l));
    // The control file has a lower-case name here, so show has to find it in another letter case
    // too.
    LayNode(dir, control, c.Files, "talvero.ctl");
    std::vector<std::string> args = {kSchedule, "show", dir.Join("node")};
    if (c.Cwd != nullptr) args.insert(args.end(), {"--cwd", dir.Join(c.Cwd)});

    ProcessResult r = RunProcess(args);

    ASSERT_EQ(r.ExitCode, 0) << c.What << "\n" << r.Err;
    std::vector<std::string> want;
    for (const std::string& w : c.Watched) want.push_back(with_dir(w));
    const auto units = ShownUnits(r.Out);
    // An ASSERT, as the indexes 0 to 3 below would run past a shorter vector.
    ASSERT_EQ(units.size(), 4u) << r.Out;
    const std::string base = UnitBaseName(dir.Join("node"));
    EXPECT_EQ(units[0].first, base + ".service");
    EXPECT_EQ(units[1].first, base + "-again.service");
    EXPECT_EQ(units[2].first, base + ".path");
    EXPECT_EQ(units[3].first, base + ".timer");
    // Whole vectors are compared, so an extra watch, a doubled one or another order fails as a
    // missing one does.
    EXPECT_EQ(Values(units[2].second, "PathChanged"), want) << c.What;
    // Both services are the same run; the one follows the other.
    const std::string work = dir.Join(c.Cwd != nullptr ? c.Cwd : "node");
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Values(units[i].second, "WorkingDirectory"), std::vector<std::string>{work});
      EXPECT_EQ(
          Values(units[i].second, "ExecStart"),
          std::vector<std::string>{"\"" + dir.Join("node/talvero") + "\" --scheduled --quiet"});
    }
    EXPECT_EQ(Values(units[0].second, "OnSuccess"), std::vector<std::string>{units[1].first});
    // If the second service named a follower too, runs could start one another without end.
    EXPECT_EQ(Values(units[1].second, "OnSuccess"), std::vector<std::string>{});

    // This has to stay the last step of the loop: without systemd-analyze the rest of the case is
    // skipped, after the text checks above have run.
    if (!HaveProgram("systemd-analyze")) continue;
    ProcessResult v = VerifyUnits(UnitTexts(units.begin(), units.end()));
    EXPECT_EQ(v.ExitCode, 0) << c.What << "\n" << v.Out << v.Err;
    EXPECT_EQ(v.Out + v.Err, "") << c.What;
  }
}

// install and remove below a temporary root: exactly the four units, the
// same as show prints, and afterwards none of them.
TEST(ScheduleProgramTest, InstallAndRemoveBelowARootRoundTrip) {
  TempDir dir;
  LayNode(dir, {"TEXTPATH txt", "LASTCALL LASTCALL.BBS"}, {"node/txt/", "node/LASTCALL.BBS"});
  const std::string node = dir.Join("node");
  const std::string root = dir.Join("root");
  fs::create_directories(root);
  const std::string base = UnitBaseName(node);
  const std::string units = "etc/systemd/system/" + base;

  // The text of show, read before anything is installed, serves below as what the installed files
  // have to hold.
  ProcessResult shown = RunProcess({kSchedule, "show", node});
  ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
  for (int round = 0; round < 2; ++round) {  // a second install replaces the first
    ProcessResult installed = RunProcess({kSchedule, "install", node, "--root", root});
    ASSERT_EQ(installed.ExitCode, 0) << installed.Out << installed.Err;
    EXPECT_NE(installed.Out.find("below --root: the units are written but not enabled"),
              std::string::npos)
        << installed.Out;
    EXPECT_NE(installed.Out.find("&& systemctl start " + base + ".service\n"), std::string::npos)
        << installed.Out;
    // The list is sorted, and "-" comes before "." in ASCII, so -again.service leads and the other
    // three follow by suffix. A leftover temporary file or an enabling link would show up here.
    EXPECT_EQ(FilesBelow(root), units + "-again.service " + units + ".path " + units + ".service " +
                                    units + ".timer");
  }
  for (const auto& [name, text] : ShownUnits(shown.Out)) {
    EXPECT_EQ(GetFile(root + "/etc/systemd/system/" + name), text) << name;
    EXPECT_EQ(ModeOf(root + "/etc/systemd/system/" + name), 0644u) << name;
  }
  // Another's file beside ours is neither replaced nor removed.
  PutFile(root + "/etc/systemd/system/other.service", "[Service]\n");

  ProcessResult removed = RunProcess({kSchedule, "remove", node, "--root", root});
  ASSERT_EQ(removed.ExitCode, 0) << removed.Out << removed.Err;
  EXPECT_EQ(FilesBelow(root), "etc/systemd/system/other.service");
  ProcessResult again = RunProcess({kSchedule, "remove", node, "--root", root});
  EXPECT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_NE(again.Out.find("nothing to remove"), std::string::npos) << again.Out;

  // A unit of the same name that this tool did not write stays as it is.
  PutFile(root + "/" + units + ".timer", "[Timer]\nOnCalendar=daily\n");
  // The timer's first line is "[Timer]" and not that of MadeByLine, so both commands refuse. The
  // three other unit names are free, yet install must write none of them, so that no
  // half-installed set is left.
  for (const char* command : {"install", "remove"}) {
    ProcessResult r = RunProcess({kSchedule, command, node, "--root", root});
    EXPECT_EQ(r.ExitCode, 1) << command;
    EXPECT_NE(r.Err.find("not made by talvero-schedule"), std::string::npos) << r.Err;
    EXPECT_EQ(FilesBelow(root), "etc/systemd/system/other.service " + units + ".timer") << command;
    EXPECT_EQ(GetFile(root + "/" + units + ".timer"), "[Timer]\nOnCalendar=daily\n");
  }
}

TEST(ScheduleProgramTest, CronLinesRunTheNodeEveryMinuteAndAfterMidnight) {
  TempDir dir;
  LayNode(dir, {"TEXTPATH txt", "LASTCALL LASTCALL.BBS"}, {"node/txt/", "node/LASTCALL.BBS"});
  const std::string node = dir.Join("node");

  ProcessResult r = RunProcess({kSchedule, "show", node, "--cron"});

  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The temporary path holds no quote and no "%", so the single quotes are all that ShellWord
  // adds. With 2>&1 before the pipe, errors reach logger as well.
  const std::string run = "cd '" + node + "' && '" + node + "/talvero' --quiet 2>&1 | logger -t '" +
                          UnitBaseName(node) + "'";
  EXPECT_NE(r.Out.find("\n* * * * * " + run + "\n"), std::string::npos) << r.Out;
  // cron counts in whole minutes, so a start at 00:00 and a sleep of 30 seconds make the 00:00:30
  // of the timer unit.
  EXPECT_NE(r.Out.find("\n0 0 * * * sleep 30 && " + run + "\n"), std::string::npos) << r.Out;
  // The lines run as they are in sh (here with the log left out).
  const std::string line = "cd '" + node + "' && '" + node + "/talvero' --quiet";
  ProcessResult ran = RunProcess({"sh", "-c", line});
  EXPECT_EQ(ran.ExitCode, 0) << ran.Err;
  // TEXTPATH is the relative "txt", so the file lies here only if the cd took effect before the
  // program started.
  EXPECT_TRUE(PathExists(dir.Join("node/txt/TODAYS.ASC")));
}

// The runs are the owner's of TALVERO.CTL, and so is the check before the
// units are made: a node its owner cannot reach is refused even when root
// asks.
TEST(ScheduleProgramTest, TheOwnerOfTheControlFileRunsTheCheckAndTheRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may run the check as another user";
  // The entry is in the C library's own storage: it is not freed, and a later getpw call in this
  // process could overwrite it while it is still read below.
  struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody";
  TempDir dir;
  LayNode(dir, {"TEXTPATH txt", "LASTCALL LASTCALL.BBS"}, {"node/txt/", "node/LASTCALL.BBS"});
  const std::string node = dir.Join("node");
  ASSERT_EQ(chown((node + "/TALVERO.CTL").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // Root owns the temporary directory, so mode 0700 stops the user nobody on the way to the node
  // but not root. The refusal below therefore shows under which user the check ran.
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);

  ProcessResult refused = RunProcess({kSchedule, "show", node});
  EXPECT_EQ(refused.ExitCode, 1) << refused.Out << refused.Err;
  EXPECT_EQ(refused.Out, "");
  EXPECT_NE(refused.Err.find(" --check as " + std::string(nobody->pw_name)), std::string::npos)
      << refused.Err;

  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // Root made txt, and with the usual umask other users cannot write there, so the directory goes
  // to the user who is to run talvero.
  ASSERT_EQ(chown((node + "/txt").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ProcessResult shown = RunProcess({kSchedule, "show", node});
  ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
  // The first unit is the service. Its User= is the owner of TALVERO.CTL, though root asked and
  // still owns the node directory and the program.
  EXPECT_EQ(Values(ShownUnits(shown.Out)[0].second, "User"),
            std::vector<std::string>{nobody->pw_name});
}

TEST(ScheduleProgramTest, RefusesANodeItCannotSetUp) {
  static const struct {
    const char* What;
    std::vector<std::string> Control;  // empty: no TALVERO.CTL
    bool WithTalvero;
    const char* NodeName;
    const char* ErrHas;
  } cases[] = {
      {"no TALVERO.CTL", {}, true, "node", "no TALVERO.CTL in "},
      {"no talvero", {"TEXTPATH txt"}, false, "node", "no talvero in "},
      {"a fault that talvero --check finds",
       {"TEXTPATH txt", "LASTCAL LASTCALL.BBS"},
       true,
       "node",
       "talvero --check finds fault with "},
      // Who the check ran as, and how to give that user access.
      {"a fault: the user the check ran as",
       {"TEXTPATH txt", "LASTCALL missing.bbs"},
       true,
       "node",
       "the check ran as "},
      {"a call file that cannot be opened",
       {"TEXTPATH txt", "LASTCALL missing.bbs"},
       true,
       "node",
       "LASTCALL cannot open \"missing.bbs\""},
      {"a quote in the node directory",
       {"TEXTPATH txt"},
       true,
       "no\"de",
       "holds a quote or a backslash"},
      {"a node directory too long for a run",
       {"TEXTPATH txt"},
       true,
       "a-directory-name-that-makes-the-node-too-long-for-talvero/node",
       "over the 67 that talvero keeps"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // LayNode is not used, since it fixes the name "node" and lays down both files. The longest
    // name here has 62 characters, so with a slash and a temporary path of five or more the node
    // comes to at least 68, over the 67 of the message.
    const std::string node = dir.Join(c.NodeName);
    fs::create_directories(node + "/txt");
    if (c.WithTalvero) fs::copy_file(TALVERO_BINARY, node + "/talvero");
    if (!c.Control.empty()) {
      std::string text;
      for (const std::string& l : c.Control) text += l + "\r\n";
      PutFile(node + "/TALVERO.CTL", text);
    }
    fs::create_directories(dir.Join("root"));
    for (const char* command : {"show", "install"}) {
      std::vector<std::string> args = {kSchedule, command, node};
      // install gets a root of its own, so that even a run that is wrongly let through does not
      // write into the system's /etc.
      if (std::string(command) == "install") args.insert(args.end(), {"--root", dir.Join("root")});
      ProcessResult r = RunProcess(args);
      EXPECT_EQ(r.ExitCode, 1) << c.What << ": " << command << "\n" << r.Out << r.Err;
      EXPECT_EQ(r.Out, "") << c.What << ": " << command;
      EXPECT_NE(r.Err.find(c.ErrHas), std::string::npos) << c.What << ": " << command << "\n"
                                                         << r.Err;
      // An empty root shows that the fault is found before the first unit is written, so a refused
      // install leaves nothing to undo.
      EXPECT_EQ(FilesBelow(dir.Join("root")), "") << c.What << ": " << command;
    }
  }
}

// A blank line, the last one most of all, is a note of the check, no fault.
TEST(ScheduleProgramTest, BlankLinesAreNoFault) {
  TempDir dir;
  const std::string node = dir.Join("node");
  fs::create_directories(node + "/txt");
  fs::copy_file(TALVERO_BINARY, node + "/talvero");
  // LayNode would end each line with CR LF; here the last lines end in a bare LF. One blank line
  // is in the middle and one at the end, and no call file is named.
  PutFile(node + "/TALVERO.CTL", "TEXTPATH txt\r\n\r\nBBS Owl\n\n");
  ProcessResult r = RunProcess({kSchedule, "show", node});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
}

TEST(ScheduleProgramTest, BadCommandLinesAreUsageErrors) {
  // /tmp normally holds no TALVERO.CTL, so arguments that were let through would end in exit code
  // 1 for the node. The 2 expected below shows that they are judged before the node is.
  static const struct {
    std::vector<std::string> Args;
    const char* ErrHas;
  } cases[] = {
      {{}, "no command given"},
      {{"start", "/tmp"}, "unknown command 'start'"},
      {{"show"}, "no NODEDIR given"},
      {{"show", "/tmp", "/tmp"}, "too many arguments"},
      {{"install", "/tmp", "--cron"}, "--cron goes with show"},
      {{"show", "/tmp", "--root", "/tmp"}, "--root goes with install and remove"},
      {{"show", "/tmp", "--cwd"}, "--cwd needs a directory"},
      {{"show", "/tmp", "--verbose"}, "unknown option '--verbose'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {kSchedule};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    ProcessResult r = RunProcess(args);
    EXPECT_EQ(r.ExitCode, 2) << c.ErrHas;
    EXPECT_NE(r.Err.find(c.ErrHas), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Usage: talvero-schedule"), std::string::npos) << r.Err;
  }
  ProcessResult help = RunProcess({kSchedule, "--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("Usage: talvero-schedule show NODEDIR"), std::string::npos);
  // The .path watches every kind of call file, the binkd log too.
  EXPECT_NE(help.Out.find("LASTCALL, VELMOX or BINKD file"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace talvero::tools
