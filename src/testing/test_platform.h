// The platform the unit tests run on: files go to the real Linux layer (so
// tests use real temporary directories), while console lines, standard
// output, the clock, the program's path and the exit are captured. Any single
// operation can be made to fail with a chosen error.
#ifndef TALVERO_TESTING_TEST_PLATFORM_H_
#define TALVERO_TESTING_TEST_PLATFORM_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/linux_platform.h"
#include "platform/platform_wrapper.h"

namespace talvero {

// Thrown by TestPlatform::Exit, so a test sees how the run ended.
struct ExitCalled {
  int code;
};

class TestPlatform : public PlatformWrapper {
 public:
  // Installs itself as Sys() and resets the run's process-wide values.
  TestPlatform();
  // Closes files the run left open and puts the real platform back.
  ~TestPlatform() override;

  // Operations are numbered from 1 in the order they are asked for: every
  // file operation and every console line. Operation n then fails with
  // `error`; for a Write, kErrDiskFull stores half of the bytes first.
  void FailOperation(int n, int error) {
    fail_at_ = n;
    fail_error_ = error;
  }
  // Fails every operation of one kind ("Create", "Write", ...) whose name
  // argument contains `name_part` (empty: any), counting from the first.
  void FailKind(const std::string& kind, const std::string& name_part, int error) {
    fail_kind_ = kind;
    fail_name_ = name_part;
    fail_error_ = error;
  }
  int operation_count() const { return count_; }
  // One entry per operation: kind and name, as "Create /tmp/x/TODAYS.BAK".
  const std::vector<std::string>& operations() const { return log_; }

  // The console lines as the program wrote them (code page 437 bytes),
  // without the context line of a failure (fatal.h): that one is kept in
  // context_lines(), and writing it is neither counted as an operation nor
  // made to fail, so the designed lines and operations read as they are.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::string>& context_lines() const { return context_lines_; }
  // Colour in force when each line was written.
  const std::vector<uint8_t>& line_colours() const { return colours_; }
  const std::string& standard_output() const { return stdout_; }

  void set_day_of_month(int day) { day_ = day; }
  void set_program_path(const std::string& path) { program_path_ = path; }
  // An interrupt arrives while console line n (from 1) is being written.
  void InterruptAtLine(int n) { interrupt_line_ = n; }
  bool type_ahead_discarded() const { return discarded_; }

  int OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) override;
  int OpenText(const ShortString& name, FileHandle* out) override;
  int Create(const ShortString& name, FileHandle* out) override;
  int Read(FileHandle f, void* buf, size_t n, size_t* got) override;
  int Write(FileHandle f, const void* buf, size_t n, size_t* put) override;
  int Close(FileHandle f) override;
  int FindEntry(const ShortString& name, int32_t* size) override;
  int ClearAttributes(const ShortString& name) override;
  int Erase(const ShortString& name) override;
  int Rename(const ShortString& from, const ShortString& to) override;

  void StartConsole() override {}
  int ConsoleLine(const uint8_t* bytes, size_t n) override;
  void ConsoleColor(uint8_t attr) override { colour_ = attr; }
  bool TakeInterrupt() override;
  void DiscardTypeAhead() override { discarded_ = true; }
  void StandardOutput(const char* bytes, size_t n) override { stdout_.append(bytes, n); }

  int DayOfMonth() override { return day_; }
  size_t ProgramPath(char* buf, size_t cap) override;
  [[noreturn]] void Exit(int code) override;

  // Open modes asked for by OpenExisting, in order.
  const std::vector<uint8_t>& open_modes() const { return modes_; }

 private:
  // Counts the operation and tells whether it is the one to fail.
  bool Injected(const char* kind, const std::string& name);
  std::string HandleName(FileHandle f) const;

  LinuxPlatform real_;
  int count_ = 0;
  int fail_at_ = 0;
  int fail_error_ = 0;
  std::string fail_kind_;
  std::string fail_name_;
  std::vector<std::string> log_;
  std::vector<std::string> lines_;
  std::vector<std::string> context_lines_;
  std::vector<uint8_t> colours_;
  std::vector<uint8_t> modes_;
  std::string stdout_;
  uint8_t colour_ = 7;
  int day_ = 1;
  std::string program_path_;
  int interrupt_line_ = 0;
  bool interrupt_pending_ = false;
  bool discarded_ = false;
  std::set<FileHandle> open_;
  std::vector<std::pair<FileHandle, std::string>> names_;
};

}  // namespace talvero

#endif  // TALVERO_TESTING_TEST_PLATFORM_H_
