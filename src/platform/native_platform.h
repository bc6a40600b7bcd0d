// The real platform of the system the program is built for. Only one system
// is built into a program, so there is one class: its operations are
// defined by that system's sources, one file for each concern and named
// alike on both sides (platform/linux/ and platform/windows/: files.cc,
// screen_files.cc, lock.cc, console.cc, clock.cc, names.cc), and what they
// keep between calls is the system's SystemState (system_state.h there).
#ifndef TALVERO_PLATFORM_NATIVE_PLATFORM_H_
#define TALVERO_PLATFORM_NATIVE_PLATFORM_H_

#include "platform/platform.h"

#ifdef _WIN32
#include "platform/windows/system_state.h"
#else
#include "platform/linux/system_state.h"
#endif

namespace talvero {

class NativePlatform : public Platform, private SystemState {
 public:
  // On Windows: makes the file calls take names in the OEM code page, as
  // DOS does.
  NativePlatform();
  NativePlatform(const NativePlatform&) = delete;
  NativePlatform& operator=(const NativePlatform&) = delete;
  // Gives up the directory locks this platform took.
  ~NativePlatform() override;

  // files.cc
  DosError OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) override;
  DosError OpenText(const ShortString& name, FileHandle* out) override;
  DosError Create(const ShortString& name, FileHandle* out) override;
  DosError Read(FileHandle f, void* buf, size_t n, size_t* got) override;
  DosError Write(FileHandle f, const void* buf, size_t n, size_t* put) override;
  DosError Close(FileHandle f) override;
  DosError FindEntry(const ShortString& name, int32_t* size) override;
  DosError FindNamesIn(const ShortString& dir, const char* const* names, int count,
                       bool* found) override;
  DosError ClearAttributes(const ShortString& name) override;
  DosError Erase(const ShortString& name) override;
  DosError Rename(const ShortString& from, const ShortString& to) override;
  DosError SizeOfOpen(FileHandle f, int64_t* size) override;
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override;
  DosError StampOfOpen(FileHandle f, FileStamp* stamp) override;
  DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) override;
  // On Windows, FormatMessage's text of the last failed file call's code;
  // on Linux none: the program's own words tell the failure.
  [[nodiscard]] ShortString SystemReason(DosError error) override;

  // screen_files.cc
  DosError CreateNew(const ShortString& name, FileHandle* out) override;
  DosError Inspect(const ShortString& name, EntryInfo* info) override;
  DosError LinkTarget(const ShortString& name, ShortString* target) override;
  DosError Replace(const ShortString& from, const ShortString& to) override;
  DosError OpenScreen(const ShortString& name, FileHandle* out) override;
  DosError HardLink(FileHandle existing, const ShortString& to) override;
  DosError MarkWritten(FileHandle f) override;
  DosError Flush(const ShortString& name, bool replaces) override;

  // lock.cc (on Linux, the lock file where flock is refused: lock_file.cc)
  [[nodiscard]] LockResult TryLockDirectory(const ShortString& dir) override;
  void UnlockDirectory() override;
  DosError IdentifyDirectory(const ShortString& dir, DirectoryId* id) override;

  // console.cc
  void StartConsole() override;
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override;
  void ConsoleColour(uint8_t attr) override;
  [[nodiscard]] bool TakeInterrupt() override;
  void DiscardTypeAhead() override;
  void StandardOutput(const char* bytes, size_t n) override;

  // clock.cc; ProgramPath on Linux: program_path.cc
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
};

}  // namespace talvero

#endif  // TALVERO_PLATFORM_NATIVE_PLATFORM_H_
