// talvero-schedule: sets up the runs of one node's talvero after every call
// and once after midnight, from what the node already has. On Linux: four
// systemd units (show, install, remove), or the crontab lines of a machine
// without systemd (show --cron).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"
#include "tools/schedule/node_setup.h"
#include "tools/schedule/systemd_units.h"
#include "tools/schedule/unit_files.h"

namespace {

namespace tools = talvero::tools;

// Turns the command line into one of three actions on a node, and checks that node before showing
// or installing anything. Both of those go through ReadCheckedNode, which fills a NodeSetup and
// runs the node's own program with --check under the identity the scheduled runs will have; the
// unit or crontab text is then made from that NodeSetup. Removing skips the check and needs just
// the node directory's path. Reading a node changes the process's current directory, so relative
// paths from the command line have to be resolved before that or during it. Refusals go to
// standard error and become the exit status.
constexpr const char* kName = "talvero-schedule";
constexpr const char* kUsage =
    "talvero-schedule show NODEDIR [--cwd DIR] [--cron]\n"
    "       talvero-schedule install NODEDIR [--cwd DIR] [--root DIR]\n"
    "       talvero-schedule remove NODEDIR [--cwd DIR] [--root DIR]";

void PrintHelp() {
  // The three %s take their values in the order of the arguments after the text: the usage lines,
  // the wait before a quiet run, and the unit directory. A new %s in the text needs its argument
  // at the matching place.
  tools::Print(stdout,
               "Usage: %s\n"
               "Sets up the runs of one node's talvero: after every call and daily at\n"
               "00:00:30, so that the day rolls over when no call comes. NODEDIR holds\n"
               "talvero (or a link to it) and its TALVERO.CTL.\n"
               "\n"
               "  show       print the four systemd units for the node: a .service that\n"
               "             runs talvero --scheduled in the working directory as the\n"
               "             owner of TALVERO.CTL, a -again.service that runs it once\n"
               "             more after each run (for a call as a run ends), a .path\n"
               "             that starts the .service whenever a\n"
               "             LASTCALL, VELMOX or BINKD file of TALVERO.CTL is written,\n"
               "             a .timer for 00:00:30 and for %s after the last run\n"
               "  install    write them to %s, and when systemd runs,\n"
               "             reload it, enable the .path and the .timer and run the\n"
               "             .service once, so that today's screens are there at once\n"
               "  remove     undo what install did, a failed state of the units too\n"
               "  --cwd DIR  the working directory of the runs, where relative names in\n"
               "             TALVERO.CTL start (default NODEDIR)\n"
               "  --cron     print crontab lines instead, for a machine without systemd\n"
               "  --root DIR write below DIR instead of /, and leave systemd alone\n"
               "  --help     show this text and exit\n"
               "  --version  show the version and exit\n"
               "\n"
               "A node whose TALVERO.CTL talvero --check finds fault with is refused, with\n"
               "that report. The runs' console lines: journalctl -u talvero-NODE.service\n"
               "-u talvero-NODE-again.service.\n"
               "Exit status: 0 when done, 1 when refused or a step failed, 2 for bad\n"
               "arguments.\n",
               kUsage, tools::kQuietRunAfter, tools::kUnitDirectory);
}

// Returns the failure status so that a caller can print the reason and leave in one statement;
// ReadCheckedNode, which answers with a bool, drops that value.
int Refuse(const std::string& why) {
  tools::Print(stderr, "%s: %s\n", kName, why.c_str());
  return tools::kExitFailure;
}

// Whom a program runs as: ourselves, or (when we are root) another user
// with that user's groups, as systemd starts a service's User=.
struct Identity {
  // The fields below count only when this is true; a default Identity means no change of user at
  // all.
  bool Other = false;
  uid_t Uid = 0;
  gid_t Gid = 0;
  std::vector<gid_t> Groups;
};

// Works out whom the check must run as, so that it meets the same file permissions as the runs.
// RunProgram applies the result in the child, and AccessAdvice reports it.
Identity OwnerIdentity(const tools::NodeSetup& node) {
  Identity id;
  // Only root may take on another user's identity, and root has nothing to change when the owner
  // is root too. In both cases the check runs as the caller.
  if (geteuid() != 0 || node.OwnerId == 0) return id;
  id.Other = true;
  id.Uid = node.OwnerId;
  id.Gid = node.OwnerGroupId;
  // Stands when the owner's number has no passwd entry, since no name is then there to look groups
  // up by.
  id.Groups = {id.Gid};
  if (struct passwd* pw = getpwuid(node.OwnerId)) {
    // getgrouplist takes the room in n and leaves the number of groups there. With 70 groups the
    // first call fails and sets n to 70, the vector grows to 70, and the second call fills it.
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    if (getgrouplist(pw->pw_name, id.Gid, groups.data(), &n) < 0) {
      groups.resize(static_cast<size_t>(n));
      (void)getgrouplist(pw->pw_name, id.Gid, groups.data(), &n);
    }
    // Cuts the vector to the groups found: for a user in 3 groups, 64 entries become 3. The 61
    // left over would be zeros, and group 0 is root's, which the child would then be given.
    groups.resize(static_cast<size_t>(n));
    id.Groups = groups;
  }
  return id;
}

// Runs a program in cwd ("" ours) as `as`, with our standard streams, or
// with its standard output caught in *out; its exit code, or -1 when it did
// not exit or could not be started.
int RunProgram(const std::vector<std::string>& args, const std::string& cwd, std::string* out,
               const Identity& as = Identity()) {
  // The pointers lead into the strings of args, which outlive the child's start; execvp does not
  // write to them, so the const_cast does no harm. The list must end with a null pointer.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the started program. The copy that dup2 makes on
  // standard output does not inherit that flag, so it stays open there.
  if (out != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  // Puts out what we have buffered so far, so that it comes before what the child writes to the
  // same streams.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves with _exit, which runs none of the parent's exit handlers and flushes no
    // copied buffers. Its status 127 marks a failure before or at the start of the program, and
    // the caller sees it as an ordinary exit code.
    if (out != nullptr && dup2(pipe_fds[1], STDOUT_FILENO) < 0) _exit(127);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    // The order matters: setting the groups and the group id needs root's rights, which setuid
    // gives up, so setuid comes last. If any step fails the program is not started, rather than
    // run with the wrong rights.
    if (as.Other && (setgroups(as.Groups.size(), as.Groups.data()) != 0 || setgid(as.Gid) != 0 ||
                     setuid(as.Uid) != 0)) {
      _exit(127);
    }
    // A name without a slash, such as systemctl, is looked up in PATH; the node's program comes as
    // an absolute path.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (out != nullptr) {
    // Our copy of the write end must go before the loop reads, or the read would never see the end
    // of the output. This also runs when fork failed, so both ends are closed by the time -1 is
    // returned.
    close(pipe_fds[1]);
    if (pid > 0) {
      char buf[4096];
      ssize_t n;
      // Reads to the end before waiting for the child: a child with more output than the pipe
      // holds would block on writing while we blocked in waitpid. A read broken off by a signal is
      // tried again.
      while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) out->append(buf, static_cast<size_t>(n));
      }
    }
    close(pipe_fds[0]);
  }
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A program ended by a signal has no exit code and gives -1, the same as one that could not be
  // forked.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Falls back to the number for a group that has no entry, so the advice can still name it.
std::string GroupName(gid_t gid) {
  if (struct group* gr = getgrgid(gid)) return gr->gr_name;
  return std::to_string(gid);
}

// After a check that found fault: the user it ran as, which the runs run
// as too, that user's groups, and how to let that user reach a directory
// (the node directory's group as the example), or mend the line.
std::string AccessAdvice(const tools::NodeSetup& node) {
  const Identity id = OwnerIdentity(node);
  std::string user = node.User;
  std::vector<gid_t> groups = id.Groups;
  // Without a change of identity the check ran as this process, so its effective user and its own
  // groups are reported in place of the owner's.
  if (!id.Other) {
    if (struct passwd* pw = getpwuid(geteuid())) user = pw->pw_name;
    // Asked with size 0, getgroups gives just the count, which sizes the vector for the second
    // call.
    const int n = getgroups(0, nullptr);
    groups.assign(n > 0 ? static_cast<size_t>(n) : 0, 0);
    if (n > 0 && getgroups(n, groups.data()) < 0) groups.clear();
    const gid_t own = getegid();
    // The system may leave the effective group out of the supplementary list. It is put in front
    // when absent, and not named twice when present.
    if (std::find(groups.begin(), groups.end(), own) == groups.end())
      groups.insert(groups.begin(), own);
  }
  std::string names;
  for (gid_t g : groups) names += (names.empty() ? "" : ", ") + GroupName(g);
  // A placeholder for the usermod example, kept when the directory cannot be looked at.
  std::string dir_group = "GROUP";
  struct stat st;
  if (stat(node.NodeDir.c_str(), &st) == 0) dir_group = GroupName(st.st_gid);
  return "the check ran as " + user + " (groups: " + names +
         "), as the runs will; where it names a file or directory that " + user +
         " cannot read or write, give " + user + " access: add " + user +
         " to the directory's group (usermod -aG " + dir_group + " " + user +
         " for a directory of group " + dir_group +
         "), or give the directory one of those groups and let the group write it (chgrp, chmod "
         "g+rwX); a line that names the wrong file is mended in TALVERO.CTL; then try again";
}

// The node as talvero would run it, checked by its own talvero --check;
// false after saying why not.
bool ReadCheckedNode(const std::string& node_dir, const std::string& cwd, tools::NodeSetup* node) {
  // On success the current directory is the node's working directory, because ReadNode changes to
  // it.
  std::string why;
  if (!tools::ReadNode(node_dir, cwd, node, &why)) {
    Refuse(why);
    return false;
  }
  // The check sees the files as the runs will: as the owner of TALVERO.CTL.
  std::string report;
  // The report is caught rather than passed through, so that standard output carries nothing but
  // the units or crontab lines of show. It is printed to standard error on exit code 1 and dropped
  // otherwise.
  const int code =
      RunProgram({node->Program, "--check"}, node->WorkDir, &report, OwnerIdentity(*node));
  if (code == 0) return true;
  // Code 1 is the check's own verdict on the control file. Other codes, among them 127 from a
  // child that could not change user or start the program and -1 from RunProgram, are reported as
  // a program that cannot be run.
  if (code == 1) {
    tools::Print(stderr, "%s: talvero --check finds fault with %s:\n%s", kName,
                 tools::PrintableName(node->ControlFile).c_str(), report.c_str());
    tools::Print(stderr, "%s: %s\n", kName, AccessAdvice(*node).c_str());
  } else {
    Refuse("cannot run " + tools::PrintableName(node->Program) + " --check as " + node->User +
           ", the owner of TALVERO.CTL, whom the runs run as: that user must be able to "
           "reach the node and run its talvero");
  }
  return false;
}

// systemd as this machine has it: running when /run/systemd/system is a
// directory, asked through systemctl.
class MachineSystemd : public tools::Systemd {
 public:
  bool Runs() override {
    struct stat st;
    return stat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool Systemctl(const std::vector<std::string>& args) override {
    std::vector<std::string> command = {"systemctl"};
    command.insert(command.end(), args.begin(), args.end());
    // A systemctl that is not found or is ended by a signal gives 127 or -1, so it counts as
    // failed too.
    return RunProgram(command, "", nullptr) == 0;
  }
};

int Show(const std::string& node_dir, const std::string& cwd, bool cron) {
  tools::NodeSetup node;
  if (!ReadCheckedNode(node_dir, cwd, &node)) return tools::kExitFailure;
  if (cron) {
    const std::string lines = tools::CrontabLines(node);
    tools::Write(stdout, lines.data(), lines.size());
    return tools::kExitOk;
  }
  // Puts an empty line between units but not before the first. Each unit is headed by a # line
  // with its full path, which unit files take as a comment.
  bool first = true;
  for (const tools::UnitFile& unit : tools::UnitsOf(node)) {
    tools::Print(stdout, "%s# %s/%s\n%s", first ? "" : "\n", tools::kUnitDirectory,
                 unit.Name.c_str(), unit.Text.c_str());
    first = false;
  }
  return tools::kExitOk;
}

int Install(const std::string& node_dir, const std::string& cwd, const std::string& root,
            bool below_root) {
  tools::NodeSetup node;
  if (!ReadCheckedNode(node_dir, cwd, &node)) return tools::kExitFailure;
  MachineSystemd systemd;
  std::string why;
  if (!tools::InstallUnits(node, root, below_root, systemd, &why)) return Refuse(why);
  return tools::kExitOk;
}

// The units' name comes from the node directory alone, which need not be
// there any more.
int Remove(const std::string& node_dir, const std::string& root, bool below_root) {
  tools::NodeSetup node;
  // The spelled path serves when the directory is gone. While it exists, realpath replaces it,
  // matching the name ReadNode gave at install: a node installed through a link /srv/n to /data/n
  // was known as /data/n.
  node.NodeDir = tools::NormalizedPath(node_dir);
  char resolved[PATH_MAX];
  if (realpath(node_dir.c_str(), resolved) != nullptr) node.NodeDir = resolved;
  MachineSystemd systemd;
  std::string why;
  if (!tools::RemoveUnits(node, root, below_root, systemd, &why)) return Refuse(why);
  return tools::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::string cwd;
  std::string root;
  bool have_cwd = false;
  bool have_root = false;
  bool cron = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Answered as soon as it is met, so words after it are not looked at, while a bad option
    // before it is still an error.
    if (tools::AsksForHelp(arg)) {
      PrintHelp();
      return tools::kExitOk;
    }
    if (arg == "--version") {
      tools::PrintVersion(kName);
      return tools::kExitOk;
    }
    if (arg == "--cwd" || arg == "--root") {
      // The next word is taken as the directory whatever it looks like, and a repeated option
      // keeps its last value.
      if (i + 1 >= argc) return tools::UsageError(kName, arg + " needs a directory", kUsage);
      (arg == "--cwd" ? cwd : root) = argv[++i];
      (arg == "--cwd" ? have_cwd : have_root) = true;
    } else if (arg == "--cron") {
      // Only noted here; whether it suits the command is decided after the loop, so options may
      // stand before or after the command.
      cron = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return tools::UsageError(kName, "unknown option '" + tools::PrintableName(arg) + "'", kUsage);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return tools::UsageError(kName, "no command given", kUsage);
  const std::string& command = words[0];
  if (command != "show" && command != "install" && command != "remove") {
    return tools::UsageError(kName, "unknown command '" + tools::PrintableName(command) + "'",
                             kUsage);
  }
  if (words.size() < 2) return tools::UsageError(kName, "no NODEDIR given", kUsage);
  if (words.size() > 2) return tools::UsageError(kName, "too many arguments", kUsage);
  if (cron && command != "show") return tools::UsageError(kName, "--cron goes with show", kUsage);
  if (have_root && command == "show") {
    return tools::UsageError(kName, "--root goes with install and remove", kUsage);
  }
  // The flag tells an empty --cwd, which is refused, from an absent one, which means NODEDIR.
  if (have_cwd && cwd.empty()) return tools::UsageError(kName, "--cwd needs a directory", kUsage);
  const std::string& node_dir = words[1];
  if (!have_cwd) cwd = node_dir;
  if (have_root) {
    if (root.empty()) return tools::UsageError(kName, "--root needs a directory", kUsage);
    char resolved[PATH_MAX];
    // Resolved here, while the current directory is still the caller's; Install later moves to the
    // working directory, where a relative root would mean another place. The directory must
    // already exist.
    if (realpath(root.c_str(), resolved) == nullptr) {
      return Refuse("cannot use --root " + tools::PrintableName(root) + ": " +
                    std::strerror(errno));
    }
    // The root / becomes an empty prefix, yet have_root stays true, so the two functions below are
    // still told that --root was given.
    root = std::strcmp(resolved, "/") == 0 ? "" : resolved;
  }
  if (command == "show") return Show(node_dir, cwd, cron);
  if (command == "install") return Install(node_dir, cwd, root, have_root);
  return Remove(node_dir, root, have_root);
}
