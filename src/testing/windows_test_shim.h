// Included first in every unit test built for Windows: the few POSIX calls
// the tests use to set up their directories, in Windows' terms. Windows has
// no symbolic links for an ordinary user, so symlink fails; the tests that
// need one are not run there (see tests/windows/unit_filter).
#ifndef TALVERO_TESTING_WINDOWS_TEST_SHIM_H_
#define TALVERO_TESTING_WINDOWS_TEST_SHIM_H_

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }
inline int lstat(const char* path, struct stat* st) { return stat(path, st); }
inline int symlink(const char* /*target*/, const char* /*link*/) {
  errno = ENOSYS;
  return -1;
}
#endif

#endif  // TALVERO_TESTING_WINDOWS_TEST_SHIM_H_
