// The platform on Windows: DOS-style names handed to the Win32 file calls
// in the OEM code page, every file opened deny-none, the console through
// the console rule of console_output.h (code page 437 shown as itself,
// UTF-8 when redirected), Ctrl-C and Ctrl-Break through a console
// control handler, GetModuleFileName for the program's path, GetLocalTime
// for the date, and a lock file opened without sharing for the run's locks.
#ifndef TALVERO_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_
#define TALVERO_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_

#include "platform/platform.h"
#include "platform/windows/console_output.h"

namespace talvero {

// The name of the lock file a run keeps open in a directory it locks. It is
// deleted when the run ends, however it ends.
constexpr char kWindowsLockName[] = "TALVERO.LCK";

class WindowsPlatform : public Platform {
 public:
  // Makes the file calls take names in the OEM code page, as DOS does.
  WindowsPlatform();
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;
  // Gives up the directory locks this platform took.
  ~WindowsPlatform() override;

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

  DosError CreateNew(const ShortString& name, FileHandle* out) override;
  DosError Inspect(const ShortString& name, EntryInfo* info) override;
  DosError LinkTarget(const ShortString& name, ShortString* target) override;
  DosError Replace(const ShortString& from, const ShortString& to) override;
  DosError OpenScreen(const ShortString& name, FileHandle* out) override;
  DosError HardLink(FileHandle existing, const ShortString& to) override;
  DosError MarkWritten(FileHandle f) override;
  DosError Flush(const ShortString& name, bool replaces) override;
  [[nodiscard]] LockResult TryLockDirectory(const ShortString& dir) override;
  void UnlockDirectory() override;
  DosError IdentifyDirectory(const ShortString& dir, DirectoryId* id) override;

  void StartConsole() override;
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override;
  void ConsoleColour(uint8_t attr) override;
  [[nodiscard]] bool TakeInterrupt() override;
  void DiscardTypeAhead() override;
  void StandardOutput(const char* bytes, size_t n) override;

  [[nodiscard]] LocalDate Today() override;
  [[nodiscard]] LocalTime Now() override;
  [[nodiscard]] int64_t Milliseconds() override;
  void Sleep(int milliseconds) override;
  [[nodiscard]] size_t ProgramPath(char* buf, size_t cap) override;
  [[noreturn]] void Exit(int code) override;

  [[nodiscard]] size_t FullName(const ShortString& name, char* buf, size_t cap) override;
  DosError CanCreateIn(const ShortString& directory) override;
  [[nodiscard]] int NameOfUtf8(const ShortString& utf8, ShortString* name) override;

  // files.cc
  DosError SizeOfOpen(FileHandle f, int64_t* size) override;
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override;
  DosError StampOfOpen(FileHandle f, FileStamp* stamp) override;
  DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) override;
  // FormatMessage's text of the last failed file call's Windows code.
  [[nodiscard]] ShortString SystemReason(DosError error) override;

 private:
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

#endif  // TALVERO_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_
