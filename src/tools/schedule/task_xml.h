// The Windows Task Scheduler task that runs a node's talvero.exe after every
// call: talvero-start.exe, which runs talvero.exe --scheduled --quiet (a
// call that comes during a run is read before it ends) without a console
// window and logs what it says beside it, the "Start in" folder (the working
// directory of the runs, where relative names of TALVERO.CTL start), a
// trigger every minute and one daily at 00:00:30 (the first run of a new
// day), as the user who registers it, only while that user is logged on (no
// password is stored). One function per format: the XML document, and the
// UTF-16 file that `schtasks /Create /XML` reads.
#ifndef TALVERO_TOOLS_SCHEDULE_TASK_XML_H_
#define TALVERO_TOOLS_SCHEDULE_TASK_XML_H_

#include <string>

namespace talvero::schedule {

struct TaskSpec {
  std::string Program;           // full name of talvero.exe, UTF-8
  std::string Starter;           // full name of talvero-start.exe, UTF-8
  std::string WorkingDirectory;  // the "Start in" folder, UTF-8
  std::string UserId;            // DOMAIN\user; empty: the user who registers it
  std::string Name;              // the task's name (TaskName)
};

// The task's name for a node directory (its full name): "TALVERO " and the
// directory in upper case (a-z; Windows names a folder in any case), with
// the characters a task name cannot hold (\ / : * ? " < > |) as "-", and no
// separator at its end. Each node directory has its own, and only one.
std::string TaskName(const std::string& node_directory);

// The task as an XML document in UTF-8 whose declaration names `encoding`
// ("UTF-8" to show it, "UTF-16" for TaskXmlFile); texts are escaped. The
// elements stand in the order the Task Scheduler's schema gives them.
std::string TaskXml(const TaskSpec& task, const char* encoding = "UTF-8");

// The bytes of the file for `schtasks /Create /XML`: the document declared
// UTF-16, in UTF-16 little-endian with a byte-order mark, CR LF line ends.
std::string TaskXmlFile(const TaskSpec& task);

}  // namespace talvero::schedule

#endif  // TALVERO_TOOLS_SCHEDULE_TASK_XML_H_
