/*
 * Registers a scheduled task by handing schtasks an XML file that is already written, then starts
 * it once by name, and folds the two exit codes into the one that install ends with. The second
 * call is made only after the first has returned 0, because /Run finds the task under the name
 * that /Create gave it. Progress goes to stdout and failures to stderr, each message opening with
 * the same program name.
 */
#include "tools/schedule/task_install.h"

#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"

namespace talvero::schedule {

namespace {
constexpr const char* kName = "talvero-schedule";
}  // namespace

int RegisterAndRunTask(const TaskSpec& task, const std::string& xml_file, Schtasks& schtasks) {
  // /F replaces a task of the same name without asking, so a repeated install does not stop at a
  // prompt.
  const int created = schtasks.Run({"/Create", "/XML", xml_file, "/TN", task.Name, "/F"});
  if (created != 0) {
    talvero::tools::Print(stderr,
                          "%s: schtasks /Create did not register the task \"%s\" (exit code %d)\n",
                          kName, task.Name.c_str(), created);
    return talvero::tools::kExitFailure;
  }
  talvero::tools::Print(
      stdout,
      "%s: the task \"%s\" runs %s every minute and at 00:00:30, in %s, without a window;\n"
      "what the runs say goes into TALVERO.LOG beside it\n",
      kName, task.Name.c_str(), task.Program.c_str(), task.WorkingDirectory.c_str());
  // One run now, so that the board shows today's screens before the first
  // call or the next minute. schtasks starts it and does not wait for it.
  const int ran = schtasks.Run({"/Run", "/TN", task.Name});
  if (ran != 0) {
    talvero::tools::Print(stderr,
                          "%s: the first run, schtasks /Run /TN \"%s\", did not start (exit code "
                          "%d); the task stays installed and runs every minute\n",
                          kName, task.Name.c_str(), ran);
    return talvero::tools::kExitFailure;
  }
  talvero::tools::Print(stdout,
                        "%s: started the task \"%s\" once, so that the screens show today's "
                        "calls as soon as that run ends\n",
                        kName, task.Name.c_str());
  return talvero::tools::kExitOk;
}

}  // namespace talvero::schedule
