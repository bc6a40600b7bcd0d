// The run's directory locks on Linux: flock on the directory, or the lock
// file of lock_file.cc where flock is refused.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/dos_error.h"
#include "platform/linux/dos_name.h"
#include "platform/native_platform.h"

namespace talvero {

// The lock is flock on the directory itself: nothing is left in it, and the
// kernel drops the lock when the process ends, however it ends. Where flock
// is refused (a directory the user may search and write but not read, a
// network file system without locks), a lock file made by an exclusive
// create stands for it (see TakeLockFile).
LockResult NativePlatform::TryLockDirectory(const ShortString& dir) {
  const char* path = ".";
  LinuxName n;
  if (!dir.empty()) {
    if (DosError e = ResolveExisting(dir, &n)) {
      return e == kErrFileNotFound || e == kErrPathNotFound ? LockResult::kNoDirectory
                                                            : LockResult::kUnavailable;
    }
    path = n.Path;
  }
  struct stat st;
  if (stat(path, &st) != 0)
    return errno == ENOENT ? LockResult::kNoDirectory : LockResult::kUnavailable;
  if (!S_ISDIR(st.st_mode)) return LockResult::kUnavailable;
  for (int i = 0; i < lock_count_; ++i) {
    if (locks_[i].Device == st.st_dev && locks_[i].Inode == st.st_ino) return LockResult::kHeld;
  }
  if (lock_count_ == kMaxLocks) return LockResult::kUnavailable;
  HeldLock held{-1,
                static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino),
                {},
                0};
  int fd;
  do {
    fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    int r;
    do {
      r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
      held.Fd = fd;
      locks_[lock_count_++] = held;
      return LockResult::kTaken;
    }
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return LockResult::kBusy;
  }
  const LockResult result = TakeLockFile(path, &held);
  if (result == LockResult::kTaken) locks_[lock_count_++] = held;
  return result;
}

DosError NativePlatform::IdentifyDirectory(const ShortString& dir, DirectoryId* id) {
  *id = DirectoryId{};
  const char* path = ".";
  LinuxName n;
  if (!dir.empty()) {
    if (DosError e = ResolveExisting(dir, &n)) return e;
    path = n.Path;
  }
  struct stat st;
  if (stat(path, &st) != 0) return DosErrorFromErrno(errno, true);
  if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
  id->Volume = static_cast<uint64_t>(st.st_dev);
  id->Index = static_cast<uint64_t>(st.st_ino);
  return kNoError;
}

}  // namespace talvero
