#include "tools/schedule/task_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/temp_dir.h"

namespace talvero::schedule {
namespace {

// What xmllint reads in the file: the text of the index-th element of that
// name (the task's elements are in the Task Scheduler's namespace, hence
// local-name()), or how many there are.
std::string Xpath(const std::string& file, const std::string& expression) {
  ProcessResult r = RunProcess({"xmllint", "--xpath", expression, file});
  if (r.ExitCode != 0) return "<xmllint: " + r.Err + ">";
  if (!r.Out.empty() && r.Out.back() == '\n') r.Out.pop_back();
  return r.Out;
}
std::string At(const std::string& file, const std::string& element, int index = 1) {
  return Xpath(file,
               "string((//*[local-name()='" + element + "'])[" + std::to_string(index) + "])");
}
std::string Count(const std::string& file, const std::string& element) {
  return Xpath(file, "count(//*[local-name()='" + element + "'])");
}

// Each case's document is kept whole in testdata/, and xmllint reads both
// it and the UTF-16 file that schtasks is given.
TEST(TaskXmlTest, HoldsTheProgramItsFolderAndBothTriggers) {
  if (!HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
  static const struct {
    const char* Expected;  // in testdata/
    TaskSpec Task;
    const char* Command;    // the Command element, as xmllint gives its text
    const char* Arguments;  // and the Arguments element
  } kCases[] = {
      {"node1.xml",
       {"C:\\TALVERO\\NODE1\\talvero.exe", "C:\\TALVERO\\talvero-start.exe", "C:\\TALVERO\\NODE1",
        "BBS\\sysop", "TALVERO C-TALVERO-NODE1"},
       "C:\\TALVERO\\talvero-start.exe",
       "\"C:\\TALVERO\\NODE1\\talvero.exe\" --scheduled --quiet"},
      // Markup characters escaped, a space quoted, UTF-8 kept.
      {"escaped.xml",
       {"D:\\R&D <BBS>\\Caf\xC3\xA9\\talvero.exe", "D:\\R&D <BBS>\\talvero-start.exe",
        "D:\\R&D <BBS>\\run \"here\"", "", "TALVERO D-R&D -BBS-Caf\xC3\xA9"},
       "\"D:\\R&D <BBS>\\talvero-start.exe\"",
       "\"D:\\R&D <BBS>\\Caf\xC3\xA9\\talvero.exe\" --scheduled --quiet"},
  };
  TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Expected);
    const std::string xml = TaskXml(c.Task);
    EXPECT_EQ(
        xml, GetFile(std::string(TALVERO_SOURCE_DIR "/src/tools/schedule/testdata/") + c.Expected));
    const std::string shown = dir.Join("shown.xml");
    const std::string registered = dir.Join("registered.xml");
    PutFile(shown, xml);
    const std::string file = TaskXmlFile(c.Task);
    PutFile(registered, file);
    EXPECT_EQ(file.substr(0, 2), "\xFF\xFE") << "a byte-order mark";
    for (const std::string& f : {shown, registered}) {
      SCOPED_TRACE(f);
      ProcessResult lint = RunProcess({"xmllint", "--noout", f});
      EXPECT_EQ(lint.ExitCode, 0) << lint.Err;
      EXPECT_EQ(lint.Err, "");
      EXPECT_EQ(At(f, "Command"), c.Command);
      EXPECT_EQ(At(f, "Arguments"), c.Arguments);
      EXPECT_EQ(At(f, "WorkingDirectory"), c.Task.WorkingDirectory);
      // Every minute, all day long; and once a day at 00:00:30.
      EXPECT_EQ(Count(f, "CalendarTrigger"), "2");
      EXPECT_EQ(At(f, "StartBoundary", 1), "2000-01-01T00:00:00");
      EXPECT_EQ(At(f, "Interval"), "PT1M");
      EXPECT_EQ(At(f, "Duration"), "P1D");
      EXPECT_EQ(At(f, "StartBoundary", 2), "2000-01-01T00:00:30");
      EXPECT_EQ(Count(f, "Repetition"), "1");
      EXPECT_EQ(Count(f, "DaysInterval"), "2");
      EXPECT_EQ(At(f, "DaysInterval", 2), "1");
      // As the user, while logged on: no password is kept.
      EXPECT_EQ(At(f, "LogonType"), "InteractiveToken");
      EXPECT_EQ(At(f, "UserId"), c.Task.UserId);
      EXPECT_EQ(Count(f, "Exec"), "1");
    }
  }
}

// The elements of a document that holds one tag a line, as TaskXml writes
// it: each element's name with the names of its children in their order.
struct Element {
  std::string Name;
  std::vector<std::string> Children;
};
std::vector<Element> ElementsOf(const std::string& xml) {
  std::vector<Element> all;
  std::vector<size_t> open;  // indexes into `all`
  size_t at = 0;
  while ((at = xml.find('<', at)) != std::string::npos) {
    const size_t end = xml.find('>', at);
    std::string tag = xml.substr(at + 1, end - at - 1);
    at = end;
    if (tag[0] == '?') continue;
    if (tag[0] == '/') {
      open.pop_back();
      continue;
    }
    const bool empty = tag.back() == '/';
    const std::string name = tag.substr(0, tag.find_first_of(" /"));
    if (!open.empty()) all[open.back()].Children.push_back(name);
    all.push_back({name, {}});
    if (!empty) open.push_back(all.size() - 1);
  }
  return all;
}

// The children that the Task Scheduler's schema lets each element of the
// task hold, from Microsoft's documentation of the schema ("Task Scheduler
// Schema Elements"). Where the schema gives a sequence (the triggers: the
// elements of triggerBaseType, then those of calendarTriggerType) the table
// holds them in that order and the document must follow it; Triggers and
// Actions hold any number of their children; the others are xs:all, each
// child at most once, in any order. The documentation's own examples (the daily trigger
// example) write a trigger in the same order.
TEST(TaskXmlTest, FollowsTheTaskSchedulerSchema) {
  enum Kind { kAll, kSequence, kMany };
  static const struct {
    const char* Parent;
    Kind Order;
    std::vector<std::string> Children;
  } kSchema[] = {
      {"Task", kAll, {"RegistrationInfo", "Triggers", "Settings", "Data", "Principals", "Actions"}},
      {"RegistrationInfo",
       kAll,
       {"URI", "SecurityDescriptor", "Source", "Date", "Author", "Version", "Description",
        "Documentation"}},
      {"Triggers",
       kMany,
       {"BootTrigger", "RegistrationTrigger", "IdleTrigger", "TimeTrigger", "EventTrigger",
        "LogonTrigger", "SessionStateChangeTrigger", "CalendarTrigger"}},
      {"CalendarTrigger",
       kSequence,
       {"Enabled", "StartBoundary", "EndBoundary", "Repetition", "ExecutionTimeLimit",
        "RandomDelay", "ScheduleByDay"}},
      {"Repetition", kAll, {"Interval", "Duration", "StopAtDurationEnd"}},
      {"ScheduleByDay", kAll, {"DaysInterval"}},
      {"Principals", kAll, {"Principal"}},
      {"Principal",
       kAll,
       {"UserId", "LogonType", "GroupId", "DisplayName", "RunLevel", "ProcessTokenSidType",
        "RequiredPrivileges"}},
      {"Settings",
       kAll,
       {"AllowStartOnDemand", "RestartOnFailure", "MultipleInstancesPolicy",
        "DisallowStartIfOnBatteries", "StopIfGoingOnBatteries", "AllowHardTerminate",
        "StartWhenAvailable", "NetworkProfileName", "RunOnlyIfNetworkAvailable", "WakeToRun",
        "Enabled", "Hidden", "DeleteExpiredTaskAfter", "IdleSettings", "NetworkSettings",
        "ExecutionTimeLimit", "Priority", "RunOnlyIfIdle"}},
      {"Actions", kMany, {"Exec", "ComHandler", "SendEmail", "ShowMessage"}},
      {"Exec", kAll, {"Command", "Arguments", "WorkingDirectory"}},
  };
  TaskSpec task = {"C:\\TALVERO\\NODE1\\talvero.exe", "C:\\TALVERO\\talvero-start.exe",
                   "C:\\TALVERO\\NODE1", "BBS\\sysop", "TALVERO C-TALVERO-NODE1"};
  const std::vector<Element> elements = ElementsOf(TaskXml(task));
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].Name, "Task");
  for (const Element& e : elements) {
    if (e.Children.empty()) continue;
    SCOPED_TRACE(e.Name);
    const auto* rule = std::find_if(std::begin(kSchema), std::end(kSchema),
                                    [&](const auto& r) { return r.Parent == e.Name; });
    ASSERT_NE(rule, std::end(kSchema)) << "an element the table does not know with children";
    size_t last = 0;
    for (const std::string& child : e.Children) {
      const auto found = std::find(rule->Children.begin(), rule->Children.end(), child);
      ASSERT_NE(found, rule->Children.end()) << child << " is no child of " << e.Name;
      const auto index = static_cast<size_t>(found - rule->Children.begin());
      if (rule->Order == kSequence) {
        EXPECT_GE(index, last) << child << " stands out of the schema's order";
      }
      last = index;
      if (rule->Order == kAll) {
        EXPECT_EQ(std::count(e.Children.begin(), e.Children.end(), child), 1) << child;
      }
    }
  }
  // The schedule's parts are there once per trigger, in their places.
  EXPECT_EQ(elements[0].Children, (std::vector<std::string>{"RegistrationInfo", "Triggers",
                                                            "Principals", "Settings", "Actions"}));
}

TEST(TaskXmlTest, EachNodeDirectoryHasATaskNameOfItsOwn) {
  static const struct {
    const char* Directory;
    const char* Name;
  } kCases[] = {
      {"C:\\TALVERO", "TALVERO C-TALVERO"},
      {"C:\\TALVERO\\", "TALVERO C-TALVERO"},
      {"C:\\TALVERO\\NODE1", "TALVERO C-TALVERO-NODE1"},
      {"C:\\BBS\\NODE 2", "TALVERO C-BBS-NODE 2"},
      // One name for a folder however its letters are typed.
      {"c:\\talvero", "TALVERO C-TALVERO"},
      {"C:\\Talvero\\Node1", "TALVERO C-TALVERO-NODE1"},
      {"\\\\server\\bbs\\node3", "TALVERO -SERVER-BBS-NODE3"},
      {"C:\\a*b?c\"d<e>f|g", "TALVERO C-A-B-C-D-E-F-G"},
      {"C:\\", "TALVERO C-"},
  };
  for (const auto& c : kCases) EXPECT_EQ(TaskName(c.Directory), c.Name) << c.Directory;
}

}  // namespace
}  // namespace talvero::schedule
