/*
 * Writes, enables and removes the systemd unit files of one node, in the unit directory below a
 * given root. Installing and removing both look at every unit file before they change anything:
 * one that does not open with the node's MadeByLine stops the whole operation. systemctl is asked
 * only when the work is not below another root and systemd runs here. Installing puts the files in
 * place before systemctl hears of them, while removing disables the units before their files go.
 */
#include "tools/schedule/unit_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"
#include "tools/schedule/systemd_units.h"

namespace talvero::tools {

namespace {

// The ends of the units' names after UnitBaseName, as UnitsOf has them.
constexpr const char* kUnitSuffixes[] = {".service", "-again.service", ".path", ".timer"};

// What the file holds: true when it is there, *text its bytes.
bool ReadWhole(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  std::fclose(f);
  return true;
}

// 1 when the file is one this tool wrote for the node, 0 when it is
// another's, -1 when there is none.
int Ours(const std::string& path, const std::string& made_by) {
  // Only the start of the text is compared, so the rest of a unit may differ and still count as
  // the node's, while a file cut short within that line counts as another's.
  std::string text;
  if (!ReadWhole(path, &text)) return -1;
  return text.compare(0, made_by.size(), made_by) == 0 ? 1 : 0;
}

bool MakeDirectories(const std::string& path) {
  // For "/a/b" this makes "/a" and then "/a/b": starting at 1 skips the leading slash, and at ==
  // path.size() stands for the last part, which has no slash after it.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes when a plain file has the name, so the finished path is checked to be a
  // directory.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes the file whole: under a temporary name first, then renamed onto
// its name in one step.
bool WriteWhole(const std::string& path, const std::string& text, std::string* why) {
  const std::string temp = path + ".new";
  (void)unlink(temp.c_str());
  // The unlink above clears what an interrupted run left; O_EXCL then makes open fail rather than
  // write into a file that has appeared under that name since.
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    size_t put = 0;
    while (ok && put < text.size()) {
      // write may take only part of the text, so put moves on by what was taken; an interrupted
      // call is repeated, and 0 counts as a failure.
      const ssize_t n = write(fd, text.data() + put, text.size() - put);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) put += static_cast<size_t>(n);
    }
    // The umask can narrow the mode given to open, so it is set again here. ok stands last in this
    // line and the next so that the descriptor is closed even after a failed write.
    ok = fchmod(fd, 0644) == 0 && ok;
    ok = close(fd) == 0 && ok;
  }
  // The rename waits for a successful close, which can still report a write error; until then the
  // old file keeps its name and content.
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    *why = "cannot write " + PrintableName(path) + ": " + std::strerror(errno);
    (void)unlink(temp.c_str());
  }
  return ok;
}

// A run that failed leaves its unit in the failed state, listed by
// systemctl --failed even with its file gone: that is forgotten. Each unit
// is asked first, as systemctl complains of a unit it does not have.
void ForgetFailedRuns(const std::string& base, Systemd& systemd) {
  for (const char* suffix : kUnitSuffixes) {
    const std::string unit = base + suffix;
    // is-failed succeeds for a unit in the failed state, so true here means there is something to
    // reset.
    if (systemd.Systemctl({"is-failed", "--quiet", unit})) {
      (void)systemd.Systemctl({"reset-failed", unit});
    }
  }
}

}  // namespace

std::vector<UnitFile> UnitsOf(const NodeSetup& node) {
  // These names must match kUnitSuffixes, since RemoveUnits finds the files by that list and not
  // by this one.
  const std::string base = UnitBaseName(node.NodeDir);
  return {{base + ".service", ServiceUnit(node)},
          {base + "-again.service", AgainUnit(node)},
          {base + ".path", PathUnit(node)},
          {base + ".timer", TimerUnit(node)}};
}

bool InstallUnits(const NodeSetup& node, const std::string& root, bool below_root, Systemd& systemd,
                  std::string* why) {
  const std::string dir = root + kUnitDirectory;
  const std::vector<UnitFile> units = UnitsOf(node);
  const std::string made_by = MadeByLine(node);
  for (const UnitFile& unit : units) {
    const std::string path = dir + "/" + unit.Name;
    // Both -1 (no file yet) and 1 (the node's own, to be replaced) pass. The loop ends before the
    // first write, so a refusal leaves the directory untouched.
    if (Ours(path, made_by) == 0) {
      *why = PrintableName(path) +
             " is there already and was not made by talvero-schedule for this node: it is "
             "left as it is";
      return false;
    }
  }
  if (!MakeDirectories(dir)) {
    *why = "cannot make " + PrintableName(dir) + ": " + std::strerror(errno);
    return false;
  }
  for (const UnitFile& unit : units) {
    if (!WriteWhole(dir + "/" + unit.Name, unit.Text, why)) return false;
    talvero::tools::Print(stdout, "written: %s/%s\n", dir.c_str(), unit.Name.c_str());
  }
  const std::string base = UnitBaseName(node.NodeDir);
  // Files below another root are not the ones this systemd reads, so it is not even asked whether
  // it runs; writing them is then the whole job and counts as success.
  if (below_root || !systemd.Runs()) {
    talvero::tools::Print(
        stdout,
        "%s: the units are written but not enabled; where systemd runs them: systemctl "
        "daemon-reload && systemctl enable --now %s.path %s.timer && systemctl start "
        "%s.service\n",
        below_root ? "below --root" : "systemd is not running here", base.c_str(), base.c_str(),
        base.c_str());
    return true;
  }
  // The reload comes first so that systemd knows the new files when it enables them; if it fails,
  // enable is not tried. --now also starts the path and timer units at once.
  if (!systemd.Systemctl({"daemon-reload"}) ||
      !systemd.Systemctl({"enable", "--now", base + ".path", base + ".timer"})) {
    *why = "systemctl failed; the units stay written in " + dir;
    return false;
  }
  talvero::tools::Print(
      stdout,
      "enabled: %s.path and %s.timer; a run follows every call. The runs' console lines: "
      "journalctl -u %s.service -u %s-again.service\n",
      base.c_str(), base.c_str(), base.c_str(), base.c_str());
  // One run now, so that the board shows today's screens before the first
  // call comes; systemctl waits for it to end.
  if (!systemd.Systemctl({"start", base + ".service"})) {
    *why = "the first run, systemctl start " + base + ".service, failed: journalctl -u " + base +
           ".service tells why; the units stay installed and enabled";
    return false;
  }
  talvero::tools::Print(stdout, "ran: %s.service once; the screens show today's calls now\n",
                        base.c_str());
  return true;
}

bool RemoveUnits(const NodeSetup& node, const std::string& root, bool below_root, Systemd& systemd,
                 std::string* why) {
  const std::string base = UnitBaseName(node.NodeDir);
  const std::string dir = root + kUnitDirectory;
  const std::string made_by = MadeByLine(node);
  std::vector<std::string> ours;
  for (const char* suffix : kUnitSuffixes) {
    const std::string path = dir + "/" + base + suffix;
    const int mine = Ours(path, made_by);
    if (mine == 0) {
      *why = PrintableName(path) +
             " was not made by talvero-schedule for this node: nothing is removed";
      return false;
    }
    // Units with no file (-1) are passed over, so a partly installed set can be removed too.
    if (mine == 1) ours.push_back(path);
  }
  const bool reload = !below_root && systemd.Runs();
  // Having nothing to remove is a success, so removing twice is harmless; a failed state can
  // outlast the files and is still cleared.
  if (ours.empty()) {
    talvero::tools::Print(stdout, "nothing to remove: no units of %s in %s\n", base.c_str(),
                          dir.c_str());
    if (reload) ForgetFailedRuns(base, systemd);
    return true;
  }
  // Units that were never enabled are disabled all the same.
  if (reload) (void)systemd.Systemctl({"disable", "--now", base + ".path", base + ".timer"});
  // Deletion follows disable because systemctl looks the units up by their files.
  for (const std::string& path : ours) {
    if (unlink(path.c_str()) != 0) {
      *why = "cannot remove " + PrintableName(path) + ": " + std::strerror(errno);
      return false;
    }
    talvero::tools::Print(stdout, "removed: %s\n", path.c_str());
  }
  // After this reload systemd no longer holds the deleted units' definitions; failed states are
  // cleared after it.
  if (reload && !systemd.Systemctl({"daemon-reload"})) {
    *why = "systemctl daemon-reload failed";
    return false;
  }
  if (reload) ForgetFailedRuns(base, systemd);
  return true;
}

// Works on the text alone: the path need not exist and symbolic links are not followed. A relative
// path starts at the current directory, so "x/../y" in /srv/bbs gives "/srv/bbs/y". The result has
// no slash at its end except for "/" itself, and is empty only when the current directory cannot
// be read.
std::string NormalizedPath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return "";
    full = std::string(here) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t at = 0;
  // at may equal full.size() after a slash at the end; that gives one last empty part, which is
  // dropped like those between double slashes.
  while (at <= full.size()) {
    size_t end = full.find('/', at);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(at, end - at);
    if (part == "..") {
      // A ".." with nothing left to drop stays at the root: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace talvero::tools
