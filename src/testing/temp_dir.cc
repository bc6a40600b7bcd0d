/*
 * Makes a directory with an unused name, removes it again, and gives the tests whole-file access
 * and simple questions about files. Failing to make the directory or write a file throws, while
 * GetFile and ModeOf turn a failure into a value that a test can compare.
 */
#include "testing/temp_dir.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace talvero {

TempDir::TempDir() {
#ifdef _WIN32
  // Beside the system's temporary directory's, kept short: names hold 79
  // bytes at most.
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec) base = ".";
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  std::random_device random;
  // create_directory gives false for a name already in use, so each attempt draws another number.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = base + "\\tv" + std::to_string(random() % 1000000000u);
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
#else
  // mkdtemp writes the chosen name over the six X's, so this must be a writable array.
  char templ[] = "/tmp/tvXXXXXX";
  if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back write permission that a test may have taken away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // Entries of a directory can be removed only with write permission on it. The iterator enters a
  // subdirectory after the loop body has run for it, so the rights are back before it is read.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers both steps: a write to a stream that did not open fails too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool PathExists(const std::string& path) {
#ifdef _WIN32
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
#else
  // lstat looks at the entry itself, so a symbolic link counts as present even when its target is
  // gone.
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
#endif
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 gives 0644.
  return static_cast<unsigned>(st.st_mode) & 07777u;
}

std::string ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(path, ec)) {
#ifdef _WIN32
    // The run's lock file, there while the platform holds the lock.
    if (e.path().filename().string() == "TALVERO.LCK") continue;
#endif
    names.push_back(e.path().filename().string());
  }
  // Directory order is unspecified; sorted, the names "b" and "a" give "a b" on each run.
  std::sort(names.begin(), names.end());
  std::string out;
  for (auto& n : names) {
    if (!out.empty()) out += " ";
    out += n;
  }
  return out;
}

}  // namespace talvero
