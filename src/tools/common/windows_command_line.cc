/*
 * Carries text between the UTF-16 of Windows and the UTF-8 of the tools, expands file patterns,
 * and handles both ends of starting another program. Arguments come in through WideArguments and
 * can be turned with Utf8; for a child program, CommandLine joins arguments quoted by
 * QuotedArgument, and ExitCodeAtEnd takes over once the process runs.
 */
#include "tools/common/windows_command_line.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "tools/common/tool_cli.h"

namespace talvero::tools {

std::string Utf8(const std::wstring& text) {
  // An empty text is answered here because the Windows call treats a length of zero as an error.
  if (text.empty()) return "";
  // The first call only measures. With an explicit length no closing zero is counted, so n is
  // exactly the size of the result.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::vector<std::wstring> WideArguments() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  // The strings lie in the block that argv points to, so they are copied before LocalFree. A
  // failed split gives an empty list.
  for (int i = 1; argv != nullptr && i < argc; ++i) args.emplace_back(argv[i]);
  if (argv != nullptr) LocalFree(argv);
  return args;
}

std::vector<std::string> MatchingFiles(const std::string& arg) {
  const size_t last = arg.find_last_of("\\/:");
  // Only the part after the last separator is looked at for wildcards: in C:\logs\*.bbs the last
  // separator is at 7, so the name starts at 8.
  const size_t name_at = last == std::string::npos ? 0 : last + 1;
  if (arg.find_first_of("*?", name_at) == std::string::npos) return {arg};
  // The names are in the code page of the program's own arguments, as its
  // files are opened in.
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(arg.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        names.emplace_back(found.cFileName);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // A pattern that matches no file is handed back unchanged, so the result is never empty.
  if (names.empty()) return {arg};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = _stricmp(a.c_str(), b.c_str());
    // Names equal but for case are ordered by their bytes, which keeps the order fixed.
    return order != 0 ? order < 0 : a < b;
  });
  // The search gives bare names, so the folder part of the pattern is put back in front.
  for (std::string& name : names) name = arg.substr(0, name_at) + name;
  return names;
}

std::wstring QuotedArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: a\"b becomes a\\\"b, one doubled and one
    // more for the quote, while those in C:\dir stay single.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::vector<wchar_t> CommandLine(const std::wstring& program,
                                 const std::vector<std::wstring>& args) {
  std::wstring line = QuotedArgument(program);
  for (const std::wstring& a : args) line += L" " + QuotedArgument(a);
  std::vector<wchar_t> command(line.begin(), line.end());
  command.push_back(L'\0');
  return command;
}

int ExitCodeAtEnd(const PROCESS_INFORMATION& pi) {
  // The wait must come first: a process still running has no exit code of its own yet.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

}  // namespace talvero::tools
