#include "tools/schedule/task_xml.h"

#include <cstdint>

namespace talvero::schedule {

namespace {

// A text escaped for XML character data and attribute values.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The code points of UTF-8 text; a byte that starts no valid sequence
// stands for itself (as Latin-1), so nothing is lost.
void AppendUtf16Le(const std::string& utf8, std::string* out) {
  auto put = [out](uint32_t unit) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = b;
    size_t n = 1;
    if (b >= 0xC0 && b < 0xF8) {
      n = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      cp = b & (0x7F >> n);
      bool valid = i + n <= utf8.size();
      for (size_t k = 1; valid && k < n; ++k) {
        const auto c = static_cast<uint8_t>(utf8[i + k]);
        valid = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
      }
      if (!valid) {
        cp = b;
        n = 1;
      }
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 | (cp >> 10));
      put(0xDC00 | (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
}

// The program as the task's command: in quotes when it holds a space, as
// the Task Scheduler writes such a command itself.
std::string CommandOf(const std::string& program) {
  if (program.find(' ') == std::string::npos) return program;
  return "\"" + program + "\"";
}

// The starter's arguments: talvero.exe, always in quotes, --scheduled, and
// --quiet, so that only warnings, errors and the failure line reach the log.
std::string ArgumentsOf(const std::string& program) {
  return "\"" + program + "\" --scheduled --quiet";
}

}  // namespace

std::string TaskName(const std::string& node_directory) {
  std::string dir = node_directory;
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  std::string name = "TALVERO ";
  for (char c : dir) {
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        // Runs of them (the ":\" after a drive) make one "-".
        if (name.back() != '-') name += '-';
        break;
      default:
        name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return name;
}

std::string TaskXml(const TaskSpec& task, const char* encoding) {
  std::string principal =
      "      <LogonType>InteractiveToken</LogonType>\n"
      "      <RunLevel>LeastPrivilege</RunLevel>\n";
  if (!task.UserId.empty())
    principal = "      <UserId>" + Escaped(task.UserId) + "</UserId>\n" + principal;
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" +
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo>\n"
         "    <Description>Builds the last-callers screens after every call: " +
         Escaped(task.Program) +
         " every minute, and at 00:00:30 for the first run of a new day, without a window; "
         "what the runs say goes into TALVERO.LOG beside it.</Description>\n"
         "    <URI>\\" +
         Escaped(task.Name) +
         "</URI>\n"
         "  </RegistrationInfo>\n"
         "  <Triggers>\n"
         "    <CalendarTrigger>\n"
         "      <Enabled>true</Enabled>\n"
         "      <StartBoundary>2000-01-01T00:00:00</StartBoundary>\n"
         "      <Repetition>\n"
         "        <Interval>PT1M</Interval>\n"
         "        <Duration>P1D</Duration>\n"
         "        <StopAtDurationEnd>false</StopAtDurationEnd>\n"
         "      </Repetition>\n"
         "      <ScheduleByDay>\n"
         "        <DaysInterval>1</DaysInterval>\n"
         "      </ScheduleByDay>\n"
         "    </CalendarTrigger>\n"
         "    <CalendarTrigger>\n"
         "      <Enabled>true</Enabled>\n"
         "      <StartBoundary>2000-01-01T00:00:30</StartBoundary>\n"
         "      <ScheduleByDay>\n"
         "        <DaysInterval>1</DaysInterval>\n"
         "      </ScheduleByDay>\n"
         "    </CalendarTrigger>\n"
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n" +
         principal +
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         // Runs that overlap wait for each other (talvero's own lock); one
         // that comes while another is running waits its turn.
         "    <MultipleInstancesPolicy>Queue</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <StartWhenAvailable>true</StartWhenAvailable>\n"
         "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
         "    <Enabled>true</Enabled>\n"
         "    <Hidden>false</Hidden>\n"
         "    <ExecutionTimeLimit>PT5M</ExecutionTimeLimit>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>" +
         Escaped(CommandOf(task.Starter)) +
         "</Command>\n"
         // The form of a run that a scheduler starts: a call that comes
         // while it runs is read before it ends; the run every minute is
         // the net below it.
         "      <Arguments>" +
         Escaped(ArgumentsOf(task.Program)) +
         "</Arguments>\n"
         "      <WorkingDirectory>" +
         Escaped(task.WorkingDirectory) +
         "</WorkingDirectory>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>\n";
}

std::string TaskXmlFile(const TaskSpec& task) {
  const std::string xml = TaskXml(task, "UTF-16");
  std::string text;
  for (char c : xml) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::string out = "\xFF\xFE";
  AppendUtf16Le(text, &out);
  return out;
}

}  // namespace talvero::schedule
