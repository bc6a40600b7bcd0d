// A fresh directory under /tmp for one test, removed with everything in it
// when the test ends; and small helpers to put and get whole files.
#ifndef TALVERO_TESTING_TEMP_DIR_H_
#define TALVERO_TESTING_TEMP_DIR_H_

#include <string>

namespace talvero {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + name ("\\" on Windows).
  std::string Join(const std::string& name) const {
#ifdef _WIN32
    return path_ + "\\" + name;
#else
    return path_ + "/" + name;
#endif
  }

 private:
  std::string path_;
};

void PutFile(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string GetFile(const std::string& path);
bool PathExists(const std::string& path);
// The permission bits of a file (as 0644), 0 when it cannot be looked at.
unsigned ModeOf(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::string ListDir(const std::string& path);

}  // namespace talvero

#endif  // TALVERO_TESTING_TEMP_DIR_H_
