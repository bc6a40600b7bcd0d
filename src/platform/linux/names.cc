// NativePlatform::FullName, CanCreateIn and NameOfUtf8: names as the file system sees
// them, for talvero --check.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/dos_error.h"
#include "platform/linux/dos_name.h"
#include "platform/linux/program_path.h"
#include "platform/native_platform.h"

namespace talvero {

namespace {

constexpr size_t kRoom = 4096;

// The Linux path of a name, "." for the empty one.
DosError Resolve(const ShortString& name, LinuxName* out) {
  return ResolveDosName(name.empty() ? ShortString(".") : name, out);
}

}  // namespace

size_t NativePlatform::FullName(const ShortString& name, char* buf, size_t cap) {
  LinuxName n;
  if (Resolve(name, &n) != kNoError) return 0;
  char cwd[kRoom];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 0;
  return AbsolutePath(cwd, n.Path, buf, cap);
}

DosError NativePlatform::CanCreateIn(const ShortString& directory) {
  LinuxName n;
  if (DosError e = Resolve(directory, &n)) return e;
  struct stat st;
  if (stat(n.Path, &st) != 0)
    return n.Lookup == NameLookup::kFound ? DosErrorFromErrno(errno, false) : kErrPathNotFound;
  if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
  // Tried as a run does it, as the user that runs: a file of a name of this
  // process's own, made by an exclusive create that follows no link, and
  // removed by that name.
  // A name met already (another check of a process of the same id left
  // it) is left alone, and the next one tried.
  char probe[kRoom];
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    const int len = std::snprintf(probe, sizeof probe, "%s/.talvero-check-%ld-%d", n.Path,
                                  static_cast<long>(getpid()), attempt);
    if (len <= 0 || static_cast<size_t>(len) >= sizeof probe) return kErrPathNotFound;
    fd = open(probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return DosErrorFromErrno(errno, true);
  }
  if (fd < 0) return kErrAccessDenied;
  close(fd);
  (void)unlink(probe);
  return kNoError;
}

// Linux names are bytes, and the bytes of UTF-8 are the names that Linux
// programs write.
int NativePlatform::NameOfUtf8(const ShortString& utf8, ShortString* name) {
  *name = utf8;
  return 0;
}

}  // namespace talvero
