// Whether a file system writes a file's data before a rename that puts the
// file in the place of another, read from /proc/self/mountinfo. ext4 does
// in its default mode (auto_da_alloc, with data=ordered or data=journal);
// XFS, btrfs and the others are not known to, nor is ext4 mounted with
// noauto_da_alloc or data=writeback.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/internal.h"

namespace talvero::posix {

namespace {

// Whether the comma-separated options hold `option` as one of them.
bool HasOption(const char* options, const char* option) {
  const size_t n = std::strlen(option);
  for (const char* p = options; *p != '\0';) {
    const char* end = std::strchr(p, ',');
    const size_t len = end == nullptr ? std::strlen(p) : static_cast<size_t>(end - p);
    if (len == n && std::strncmp(p, option, n) == 0) return true;
    if (end == nullptr) break;
    p = end + 1;
  }
  return false;
}

}  // namespace

bool MountLineOrdersRenames(const char* line, unsigned major, unsigned minor, bool* is_device) {
  *is_device = false;
  // "id parent major:minor root mount-point options [tags] - type source
  // super-options"
  const char* p = line;
  for (int field = 0; field < 2; ++field) {
    p = std::strchr(p, ' ');
    if (p == nullptr) return false;
    ++p;
  }
  unsigned line_major = 0;
  unsigned line_minor = 0;
  if (std::sscanf(p, "%u:%u", &line_major, &line_minor) != 2) return false;
  if (line_major != major || line_minor != minor) return false;
  *is_device = true;
  const char* dash = std::strstr(p, " - ");
  if (dash == nullptr) return false;
  char type[32];
  char options[512];
  if (std::sscanf(dash + 3, "%31s %*s %511s", type, options) != 2) return false;
  return std::strcmp(type, "ext4") == 0 && !HasOption(options, "noauto_da_alloc") &&
         !HasOption(options, "data=writeback");
}

bool OrdersReplacingRenames(unsigned long long device) {
  const unsigned major_number = major(static_cast<dev_t>(device));
  const unsigned minor_number = minor(static_cast<dev_t>(device));
  int fd;
  do {
    fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  char buf[8192];
  size_t have = 0;
  bool found = false;
  bool orders = false;
  while (!found) {
    const ssize_t n = read(fd, buf + have, sizeof buf - 1 - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    size_t start = 0;
    for (size_t i = 0; i < have && !found; ++i) {
      if (buf[i] != '\n') continue;
      buf[i] = '\0';
      orders = MountLineOrdersRenames(buf + start, major_number, minor_number, &found);
      start = i + 1;
    }
    std::memmove(buf, buf + start, have - start);
    have -= start;
    // A line longer than the buffer is no mount of a disk's file system
    // that could be told apart: it is dropped.
    if (have == sizeof buf - 1) have = 0;
  }
  close(fd);
  return found && orders;
}

}  // namespace talvero::posix
