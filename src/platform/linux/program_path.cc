/*
 * Works out the path the running program was started by, and joins and cleans paths as text.
 * ProgramPath asks FindProgramPath once and keeps the answer. That search reads the first
 * argument, has StartedPath make it absolute, directly or through the search path, and accepts it
 * only when it is the same file as /proc/self/exe; otherwise it takes what that link reads as.
 * Paths are handed back as a length without a NUL, and 0 means there is none.
 */
#include "platform/linux/program_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/native_platform.h"

namespace talvero {

namespace {

constexpr size_t kRoom = 4096;

// Appends a step to the absolute path out[0..*len), taking "." and ".."
// by name. False when the result does not fit.
bool AddStep(const char* step, size_t n, char* out, size_t* len, size_t cap) {
  if (n == 0 || (n == 1 && step[0] == '.')) return true;
  // From "/opt/bbs/node2" (length 14) the loop stops at 9, just after a slash, and the next line
  // leaves 8, "/opt/bbs". At the root the length is 1 and nothing is taken, so the leading slash
  // stays.
  if (n == 2 && step[0] == '.' && step[1] == '.') {
    while (*len > 1 && out[*len - 1] != '/') --*len;
    if (*len > 1) --*len;  // the "/" before the step taken back
    return true;
  }
  // Only the root ends in a slash; a longer path needs one before the next step.
  if (*len > 1) {
    if (*len + 1 > cap) return false;
    out[(*len)++] = '/';
  }
  if (*len + n > cap) return false;
  std::memcpy(out + *len, step, n);
  *len += n;
  return true;
}

bool AddSteps(const char* path, char* out, size_t* len, size_t cap) {
  const char* p = path;
  while (*p != '\0') {
    const char* end = std::strchr(p, '/');
    size_t n = end == nullptr ? std::strlen(p) : static_cast<size_t>(end - p);
    if (!AddStep(p, n, out, len, cap)) return false;
    p += n;
    if (*p == '/') ++p;
  }
  return true;
}

// A directory can pass the X_OK test too, so the regular-file test is what keeps one out.
bool IsExecutableFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// Compares device and inode after following links, so a link to the program counts as the program.
bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// argv[0] of this process, from /proc/self/cmdline, NUL-terminated.
bool FirstArgument(char* out, size_t cap) {
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < cap - 1) {
    ssize_t r = read(fd, out + got, cap - 1 - got);
    if (r < 0) {
      close(fd);
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
    if (std::memchr(out, '\0', got) != nullptr) break;
  }
  close(fd);
  out[got] = '\0';
  // The NUL must be among the bytes read: an argument cut off by the buffer is refused, not used
  // shortened.
  return got > 0 && out[0] != '\0' && std::memchr(out, '\0', got) != nullptr;
}

}  // namespace

size_t AbsolutePath(const char* cwd, const char* path, char* out, size_t cap) {
  if (path[0] == '\0' || cap == 0) return 0;
  size_t len = 0;
  out[len++] = '/';
  if (path[0] != '/' && !AddSteps(cwd, out, &len, cap)) return 0;
  if (!AddSteps(path, out, &len, cap)) return 0;
  return len;
}

size_t StartedPath(const char* argv0, const char* cwd, const char* search_path, char* out,
                   size_t cap) {
  if (argv0[0] == '\0') return 0;
  if (std::strchr(argv0, '/') != nullptr) return AbsolutePath(cwd, argv0, out, cap);
  // As execvp: without PATH, the system's default directories.
  const char* p = search_path != nullptr ? search_path : "/bin:/usr/bin";
  size_t name_len = std::strlen(argv0);
  while (true) {
    const char* end = std::strchr(p, ':');
    size_t n = end == nullptr ? std::strlen(p) : static_cast<size_t>(end - p);
    char candidate[kRoom];
    if (n + 1 + name_len < sizeof candidate) {
      size_t len = 0;
      if (n == 0) {
        candidate[len++] = '.';
      } else {
        std::memcpy(candidate, p, n);
        len = n;
      }
      candidate[len++] = '/';
      std::memcpy(candidate + len, argv0, name_len + 1);
      if (IsExecutableFile(candidate)) return AbsolutePath(cwd, candidate, out, cap);
    }
    if (end == nullptr) return 0;
    // Two colons in a row, or one at the end, give n == 0 on the next turn.
    p = end + 1;
  }
}

size_t NativePlatform::ProgramPath(char* buf, size_t cap) {
  // A failed search is kept too, as length 0. A relative first argument is joined to the current
  // directory of the first call, so changing directory before it can lose the started path.
  if (!program_path_known_) {
    program_path_length_ = FindProgramPath(program_path_, sizeof program_path_);
    program_path_known_ = true;
  }
  const size_t n = program_path_length_ < cap ? program_path_length_ : cap;
  if (n > 0) std::memcpy(buf, program_path_, n);
  return n;
}

size_t SystemState::FindProgramPath(char* buf, size_t cap) {
  if (cap == 0) return 0;
  // The path as started, when it leads to this very program; a first
  // argument that names another file (a caller may set it to anything)
  // cannot tell the program's directory.
  char argv0[kRoom];
  char cwd[kRoom];
  char started[kRoom];
  if (FirstArgument(argv0, sizeof argv0) && getcwd(cwd, sizeof cwd) != nullptr) {
    // One byte is held back for the NUL that SameFile needs.
    size_t n = StartedPath(argv0, cwd, std::getenv("PATH"), started, sizeof started - 1);
    if (n > 0) {
      started[n] = '\0';
      if (SameFile(started, "/proc/self/exe")) {
        if (n > cap) n = cap;
        std::memcpy(buf, started, n);
        return n;
      }
    }
  }
  ssize_t n = readlink("/proc/self/exe", buf, cap);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

}  // namespace talvero
