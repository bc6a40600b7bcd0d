// Whole-program test support: a short temporary program directory under /tmp
// holding a copy of the built talvero binary, files put into it, and runs of
// the binary there with captured standard output, standard error and exit
// code, optionally on a given day of the month (through faketime).
#ifndef TALVERO_TESTS_PROGRAM_RUNNER_H_
#define TALVERO_TESTS_PROGRAM_RUNNER_H_

#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/record_fixtures.h"

namespace talvero {

// The console shows code page 437: the error mark 0xFE is "■" in UTF-8.
inline const std::string kMark = "\xE2\x96\xA0";

class ProgramDir {
 public:
  // A new directory with the binary copied in as "talvero".
  ProgramDir();
  ~ProgramDir();
  ProgramDir(const ProgramDir&) = delete;
  ProgramDir& operator=(const ProgramDir&) = delete;

  // The directory, with a trailing "/".
  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + name; }

  void Put(const std::string& name, const std::string& bytes) const;
  // "<missing>" when the file is not there.
  std::string Get(const std::string& name) const;
  bool Has(const std::string& name) const;
  void MakeDir(const std::string& name) const;
  // Dates the entry's last write long ago (1 January 2000), so that a run
  // takes it for a file of an earlier day.
  void MarkOld(const std::string& name) const;
  // Dates it one second ago: a file of today, older than what a run marks
  // written.
  void MarkSecondAgo(const std::string& name) const;
  // The call files the tests' control files name, lastcall.bbs and
  // history.dat, with these records, and the text directory txt.
  void PutCallFiles(const std::vector<LastCallRecord>& bbs,
                    const std::vector<MailerHistoryRecord>& mailer) const;
  // TALVERO.CTL with these lines, each ended by CR LF.
  void WriteControl(const std::vector<std::string>& lines) const;

  // Runs the program with the directory as the working directory. day 0
  // runs on the real date; 1..31 runs under faketime on that day of
  // December 2026.
  // Standard input is /dev/null; args are passed to the program.
  ProcessResult Run(int day = 0, const std::vector<std::string>& args = {}) const;
  // Starts the program on the real date without waiting for it, its output
  // read by the test.
  RunningProcess Launch() const;
  // Starts the program on the real date without waiting for it, its output
  // thrown away; gives the process id for WaitForExit or a signal.
  int Start() const;

 private:
  std::string dir_;
};

// Runs argv (argv[0] looked up in PATH when it holds no "/") in cwd as the
// program's own runs are run, with the environment's NAME=VALUE settings
// added; standard input is /dev/null.
ProcessResult RunCommand(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env = {});

// Today's day of the month as the program sees it, two digits.
std::string TodayTwoDigits();
// Whether faketime is installed.
bool HaveFaketime();

// What a directory holds, names sorted and separated by spaces; "" when it
// cannot be read. Marked, a directory's name ends in "/" or a symbolic
// link's in "@".
enum class ListingMarks { kNone, kDirectories, kLinks };
std::string Listing(const std::string& dir, ListingMarks marks = ListingMarks::kNone);

}  // namespace talvero

#endif  // TALVERO_TESTS_PROGRAM_RUNNER_H_
