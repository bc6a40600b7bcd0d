// A console window shows the tools' UTF-8 and colour sequences once it is
// told to; its own code page and mode are put back when the program ends.
#include <windows.h>

#include <cstdlib>

#include "tools/common/tool_console.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace talvero::tools {

namespace {

HANDLE console = nullptr;
UINT saved_code_page = 0;
DWORD saved_mode = 0;
bool saved = false;

}  // namespace

void PrepareConsoleOutput() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return;
  console = out;
  saved_code_page = GetConsoleOutputCP();
  saved_mode = mode;
  saved = true;
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  std::atexit(RestoreConsoleOutput);
}

void RestoreConsoleOutput() {
  if (!saved) return;
  saved = false;
  SetConsoleOutputCP(saved_code_page);
  SetConsoleMode(console, saved_mode);
}

}  // namespace talvero::tools
