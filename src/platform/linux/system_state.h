// What the platform on Linux (NativePlatform, native_platform.h) keeps
// between calls. That platform takes DOS-style names over a case-sensitive
// file system, writes the console on standard error (code page 437 shown
// as UTF-8, colours only on a terminal), takes SIGINT as the user
// interrupt, the path it was started by as the program's path
// (program_path.h), localtime for the date, and flock for the run's locks.
#ifndef TALVERO_PLATFORM_LINUX_SYSTEM_STATE_H_
#define TALVERO_PLATFORM_LINUX_SYSTEM_STATE_H_

#include "platform/platform.h"

namespace talvero {

class SystemState {
 protected:
  // Puts the terminal's own attributes back when a colour was written.
  void ResetConsoleColour();

  // Directory locks held: the open directory (or lock file) and the
  // directory's identity, so that a second lock on the same directory is
  // known to be held already.
  struct HeldLock {
    int Fd;
    unsigned long long Device;
    unsigned long long Inode;
    char LockFile[96];  // the lock file's path; empty for flock
    size_t IdLength;    // the bytes of the run's id written into it
  };
  // lock_file.cc: the lock file in dir, where flock is refused.
  LockResult TakeLockFile(const char* dir, HeldLock* held);
  // Gives up a lock: a lock file goes, flock goes with the descriptor.
  void Release(HeldLock* held);
  // Gives up every lock.
  void ReleaseLocks();
  static constexpr int kMaxLocks = 4;
  HeldLock locks_[kMaxLocks] = {};
  int lock_count_ = 0;

  // Whether the file system of a device writes a file's data before a
  // plain rename onto another file (rename_order.cc); the answer for
  // the device last asked about is kept.
  bool OrdersRenames(unsigned long long device);
  unsigned long long order_device_ = 0;
  bool order_known_ = false;
  bool orders_ = false;

  bool console_is_terminal_ = false;
  bool colour_written_ = false;

  // The program's path, looked up once: where a process was started from
  // does not change while it runs. 4096 bytes: PATH_MAX.
  size_t FindProgramPath(char* buf, size_t cap);
  char program_path_[4096] = {};
  size_t program_path_length_ = 0;
  bool program_path_known_ = false;
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_LINUX_SYSTEM_STATE_H_
