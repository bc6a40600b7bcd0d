// talvero-start: what the Task Scheduler task starts every minute. It is
// built for the Windows GUI subsystem, so no console window opens on the
// BBS's desktop; it runs the program it is given with a console that has no
// window (CREATE_NO_WINDOW), writes what the run says into TALVERO.LOG
// beside that program (run_log.h) and ends with the run's exit code.
//   talvero-start PROGRAM [ARGUMENT...]
// The run starts in talvero-start's own working directory (the task's
// "Start in" folder) with no input.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/windows/system_message.h"
#include "tools/common/windows_command_line.h"
#include "tools/start/run_log.h"

#ifndef TALVERO_VERSION
#define TALVERO_VERSION "0"
#endif

namespace {

using talvero::tools::Utf8;

constexpr char kHelp[] =
    "Usage: talvero-start PROGRAM [ARGUMENT...]\r\n"
    "Runs PROGRAM (talvero.exe) with its ARGUMENTs without opening a console\r\n"
    "window, as the scheduled task of talvero-schedule does every minute. What\r\n"
    "the run writes goes into TALVERO.LOG in PROGRAM's folder, headed by the time\r\n"
    "of the run and its exit code, for each run that says something or does not\r\n"
    "end with 0; at 256 KiB the log becomes TALVERO.OLD and a new one begins.\r\n"
    "The exit code is PROGRAM's, or 1 when it cannot be started.\r\n";

// A GUI program has no console of its own: a text asked for on the command
// line goes to the standard output it was given, or else to the console of
// the command prompt that started it.
void Show(const char* text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD type = out == nullptr || out == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(out);
  if (type == FILE_TYPE_UNKNOWN && AttachConsole(ATTACH_PARENT_PROCESS)) {
    out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  }
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &put, nullptr);
}

std::wstring FullName(const std::wstring& name) {
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(name.c_str(), 32768, full, nullptr);
  if (n == 0 || n >= 32768) return name;
  return std::wstring(full, n);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::tm LocalNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::tm out = {};
  out.tm_year = t.wYear - 1900;
  out.tm_mon = t.wMonth - 1;
  out.tm_mday = t.wDay;
  out.tm_hour = t.wHour;
  out.tm_min = t.wMinute;
  out.tm_sec = t.wSecond;
  return out;
}

// Runs the program with its output collected in *output (at most a bounded
// amount is kept; the rest is read and counted): its exit code, or -1 with
// Windows' reason in *why.
int Run(const std::wstring& program, const std::vector<std::wstring>& args, std::string* output,
        size_t* left_out, std::string* why) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    char text[512];
    talvero::windows::SystemMessage(GetLastError(), text, sizeof text);
    *why = text;
    return -1;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nothing;
  si.hStdOutput = write_end;
  si.hStdError = write_end;
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> command = talvero::tools::CommandLine(program, args);
  const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  const DWORD start_error = GetLastError();
  CloseHandle(write_end);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) {
    CloseHandle(read_end);
    char text[512];
    talvero::windows::SystemMessage(start_error, text, sizeof text);
    *why = text;
    return -1;
  }
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buf, sizeof buf, &got, nullptr) && got > 0) {
    const size_t room = talvero::start::kRunOutputLimit - output->size();
    const size_t kept = got < room ? got : room;
    output->append(buf, kept);
    *left_out += got - kept;
  }
  CloseHandle(read_end);
  return talvero::tools::ExitCodeAtEnd(pi);
}

// Appends the entry to the log in `folder`, making the full log TALVERO.OLD
// first. The log is shared for reading, so Notepad may hold it open.
void Append(const std::wstring& folder, const std::string& entry) {
  if (entry.empty()) return;
  const std::wstring log = folder + L"\\" + talvero::tools::Wide(talvero::start::kLogName);
  const std::wstring old = folder + L"\\" + talvero::tools::Wide(talvero::start::kOldLogName);
  for (int attempt = 0; attempt < 2; ++attempt) {
    HANDLE h = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size = {};
    GetFileSizeEx(h, &size);
    if (attempt == 0 && talvero::start::LogIsFull(static_cast<unsigned long long>(size.QuadPart))) {
      CloseHandle(h);
      MoveFileExW(log.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
      continue;
    }
    std::string bytes;
    if (size.QuadPart == 0) bytes = talvero::start::kLogStart;
    bytes += entry;
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
    return;
  }
}

}  // namespace

int main() {
  std::vector<std::wstring> args = talvero::tools::WideArguments();
  if (args.empty() || args[0] == L"/?" || args[0] == L"-h" || args[0] == L"--help") {
    Show(kHelp);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == L"--version") {
    Show("talvero-start " TALVERO_VERSION
         "\r\nPart of TALVERO, the last-callers screens of a RemoteAccess BBS.\r\n");
    return 0;
  }
  const std::wstring program = FullName(args[0]);
  args.erase(args.begin());
  const std::tm started = LocalNow();
  std::string output, why;
  size_t left_out = 0;
  int code = Run(program, args, &output, &left_out, &why);
  if (code < 0) {
    output = "talvero-start: cannot start " + Utf8(program) + ": " + why + "\r\n";
    code = 1;
  }
  Append(FolderOf(program),
         talvero::start::RunLogEntry(started, Utf8(program), code, output, left_out));
  return code;
}
