// The platform on Linux: DOS-style names over a case-sensitive file system,
// the console on standard error (code page 437 shown as UTF-8, colours only
// on a terminal), SIGINT as the user interrupt, the path it was started by
// as the program's path (program_path.h), localtime for the date, flock
// for the run's locks. One source file for each concern, named as its
// Windows sibling is: files.cc, screen_files.cc, lock.cc (the lock file
// where flock is refused: lock_file.cc), console.cc, clock.cc,
// program_path.cc, names.cc.
#ifndef TALVERO_PLATFORM_LINUX_LINUX_PLATFORM_H_
#define TALVERO_PLATFORM_LINUX_LINUX_PLATFORM_H_

#include "platform/platform.h"

namespace talvero {

class LinuxPlatform : public Platform {
 public:
  LinuxPlatform() = default;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;
  // Gives up the directory locks this platform took.
  ~LinuxPlatform() override;

  // files.cc
  DosError OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) override;
  DosError OpenText(const ShortString& name, FileHandle* out) override;
  DosError Create(const ShortString& name, FileHandle* out) override;
  DosError Read(FileHandle f, void* buf, size_t n, size_t* got) override;
  DosError Write(FileHandle f, const void* buf, size_t n, size_t* put) override;
  DosError Close(FileHandle f) override;
  DosError FindEntry(const ShortString& name, int32_t* size) override;
  DosError ClearAttributes(const ShortString& name) override;
  DosError Erase(const ShortString& name) override;
  DosError Rename(const ShortString& from, const ShortString& to) override;

  // screen_files.cc
  DosError CreateNew(const ShortString& name, FileHandle* out) override;
  DosError Inspect(const ShortString& name, EntryInfo* info) override;
  DosError LinkTarget(const ShortString& name, ShortString* target) override;
  DosError Replace(const ShortString& from, const ShortString& to) override;
  DosError OpenScreen(const ShortString& name, FileHandle* out) override;
  DosError HardLink(FileHandle existing, const ShortString& to) override;
  DosError MarkWritten(FileHandle f) override;
  DosError Flush(const ShortString& name, bool replaces) override;

  // lock.cc
  [[nodiscard]] LockResult TryLockDirectory(const ShortString& dir) override;
  // lock_file.cc, with the lock file it may remove
  void UnlockDirectory() override;
  DosError IdentifyDirectory(const ShortString& dir, DirectoryId* id) override;

  // console.cc
  void StartConsole() override;
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override;
  void ConsoleColour(uint8_t attr) override;
  [[nodiscard]] bool TakeInterrupt() override;
  void DiscardTypeAhead() override;
  void StandardOutput(const char* bytes, size_t n) override;

  // clock.cc, but ProgramPath: program_path.cc
  [[nodiscard]] LocalDate Today() override;
  [[nodiscard]] LocalTime Now() override;
  [[nodiscard]] int64_t Milliseconds() override;
  void Sleep(int milliseconds) override;
  [[nodiscard]] size_t ProgramPath(char* buf, size_t cap) override;
  [[noreturn]] void Exit(int code) override;

  // names.cc
  [[nodiscard]] size_t FullName(const ShortString& name, char* buf, size_t cap) override;
  DosError CanCreateIn(const ShortString& directory) override;
  [[nodiscard]] int NameOfUtf8(const ShortString& utf8, ShortString* name) override;

  // files.cc
  DosError SizeOfOpen(FileHandle f, int64_t* size) override;
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override;
  DosError StampOfOpen(FileHandle f, FileStamp* stamp) override;
  DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) override;

  // The reasons are the program's own words: none of the system's.
  [[nodiscard]] ShortString SystemReason(DosError) override { return ShortString(); }

 private:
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

#endif  // TALVERO_PLATFORM_LINUX_LINUX_PLATFORM_H_
