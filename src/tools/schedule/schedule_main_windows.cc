// talvero-schedule on Windows: a Task Scheduler task that runs a node's
// talvero.exe after every call (task_xml.h), shown, registered with
// schtasks or deleted again.
//   talvero-schedule show NODEDIR [--cwd DIR]
//   talvero-schedule install NODEDIR [--cwd DIR]
//   talvero-schedule remove NODEDIR
// NODEDIR holds talvero.exe and its TALVERO.CTL; DIR, the working directory
// of the runs, is NODEDIR unless --cwd names another. Names are taken in
// UTF-16 from the system and written as UTF-8.
#include <windows.h>
// The Task Scheduler's interface, to ask whether a task exists.
#include <taskschd.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"
#include "tools/common/windows_command_line.h"
#include "tools/schedule/task_install.h"
#include "tools/schedule/task_xml.h"

namespace {

namespace tools = talvero::tools;
using tools::Utf8;
using tools::Wide;

constexpr tools::ToolText kTool{
    "talvero-schedule",
    "talvero-schedule show NODEDIR [--cwd DIR] | install NODEDIR [--cwd DIR] | remove NODEDIR",
    "Makes the Task Scheduler task that runs NODEDIR\\talvero.exe --quiet every\n"
    "minute and at 00:00:30 (the first run of a new day), as the user who installs\n"
    "it, while that user is logged on. talvero-start.exe, beside this program,\n"
    "starts each run without a window and writes what it says into\n"
    "NODEDIR\\TALVERO.LOG with its time. The runs start in DIR (--cwd), where\n"
    "relative names of TALVERO.CTL start; without --cwd, in NODEDIR. The task is\n"
    "named after NODEDIR, so each node has its own.\n"
    "\n"
    "  show NODEDIR      print the task as XML\n"
    "  install NODEDIR   register it (schtasks /Create /XML), replacing the\n"
    "                    node's task if there is one, and run it once\n"
    "                    (schtasks /Run), so that today's screens are there\n"
    "                    at once\n"
    "  remove NODEDIR    delete the node's task (schtasks /Delete)\n"
    "  --cwd DIR         the working directory of the runs\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "show and install first check that NODEDIR holds talvero.exe and TALVERO.CTL\n"
    "and that talvero.exe --check finds no problem in it, run in DIR.\n"
    "Exit status: 0 when done, 1 when refused or schtasks failed, 2 for bad\n"
    "arguments.\n"};

// The full name of a directory, without a "\" at its end (but a root's).
std::wstring FullDirectory(const std::wstring& dir) {
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(dir.c_str(), 32768, full, nullptr);
  if (n == 0 || n >= 32768) return dir;
  std::wstring out(full, n);
  while (out.size() > 3 && (out.back() == L'\\' || out.back() == L'/')) out.pop_back();
  return out;
}

std::wstring Joined(const std::wstring& dir, const wchar_t* name) {
  return dir + (dir.back() == L'\\' ? L"" : L"\\") + name;
}

bool IsFile(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Runs a program in cwd (empty: ours) and waits for it: its exit code, -1
// when it could not be started. With `output`, its standard output is
// collected there; otherwise it shares ours.
int RunProgram(const std::wstring& program, const std::vector<std::wstring>& args,
               const std::wstring& cwd, std::string* output) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  if (output != nullptr) {
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return -1;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = write_end;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> command = tools::CommandLine(program, args);
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr,
                                      0, nullptr, cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  if (write_end != nullptr) CloseHandle(write_end);
  if (!started) {
    if (read_end != nullptr) CloseHandle(read_end);
    return -1;
  }
  if (output != nullptr) {
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buf, sizeof buf, &got, nullptr) && got > 0) output->append(buf, got);
    CloseHandle(read_end);
  }
  return tools::ExitCodeAtEnd(pi);
}

// talvero-start.exe, which the task runs: beside this program, as the zip
// holds them.
std::wstring StarterBesideUs() {
  wchar_t self[32768];
  DWORD n = GetModuleFileNameW(nullptr, self, 32768);
  std::wstring path(self, n > 0 && n < 32768 ? n : 0);
  const size_t slash = path.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? L"" : path.substr(0, slash + 1)) + L"talvero-start.exe";
}

// The system's schtasks.exe.
std::wstring SchtasksPath() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"schtasks.exe";
  return std::wstring(dir, n) + L"\\schtasks.exe";
}

std::string UserId() {
  const wchar_t* domain = _wgetenv(L"USERDOMAIN");
  const wchar_t* user = _wgetenv(L"USERNAME");
  if (user == nullptr || *user == L'\0') return "";
  if (domain == nullptr || *domain == L'\0') return Utf8(user);
  return Utf8(std::wstring(domain) + L"\\" + user);
}

// Refuses a node directory that is not ready to be run after every call:
// talvero.exe and TALVERO.CTL must be there, and talvero.exe --check, run
// where the task will run it, must find no problem. false after a message.
bool NodeIsReady(const std::wstring& node, const std::wstring& cwd) {
  const std::string shown = Utf8(node);
  if (!IsDirectory(node)) {
    tools::Print(stderr, "%s: %s is not a directory\n", kTool.Name, shown.c_str());
    return false;
  }
  for (const wchar_t* file : {L"talvero.exe", L"TALVERO.CTL"}) {
    if (!IsFile(Joined(node, file))) {
      tools::Print(stderr,
                   "%s: %s holds no %s: a node directory holds talvero.exe and its TALVERO.CTL\n",
                   kTool.Name, shown.c_str(), Utf8(file).c_str());
      return false;
    }
  }
  if (!IsDirectory(cwd)) {
    tools::Print(stderr, "%s: the working directory %s is not a directory\n", kTool.Name,
                 Utf8(cwd).c_str());
    return false;
  }
  std::string report;
  const int code = RunProgram(Joined(node, L"talvero.exe"), {L"--check"}, cwd, &report);
  if (code == 0) return true;
  if (code < 0) {
    tools::Print(stderr, "%s: cannot run %s\n", kTool.Name,
                 Utf8(Joined(node, L"talvero.exe")).c_str());
    return false;
  }
  std::fflush(stdout);
  tools::Print(stderr, "%s: talvero.exe --check finds a problem in %s; mend it first:\n%s",
               kTool.Name, Utf8(Joined(node, L"TALVERO.CTL")).c_str(), report.c_str());
  return false;
}

// The system's schtasks, run with our console.
class SchtasksProgram : public talvero::schedule::Schtasks {
 public:
  int Run(const std::vector<std::string>& args) override {
    std::vector<std::wstring> wide;
    for (const std::string& a : args) wide.push_back(Wide(a));
    return RunProgram(SchtasksPath(), wide, L"", nullptr);
  }
};

int Install(const talvero::schedule::TaskSpec& task) {
  wchar_t dir[MAX_PATH], file[MAX_PATH];
  if (GetTempPathW(MAX_PATH, dir) == 0 || GetTempFileNameW(dir, L"tvs", 0, file) == 0) {
    tools::Print(stderr, "%s: cannot make a temporary file for the task's XML\n", kTool.Name);
    return tools::kExitFailure;
  }
  const std::string bytes = talvero::schedule::TaskXmlFile(task);
  HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                         nullptr);
  DWORD put = 0;
  const bool written =
      h != INVALID_HANDLE_VALUE &&
      WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!written) {
    DeleteFileW(file);
    tools::Print(stderr, "%s: cannot write the task's XML to a temporary file\n", kTool.Name);
    return tools::kExitFailure;
  }
  SchtasksProgram schtasks;
  const int code = talvero::schedule::RegisterAndRunTask(task, Utf8(file), schtasks);
  DeleteFileW(file);
  return code;
}

// Whether the Task Scheduler holds a task of this name, asked through its
// own interface: 1 it does, 0 it does not, -1 it cannot be asked.
int TaskExists(const std::wstring& name) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return -1;
  int exists = -1;
  ITaskService* service = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ITaskService, reinterpret_cast<void**>(&service)))) {
    VARIANT none;
    VariantInit(&none);
    ITaskFolder* root = nullptr;
    BSTR root_path = SysAllocString(L"\\");
    BSTR task_name = SysAllocString(name.c_str());
    if (SUCCEEDED(service->Connect(none, none, none, none)) &&
        SUCCEEDED(service->GetFolder(root_path, &root))) {
      IRegisteredTask* task = nullptr;
      const HRESULT found = root->GetTask(task_name, &task);
      if (SUCCEEDED(found)) {
        exists = 1;
        task->Release();
      } else if (found == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
                 found == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
        exists = 0;
      }
      root->Release();
    }
    SysFreeString(root_path);
    SysFreeString(task_name);
    service->Release();
  }
  CoUninitialize();
  return exists;
}

int Remove(const std::string& name) {
  if (TaskExists(Wide(name)) == 0) {
    tools::Print(stderr,
                 "%s: there is no task \"%s\" to remove: this folder's task was never "
                 "installed, or is removed already\n",
                 kTool.Name, name.c_str());
    return tools::kExitFailure;
  }
  const int code =
      RunProgram(SchtasksPath(), {L"/Delete", L"/TN", Wide(name), L"/F"}, L"", nullptr);
  if (code != 0) {
    tools::Print(stderr, "%s: schtasks /Delete did not delete the task \"%s\" (exit code %d)\n",
                 kTool.Name, name.c_str(), code);
    return tools::kExitFailure;
  }
  return tools::kExitOk;
}

}  // namespace

int main() {
  tools::PrepareConsoleOutput();
  // The arguments in UTF-16, as the system holds them.
  const std::vector<std::wstring> args = tools::WideArguments();

  std::vector<std::wstring> words;
  std::wstring cwd;
  bool cwd_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (tools::AnswersHelpOrVersion(kTool, Utf8(a))) return tools::kExitOk;
    if (a == L"--cwd") {
      if (i + 1 == args.size()) return tools::UsageError(kTool, "--cwd needs a directory");
      cwd = args[++i];
      cwd_given = true;
      continue;
    }
    if (a.size() > 1 && a[0] == L'-') {
      return tools::UsageError(kTool, "unknown option '" + tools::PrintableName(Utf8(a)) + "'");
    }
    words.push_back(a);
  }
  if (words.empty()) return tools::UsageError(kTool, "show, install or remove, and NODEDIR");
  const std::wstring& command = words[0];
  if (command != L"show" && command != L"install" && command != L"remove") {
    return tools::UsageError(kTool,
                             "unknown command '" + tools::PrintableName(Utf8(command)) + "'");
  }
  if (words.size() != 2) return tools::UsageError(kTool, "one NODEDIR is needed");
  if (command == L"remove" && cwd_given) return tools::UsageError(kTool, "remove takes no --cwd");

  const std::wstring node = FullDirectory(words[1]);
  // Windows takes a folder's name in any letter case: the task's name is
  // made from it in upper case, so a folder has one task however it is typed.
  std::wstring upper = node;
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  const std::string name = talvero::schedule::TaskName(Utf8(upper));
  if (command == L"remove") return Remove(name);

  const std::wstring run_in = cwd_given ? FullDirectory(cwd) : node;
  if (!NodeIsReady(node, run_in)) return tools::kExitFailure;
  const std::wstring starter = StarterBesideUs();
  if (!IsFile(starter)) {
    tools::Print(stderr,
                 "%s: %s is missing: the task runs talvero.exe through it, so that no window "
                 "opens; keep it beside talvero-schedule.exe, as the zip holds them\n",
                 kTool.Name, Utf8(starter).c_str());
    return tools::kExitFailure;
  }
  talvero::schedule::TaskSpec task;
  task.Program = Utf8(Joined(node, L"talvero.exe"));
  task.Starter = Utf8(starter);
  task.WorkingDirectory = Utf8(run_in);
  task.UserId = UserId();
  task.Name = name;
  if (command == L"show") {
    const std::string xml = talvero::schedule::TaskXml(task);
    tools::Write(stdout, xml.data(), xml.size());
    return tools::kExitOk;
  }
  return Install(task);
}
