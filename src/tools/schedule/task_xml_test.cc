#include "tools/schedule/task_xml.h"

#include <gtest/gtest.h>

#include <string>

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
    const char* Command;  // the Command element, as xmllint gives its text
  } kCases[] = {
      {"node1.xml",
       {"C:\\TALVERO\\NODE1\\talvero.exe", "C:\\TALVERO\\NODE1", "BBS\\sysop",
        "TALVERO C-TALVERO-NODE1"},
       "C:\\TALVERO\\NODE1\\talvero.exe"},
      // Markup characters escaped, a space quoted, UTF-8 kept.
      {"escaped.xml",
       {"D:\\R&D <BBS>\\Caf\xC3\xA9\\talvero.exe", "D:\\R&D <BBS>\\run \"here\"", "",
        "TALVERO D-R&D -BBS-Caf\xC3\xA9"},
       "\"D:\\R&D <BBS>\\Caf\xC3\xA9\\talvero.exe\""},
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
      EXPECT_EQ(At(f, "Arguments"), "--scheduled");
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

TEST(TaskXmlTest, EachNodeDirectoryHasATaskNameOfItsOwn) {
  static const struct {
    const char* Directory;
    const char* Name;
  } kCases[] = {
      {"C:\\TALVERO", "TALVERO C-TALVERO"},
      {"C:\\TALVERO\\", "TALVERO C-TALVERO"},
      {"C:\\TALVERO\\NODE1", "TALVERO C-TALVERO-NODE1"},
      {"C:\\BBS\\NODE 2", "TALVERO C-BBS-NODE 2"},
      {"\\\\server\\bbs\\node3", "TALVERO -server-bbs-node3"},
      {"C:\\a*b?c\"d<e>f|g", "TALVERO C-a-b-c-d-e-f-g"},
      {"C:\\", "TALVERO C-"},
  };
  for (const auto& c : kCases) EXPECT_EQ(TaskName(c.Directory), c.Name) << c.Directory;
}

}  // namespace
}  // namespace talvero::schedule
