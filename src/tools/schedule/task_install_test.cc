#include "tools/schedule/task_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvero::schedule {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Records what schtasks is asked; the call whose turn is given ends with
// that exit code.
class StandInSchtasks : public Schtasks {
 public:
  StandInSchtasks(int failing_call, int code) : failing_call_(failing_call), code_(code) {}
  int Run(const std::vector<std::string>& args) override {
    calls_.push_back(args);
    return static_cast<int>(calls_.size()) == failing_call_ ? code_ : 0;
  }
  const Calls& calls() const { return calls_; }

 private:
  int failing_call_;
  int code_;
  Calls calls_;
};

TaskSpec Task() {
  TaskSpec task;
  task.Program = "C:\\BBS\\talvero.exe";
  task.Starter = "C:\\BBS\\talvero-start.exe";
  task.WorkingDirectory = "C:\\BBS";
  task.Name = "TALVERO C-BBS";
  return task;
}

// The task is registered from the file and then run once by its name; a
// step that fails is said with its exit code, install ends with 1, and
// nothing follows it. A task that did not start stays registered.
TEST(TaskInstallTest, RegistersTheTaskThenRunsItOnce) {
  const std::vector<std::string> create = {"/Create", "/XML",          "C:\\Temp\\tvs1.tmp",
                                           "/TN",     "TALVERO C-BBS", "/F"};
  const std::vector<std::string> run = {"/Run", "/TN", "TALVERO C-BBS"};
  const std::string registered =
      "talvero-schedule: the task \"TALVERO C-BBS\" runs C:\\BBS\\talvero.exe every minute and at "
      "00:00:30, in C:\\BBS, without a window;\nwhat the runs say goes into TALVERO.LOG beside "
      "it\n";
  const std::string started =
      "talvero-schedule: started the task \"TALVERO C-BBS\" once, so that the screens show "
      "today's calls as soon as that run ends\n";
  static const struct {
    const char* What;
    int Failing;  // the schtasks call that fails, 0 none
    int Code;     // with this exit code
    int Exit;
    int Calls;
    bool Registered;
    const char* Err;
  } cases[] = {
      {"both go well", 0, 0, 0, 2, true, ""},
      {"the task is not registered", 1, 1, 1, 1, false,
       "talvero-schedule: schtasks /Create did not register the task \"TALVERO C-BBS\" (exit code "
       "1)\n"},
      {"schtasks cannot be started", 1, -1, 1, 1, false,
       "talvero-schedule: schtasks /Create did not register the task \"TALVERO C-BBS\" (exit code "
       "-1)\n"},
      {"the first run does not start", 2, 1, 1, 2, true,
       "talvero-schedule: the first run, schtasks /Run /TN \"TALVERO C-BBS\", did not start (exit "
       "code 1); the task stays installed and runs every minute\n"},
  };
  for (const auto& c : cases) {
    StandInSchtasks schtasks(c.Failing, c.Code);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    const int exit = RegisterAndRunTask(Task(), "C:\\Temp\\tvs1.tmp", schtasks);

    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, c.Exit) << c.What;
    Calls want = {create, run};
    want.resize(static_cast<size_t>(c.Calls));
    EXPECT_EQ(schtasks.calls(), want) << c.What;
    EXPECT_EQ(out, std::string(c.Registered ? registered : "") + (c.Exit == 0 ? started : ""))
        << c.What;
    EXPECT_EQ(err, c.Err) << c.What;
  }
}

}  // namespace
}  // namespace talvero::schedule
