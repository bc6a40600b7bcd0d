// The platform the unit tests run on: a wrapper of the real platform whose
// files go through to it (so tests use real temporary directories), while
// console lines, standard output, the clock, the program's path and the exit
// are captured. Any single operation can be made to fail with a chosen error.
#ifndef TALVERO_TESTING_TEST_PLATFORM_H_
#define TALVERO_TESTING_TEST_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "calls/today.h"
#include "platform/native_platform.h"
#include "platform/platform_wrapper.h"
#include "testing/exit_code.h"

namespace talvero {

// Test messages and failed expectations show an error by its number.
inline std::ostream& operator<<(std::ostream& out, DosError error) { return out << error.number(); }

// Thrown by TestPlatform::Exit, so a test sees how the run ended.
struct ExitCalled {
  int Code;
};
// Thrown where the run is killed (TestPlatform::KillAtOperation).
struct KilledAt {
  int Operation;
};

// Runs a part of the program; the exit code when the run ended there, -1
// when it returned.
template <typename Fn>
int ExitCodeOf(Fn fn) {
  return ExitCodeThrownAs<ExitCalled>(fn);
}

// The same for a run that may be killed at an operation: -1 also when it
// was killed.
template <typename Fn>
int ExitCodeOrKilled(Fn fn) {
  try {
    return ExitCodeOf(fn);
  } catch (const KilledAt&) {
    return -1;
  }
}

class TestPlatform : public PlatformWrapper {
 public:
  // Is Sys() while it lives (a ScopedPlatform) and resets the run's
  // process-wide values.
  TestPlatform();
  // Closes files the run left open; the platform that was Sys() before is
  // Sys() again.
  ~TestPlatform() override;

  // Operations are numbered from 1 in the order they are asked for: every
  // file operation and every console line. Operation n then fails with
  // `error`; for a Write, kErrDiskFull stores half of the bytes first.
  void FailOperation(int n, DosError error) {
    fail_at_ = n;
    fail_at_error_ = error;
  }
  // Fails every operation of one kind ("Create", "Write", ...) whose name
  // argument contains `name_part` (empty: any), counting from the first.
  // Several kinds may be failed at once.
  void FailKind(const std::string& kind, const std::string& name_part, DosError error) {
    fail_kinds_.push_back({kind, name_part, error});
  }
  // Before each of the first `times` operations of one kind whose name
  // argument contains `name_part` (empty: any), `action` runs: another
  // program writing a file between two operations of the run.
  void DoBeforeOperation(const std::string& kind, const std::string& name_part, int times,
                         std::function<void()> action) {
    before_.push_back({kind, name_part, times, std::move(action)});
  }
  int operation_count() const { return count_; }
  // One entry per operation: kind and name, as "Create /tmp/x/TODAYS.BAK".
  const std::vector<std::string>& operations() const { return log_; }
  // How many operations of one kind ("Read", "Write", ...) were asked for.
  int OperationsOf(const std::string& kind) const;

  // The console lines as the program wrote them (code page 437 bytes),
  // without the context line of a failure (fatal.h): that one is kept in
  // context_lines(), and writing it is neither counted as an operation nor
  // made to fail, so the designed lines and operations read as they are.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::string>& context_lines() const { return context_lines_; }
  // Colour in force when each line was written.
  const std::vector<uint8_t>& line_colours() const { return colours_; }
  const std::string& standard_output() const { return stdout_; }

  // Today is this day of December 2026. TodayDate follows at once, for the
  // tests that run a phase without StartUp.
  void set_day_of_month(int day) {
    today_.Day = day;
    TodayDate = today_;
  }
  void set_today(const LocalDate& date) {
    today_ = date;
    TodayDate = today_;
  }
  // Entries found by Inspect were last written long ago (1 January 1980),
  // unless this run wrote them or a test gives the date of the entries whose
  // name contains name_part.
  void set_written_on(const std::string& name_part, const LocalDate& date) {
    written_on_.push_back({name_part, date});
  }
  // Files whose name contains name_part are read-only to the run.
  void MakeReadOnly(const std::string& name_part) { read_only_.push_back(name_part); }
  // The names this run created, replaced or marked written, as given.
  const std::vector<std::string>& written() const { return written_; }
  // Every lock on a directory whose name contains dir_part (empty: the
  // current directory) is held by another run until the fake clock reaches
  // until_ms; MakeLocksUnavailable: no lock can be had at all.
  void HoldLockElsewhere(const std::string& dir_part, int64_t until_ms = INT64_MAX) {
    busy_locks_.push_back({dir_part, until_ms});
  }
  void MakeLocksUnavailable() { locks_unavailable_ = true; }
  // A lock on a directory whose name contains dir_part gives `result`.
  void GiveLockResult(const std::string& dir_part, LockResult result) {
    lock_results_.push_back({dir_part, result});
  }
  // The fake clock: Sleep moves it on; an interrupt arrives once it has
  // passed interrupt_at_ms (0: never).
  int64_t milliseconds() const { return clock_ms_; }
  void InterruptAtMilliseconds(int64_t ms) { interrupt_at_ms_ = ms; }
  // Before operation n runs, the run stops dead, as when it is killed:
  // KilledAt is thrown and nothing after it happens.
  void KillAtOperation(int n) { kill_at_ = n; }
  void set_program_path(const std::string& path) { program_path_ = path; }
  // An interrupt arrives while console line n (from 1) is being written.
  void InterruptAtLine(int n) { interrupt_line_ = n; }
  bool type_ahead_discarded() const { return discarded_; }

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
  DosError LinkTarget(const ShortString& name, ShortString* target) override;
  DosError Replace(const ShortString& from, const ShortString& to) override;
  DosError OpenScreen(const ShortString& name, FileHandle* out) override;
  DosError HardLink(FileHandle existing, const ShortString& to) override;
  DosError MarkWritten(FileHandle f) override;
  DosError Flush(const ShortString& name, bool replaces) override;
  LockResult TryLockDirectory(const ShortString& dir) override;
  DosError SizeOfOpen(FileHandle f, int64_t* size) override;
  DosError ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) override;
  DosError StampOfOpen(FileHandle f, FileStamp* stamp) override;
  DosError DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) override;

  void StartConsole() override {}
  DosError ConsoleLine(const uint8_t* bytes, size_t n) override;
  void ConsoleColour(uint8_t attr) override { colour_ = attr; }
  bool TakeInterrupt() override;
  void DiscardTypeAhead() override { discarded_ = true; }
  void StandardOutput(const char* bytes, size_t n) override { stdout_.append(bytes, n); }

  LocalDate Today() override { return today_; }
  // Today at 14:05:09, an hour ahead of UTC, unless a test sets the time.
  LocalTime Now() override {
    LocalTime now = now_;
    now.Date = today_;
    return now;
  }
  void set_time(int hour, int minute, int utc_offset_minutes) {
    now_.Hour = hour;
    now_.Minute = minute;
    now_.UtcOffsetMinutes = utc_offset_minutes;
  }
  int64_t Milliseconds() override { return clock_ms_; }
  void Sleep(int milliseconds) override;
  size_t ProgramPath(char* buf, size_t cap) override;
  [[noreturn]] void Exit(int code) override;

  // The system's words for every failure (SystemReason), as a system
  // that reports its errors in its own words gives them; none unless a
  // test gives them, so that the tests read the same on every system.
  void set_system_reason(const std::string& text) { system_reason_ = text; }
  ShortString SystemReason(DosError) override {
    return ShortString::FromBytes(system_reason_.data(), system_reason_.size());
  }

  // Open modes asked for by OpenExisting, in order.
  const std::vector<uint8_t>& open_modes() const { return modes_; }

 private:
  // Counts the operation and tells whether it is the one to fail.
  bool Injected(const char* kind, const std::string& name);
  std::string HandleName(FileHandle f) const;
  // Keeps a file that was opened (error 0) until it is closed.
  DosError Opened(const ShortString& name, DosError error, FileHandle* out);

  NativePlatform real_;
  int count_ = 0;
  int fail_at_ = 0;
  DosError fail_at_error_;
  DosError fail_error_;  // the error of the operation being failed
  struct KindFailure {
    std::string Kind;
    std::string NamePart;
    DosError Error;
  };
  std::vector<KindFailure> fail_kinds_;
  struct BeforeAction {
    std::string Kind;
    std::string NamePart;
    int Times;
    std::function<void()> Action;
  };
  std::vector<BeforeAction> before_;
  std::vector<std::string> log_;
  std::vector<std::string> lines_;
  std::vector<std::string> context_lines_;
  std::vector<uint8_t> colours_;
  std::vector<uint8_t> modes_;
  std::string stdout_;
  uint8_t colour_ = 7;
  LocalDate today_{2026, 12, 1};
  LocalTime now_{LocalDate{}, 14, 5, 9, 60};
  std::vector<std::pair<std::string, LocalDate>> written_on_;
  std::vector<std::string> written_;
  std::vector<std::string> read_only_;  // names this run created or replaced
  std::vector<std::pair<std::string, int64_t>> busy_locks_;
  bool locks_unavailable_ = false;
  std::vector<std::pair<std::string, LockResult>> lock_results_;
  int64_t clock_ms_ = 0;
  int64_t interrupt_at_ms_ = 0;
  int kill_at_ = 0;
  std::string program_path_;
  std::string system_reason_;
  int interrupt_line_ = 0;
  bool interrupt_pending_ = false;
  bool discarded_ = false;
  std::set<FileHandle> open_;
  std::vector<std::pair<FileHandle, std::string>> names_;
  // Last, so that it is installed once everything else is in place.
  ScopedPlatform scope_{this};
};

}  // namespace talvero

#endif  // TALVERO_TESTING_TEST_PLATFORM_H_
