// The platform the fuzz targets run on: files live in memory under exact
// names, console lines and standard output are captured, and the exit is an
// exception, so one process runs millions of inputs without touching the
// disk. Every console line is checked to hold at most 255 bytes.
#ifndef TALVERO_FUZZ_FUZZ_PLATFORM_H_
#define TALVERO_FUZZ_FUZZ_PLATFORM_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/platform.h"
#include "testing/exit_code.h"
#include "text/short_string.h"

namespace talvero {

// Thrown by FuzzPlatform::Exit.
struct FuzzExit {
  int Code;
};

// Runs a part of the program; the exit code when the run ended there, -1
// when it returned.
template <typename Fn>
int FuzzExitCodeOf(Fn fn) {
  return ExitCodeThrownAs<FuzzExit>(fn);
}

// Reports a broken property with the input's context and aborts, so that
// libFuzzer keeps the input as a crash.
[[noreturn]] inline void PropertyFailed(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "property broken: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail:");
    for (unsigned char c : detail) {
      if (c >= 0x20 && c < 0x7F) {
        std::fputc(c, stderr);
      } else {
        std::fprintf(stderr, "\\x%02X", c);
      }
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

#define FUZZ_CHECK(cond, detail)                             \
  do {                                                       \
    if (!(cond)) ::talvero::PropertyFailed(#cond, (detail)); \
  } while (0)

inline std::string Str(const ShortString& s) { return std::string(s.view()); }

class FuzzPlatform : public Platform {
 public:
  // Is Sys() while it lives and clears the run's process-wide values.
  FuzzPlatform();
  ~FuzzPlatform() override;
  FuzzPlatform(const FuzzPlatform&) = delete;
  FuzzPlatform& operator=(const FuzzPlatform&) = delete;

  void PutFile(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
  // The file's bytes; nullptr when there is none.
  const std::string* GetFile(const std::string& name) const;
  // When false, every OpenExisting fails with 2 (no record file exists).
  void set_records_openable(bool yes) { records_openable_ = yes; }
  void set_day(int day) { day_ = day; }

  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& standard_output() const { return out_; }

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
  DosError CreateNew(const ShortString& name, FileHandle* out) override;
  DosError Inspect(const ShortString& name, EntryInfo* info) override;
  DosError LinkTarget(const ShortString&, ShortString*) override { return kLinkUnsupported; }
  DosError Replace(const ShortString& from, const ShortString& to) override;
  DosError OpenScreen(const ShortString& name, FileHandle* out) override {
    return OpenFile(Str(name), false, out);
  }
  DosError HardLink(FileHandle, const ShortString&) override { return kLinkUnsupported; }
  DosError MarkWritten(FileHandle f) override;
  DosError Flush(const ShortString& name, bool) override {
    return files_.count(Str(name)) != 0 ? kNoError : kErrFileNotFound;
  }
  LockResult TryLockDirectory(const ShortString&) override { return LockResult::kTaken; }
  void UnlockDirectory() override {}
  DosError IdentifyDirectory(const ShortString&, DirectoryId* id) override {
    *id = DirectoryId{};
    return kNoError;
  }

  void StartConsole() override {}
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override;
  void ConsoleColour(uint8_t) override {}
  bool TakeInterrupt() override { return false; }
  void DiscardTypeAhead() override {}
  void StandardOutput(const char* bytes, size_t n) override { out_.append(bytes, n); }

  LocalDate Today() override { return LocalDate{2026, 12, day_}; }
  LocalTime Now() override {
    LocalTime now;
    now.Date = Today();
    now.Hour = 14;
    now.Minute = 5;
    return now;
  }
  int64_t Milliseconds() override { return 0; }
  void Sleep(int) override {}
  size_t ProgramPath(char* buf, size_t cap) override;
  [[noreturn]] void Exit(int code) override;
  // The check of the control file is not fuzzed: nothing is told.
  size_t FullName(const ShortString&, char*, size_t) override { return 0; }
  DosError CanCreateIn(const ShortString&) override { return kErrPathNotFound; }
  int NameOfUtf8(const ShortString& utf8, ShortString* name) override {
    *name = utf8;
    return 0;
  }
  DosError SizeOfOpen(FileHandle f, int64_t* size) override;
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override;
  DosError StampOfOpen(FileHandle f, FileStamp* stamp) override;
  // The files live in memory, without holes.
  DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) override;
  // The failures are made up: the program's own words tell them.
  ShortString SystemReason(DosError) override { return ShortString(); }

 private:
  struct Open {
    std::string Name;
    size_t Pos = 0;
    bool Writing = false;
  };
  DosError OpenFile(const std::string& name, bool writing, FileHandle* out);
  // The in-memory files have no links: access denied, as on a file system
  // without them.
  static constexpr DosError kLinkUnsupported = kErrAccessDenied;

  std::map<std::string, std::string> files_;
  std::map<FileHandle, Open> open_;
  FileHandle next_ = 3;
  bool records_openable_ = true;
  int day_ = 1;
  std::vector<std::string> lines_;
  std::string out_;
  // Last, so that it is installed once everything else is in place.
  ScopedPlatform scope_{this};
};

// The program's directory as FuzzPlatform tells it.
constexpr char kFuzzDir[] = "/fuzz/";

// How a call-source reader ends, whichever file it read: a partial last
// record with error 100 from the sources unit; otherwise a return, and the
// table-full line when calls were left out. The console shows nothing else
// but the "Reading" line and, for a partial record, the line that names the
// file before the failure line.
inline void CheckEndOfReading(const FuzzPlatform& sys, const std::string& path, int code,
                              bool partial, long left_out) {
  std::vector<std::string> expected = {"Reading " + path};
  if (partial) {
    FUZZ_CHECK(code == 100, "exit " + std::to_string(code));
    const std::string& out = sys.standard_output();
    FUZZ_CHECK(out.size() == 25 && out.compare(0, 15, "Error 100 at 05") == 0, out);
    // The failure names its file before the failure line.
    expected.push_back("\xFE ERROR reading " + path + ": file ends inside a record");
  } else {
    FUZZ_CHECK(code == -1, "exit " + std::to_string(code) + " " + sys.standard_output());
    if (left_out != 0) {
      expected.push_back("\xFE ERROR call table full, " + std::to_string(left_out) +
                         " calls skipped in " + path);
    }
  }
  FUZZ_CHECK(sys.lines() == expected, sys.lines().empty() ? "" : sys.lines().back());
}

}  // namespace talvero

#endif  // TALVERO_FUZZ_FUZZ_PLATFORM_H_
