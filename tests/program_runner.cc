/*
 * Gives each test a private installation: a fresh temporary directory with its own copy of the
 * program, removed with the object. Tests first lay control files, call files and screens there,
 * then start the program and read back what it left. Run waits for the end and goes through
 * RunCommand, while Launch and Start hand back a run still under way. File names are simply
 * appended to the directory's path, which therefore has to end in a slash.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talvero {

namespace fs = std::filesystem;

namespace {

// A sanitized binary under faketime's preloaded library must not insist on
// being first in the link order; the runs' leaks are not the tests' concern.
const char kAsanOptions[] = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";
// A run that writes nothing for this long (it should never) is taken for
// hanging and killed, so that the test fails instead of waiting for ever.
constexpr int kIdleLimitMs = 30000;

}  // namespace

ProgramDir::ProgramDir() {
  char templ[] = "/tmp/tvpXXXXXX";
  // mkdtemp fills in the X's in place, so templ must be a writable array and holds the real path
  // only afterwards.
  if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = std::string(templ) + "/";
  fs::copy_file(TALVERO_BINARY, dir_ + "talvero");
  // Only the owner may run the copy; a test that runs it as another user must widen this first.
  fs::permissions(dir_ + "talvero", fs::perms::owner_all);
}

ProgramDir::~ProgramDir() {
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(dir_, ec)) {
    // A test may have taken rights away. They are restored before the walk enters a directory, as
    // otherwise its contents could not be listed or removed.
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir_, ec);
}

// Overwrites in place, so a reader at the same moment may see part of a file. Tests with such a
// reader write another name and rename it.
void ProgramDir::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void ProgramDir::PutCallFiles(const std::vector<LastCallRecord>& bbs,
                              const std::vector<MailerHistoryRecord>& mailer) const {
  Put("lastcall.bbs", RecordFile(bbs));
  Put("history.dat", RecordFile(mailer));
  MakeDir("txt");
}

std::string ProgramDir::Get(const std::string& name) const {
  std::ifstream in(dir_ + name, std::ios::binary);
  // A file that cannot be opened gives this text instead of an exception, so comparisons fail
  // readably.
  if (!in) return "<missing>";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ProgramDir::Has(const std::string& name) const {
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts as present.
  return lstat((dir_ + name).c_str(), &st) == 0;
}

void ProgramDir::MakeDir(const std::string& name) const { fs::create_directories(dir_ + name); }

void ProgramDir::MarkOld(const std::string& name) const {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 946728000;  // 2000-01-01 12:00 UTC
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // Dates a link itself, not the file it leads to.
  if (utimensat(AT_FDCWD, (dir_ + name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("cannot date " + name);
  }
}

void ProgramDir::MarkSecondAgo(const std::string& name) const {
  struct timespec times[2];
  // In the first second after midnight this falls on the day before.
  times[0].tv_sec = times[1].tv_sec = time(nullptr) - 1;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, (dir_ + name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("cannot date " + name);
  }
}

void ProgramDir::WriteControl(const std::vector<std::string>& lines) const {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  Put("TALVERO.CTL", text);
}

// Day 0 keeps the real clock; day 5 runs under faketime at "2026-12-05 12:00:00".
ProcessResult ProgramDir::Run(int day, const std::vector<std::string>& args) const {
  std::string binary = dir_ + "talvero";
  std::vector<std::string> argv;
  if (day != 0) {
    char when[32];
    std::snprintf(when, sizeof when, "2026-12-%02d 12:00:00", day);
    argv = {"faketime", when, binary};
  } else {
    argv = {binary};
  }
  for (const auto& a : args) argv.push_back(a);
  return RunCommand(argv, dir_);
}

ProcessResult RunCommand(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env) {
  std::vector<std::string> all = {kAsanOptions};
  all.insert(all.end(), env.begin(), env.end());
  return RunProcess(argv, cwd, all, kIdleLimitMs);
}

RunningProcess ProgramDir::Launch() const {
  return RunningProcess({dir_ + "talvero"}, dir_, {kAsanOptions}, kIdleLimitMs);
}

// Unlike Launch, this passes no idle limit. The caller hands the pid to WaitForExit.
int ProgramDir::Start() const { return StartDetached({dir_ + "talvero"}, dir_, {kAsanOptions}); }

// The local day of the month, as "05" on the fifth.
std::string TodayTwoDigits() {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", tm.tm_mday);
  return buf;
}

bool HaveFaketime() { return std::system("command -v faketime >/dev/null 2>&1") == 0; }

// Sorted names joined by spaces: a file a and a directory txt give "a txt/" with kDirectories. A
// directory that cannot be opened gives an empty string, just as an empty one does.
std::string Listing(const std::string& dir, ListingMarks marks) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const char* mark = "";
    if (marks == ListingMarks::kDirectories && e.is_directory()) mark = "/";
    if (marks == ListingMarks::kLinks && e.is_symlink()) mark = "@";
    names.push_back(e.path().filename().string() + mark);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

}  // namespace talvero
