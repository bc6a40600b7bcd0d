// install on Windows after the task's XML is written: the task registered
// with schtasks /Create (replacing the node's task) and run once with
// schtasks /Run, so that the board shows today's screens before the next
// call, each step said on the console. What schtasks is asked goes through
// Schtasks, so that tests can stand in for it.
#ifndef TALVERO_TOOLS_SCHEDULE_TASK_INSTALL_H_
#define TALVERO_TOOLS_SCHEDULE_TASK_INSTALL_H_

#include <string>
#include <vector>

#include "tools/schedule/task_xml.h"

namespace talvero::schedule {

class Schtasks {
 public:
  virtual ~Schtasks() = default;
  // schtasks with these arguments (UTF-8): its exit code, -1 when it could
  // not be started.
  virtual int Run(const std::vector<std::string>& args) = 0;
};

// Registers `task` from xml_file (TaskXmlFile's bytes) and starts it once.
// The exit code of install: 0 when both went well; 1 when either failed,
// after a line that says which (a task that is registered stays so).
int RegisterAndRunTask(const TaskSpec& task, const std::string& xml_file, Schtasks& schtasks);

}  // namespace talvero::schedule

#endif  // TALVERO_TOOLS_SCHEDULE_TASK_INSTALL_H_
