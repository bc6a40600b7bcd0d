// What the platform on Windows (NativePlatform, native_platform.h) keeps
// between calls. That platform hands DOS-style names to the Win32 file
// calls in the OEM code page, opens every file deny-none, writes the
// console through the console rule of console_output.h (code page 437
// shown as itself, UTF-8 when redirected), takes Ctrl-C and Ctrl-Break
// through a console control handler, GetModuleFileName for the program's
// path, GetLocalTime for the date, and a lock file opened without sharing
// for the run's locks.
#ifndef TALVERO_PLATFORM_WINDOWS_SYSTEM_STATE_H_
#define TALVERO_PLATFORM_WINDOWS_SYSTEM_STATE_H_

#include "platform/platform.h"
#include "platform/windows/console_output.h"

namespace talvero {

// The name of the lock file a run keeps open in a directory it locks. It is
// deleted when the run ends, however it ends.
constexpr char kWindowsLockName[] = "TALVERO.LCK";

class SystemState {
 protected:
  // Puts the console's own attributes back when a colour was set.
  void ResetConsoleColour();
  // Puts the consoles' colour and mode back as the run found them.
  void RestoreConsole();

  // Directory locks held: the open lock file and the directory's identity,
  // so that a second lock on the same directory is known to be held.
  struct HeldLock {
    void* File;
    unsigned long Volume;
    unsigned long long Index;
  };
  static constexpr int kMaxLocks = 4;
  HeldLock locks_[kMaxLocks] = {};
  int lock_count_ = 0;

  windows::ConsoleOutput error_output_;     // the console lines
  windows::ConsoleOutput standard_output_;  // the failure line, help, --check
  bool standard_output_started_ = false;
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_WINDOWS_SYSTEM_STATE_H_
