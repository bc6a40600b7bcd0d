#include "tools/schedule/systemd_units.h"

#include <cstdio>

namespace talvero::tools {

namespace {

bool Plain(unsigned char b, bool first) {
  if (b == '.') return !first;
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ':' ||
         b == '_';
}

// A value of a unit file in which systemd expands specifiers ("%n").
std::string Specifiers(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

// The program of a command line, quoted: specifiers and the quote's own
// escapes are taken literally ("$" is, in the program's name).
std::string ProgramWord(const std::string& word) {
  std::string out = "\"";
  for (char c : Specifiers(word)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A word for sh, in single quotes; "%" is escaped as crontab wants.
std::string ShellWord(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else if (c == '%') {
      out += "'\\%'";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string UnitHead(const NodeSetup& node, const char* what) {
  return MadeByLine(node) +
         "[Unit]\n"
         "Description=TALVERO last-callers screens of " +
         Specifiers(node.NodeDir) + ": " + what +
         "\n"
         "Documentation=man:talvero(1) man:talvero-schedule(1)\n";
}

}  // namespace

std::string EscapePath(const std::string& path) {
  if (path == "/") return "-";
  std::string out;
  const size_t from = path.empty() || path[0] != '/' ? 0 : 1;
  for (size_t i = from; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b == '/') {
      out += '-';
    } else if (Plain(b, i == from)) {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

std::string UnitBaseName(const std::string& node_dir) { return "talvero-" + EscapePath(node_dir); }

std::string MadeByLine(const NodeSetup& node) {
  return "# Made by talvero-schedule for the node in " + node.NodeDir + "\n";
}

namespace {

// The end of a unit that starts the node's service: the service, and the
// target that wants the unit once it is enabled.
std::string StartsTheService(const NodeSetup& node, const char* wanted_by) {
  return "Unit=" + UnitBaseName(node.NodeDir) +
         ".service\n"
         "\n"
         "[Install]\n"
         "WantedBy=" +
         wanted_by + "\n";
}

}  // namespace

namespace {

// The [Service] section of both services: one run of the node's talvero.
std::string RunSection(const NodeSetup& node) {
  return "[Service]\n"
         "Type=oneshot\n"
         "User=" +
         Specifiers(node.User) +
         "\n"
         "WorkingDirectory=" +
         Specifiers(node.WorkDir) +
         "\n"
         // The form of a run that a scheduler starts: a call that comes
         // while it runs is read before it ends (talvero --scheduled), as
         // systemd starts no run for a change while the service is active;
         // only its warnings, errors and the failure line go to the journal.
         "ExecStart=" +
         ProgramWord(node.Program) + " --scheduled --quiet\n";
}

}  // namespace

std::string AgainUnitName(const std::string& node_dir) {
  return UnitBaseName(node_dir) + "-again.service";
}

std::string ServiceUnit(const NodeSetup& node) {
  return UnitHead(node, "one run") +
         // Calls may follow each other closely: no run is refused for
         // starting too often.
         "StartLimitIntervalSec=0\n"
         // The .path watches nothing from the moment it starts this service
         // until systemd has seen the run end, and a change in that time
         // starts no run; the run itself looks at the call files last just
         // before it ends. The run that follows each run that went well
         // reads what came in the moment between.
         "OnSuccess=" +
         AgainUnitName(node.NodeDir) +
         "\n"
         "\n" +
         RunSection(node);
}

std::string AgainUnit(const NodeSetup& node) {
  return UnitHead(node, "the run after each run") +
         "StartLimitIntervalSec=0\n"
         "\n" +
         RunSection(node);
}

std::string PathUnit(const NodeSetup& node) {
  std::string text = UnitHead(node, "a run after every call") +
                     "\n"
                     "[Path]\n";
  for (const std::string& file : node.CallFiles) text += "PathChanged=" + Specifiers(file) + "\n";
  return text + StartsTheService(node, "paths.target");
}

std::string TimerUnit(const NodeSetup& node) {
  return UnitHead(node, "the run after midnight, and one when calls are quiet") +
         "\n"
         "[Timer]\n"
         "OnCalendar=*-*-* 00:00:30\n"
         // A machine that was off at that time runs it when it starts.
         "Persistent=true\n"
         // Between a run's last look at the call files and the moment the
         // path unit watches them again, a change starts no run: a run this
         // long after the last bounds how old a screen can be, whatever
         // happens.
         "OnUnitInactiveSec=" +
         std::string(kQuietRunAfter) + "\n" + StartsTheService(node, "timers.target");
}

std::string CrontabLines(const NodeSetup& node) {
  const std::string run = "cd " + ShellWord(node.WorkDir) + " && " + ShellWord(node.Program) +
                          " --quiet 2>&1 | logger -t " + ShellWord(UnitBaseName(node.NodeDir));
  return MadeByLine(node) + "# crontab -e as " + node.User +
         ", then add these lines: a run every minute, and one at 00:00:30\n"
         "* * * * * " +
         run +
         "\n"
         "0 0 * * * sleep 30 && " +
         run + "\n";
}

}  // namespace talvero::tools
