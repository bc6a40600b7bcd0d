// The operations that put screen files in place whole, on Linux. Names are
// DOS-style, as everywhere.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/linux/dos_error.h"
#include "platform/linux/dos_name.h"
#include "platform/linux/internal.h"
#include "platform/native_platform.h"

namespace talvero {

namespace {

// A path the DOS-style name layer gives back unchanged, so that it can be
// handed to the other operations: no "\" and no component ending in a
// space, within the length of a name.
bool IsPlainName(const char* path, size_t n) {
  if (n == 0 || n > kDosNameMax) return false;
  for (size_t i = 0; i < n; ++i) {
    if (path[i] == '\\' || path[i] == '\0') return false;
    if (path[i] == ' ' && (i + 1 == n || path[i + 1] == '/')) return false;
  }
  return true;
}

// Opens a file for reading without following a final link, and without
// waiting on a FIFO.
int OpenNoFollow(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A link where a file was to be opened is refused, not followed.
DosError NoFollowError(int err, const LinuxName& name) {
  return err == ELOOP ? kErrAccessDenied : NameError(err, name);
}

bool SameEntry(const struct stat& file, const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

int Renameat2(const char* from, const char* to, unsigned flags) {
#ifdef SYS_renameat2
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
#else
  (void)from;
  (void)to;
  (void)flags;
  errno = ENOSYS;
  return -1;
#endif
}

// Moves the open file `file`, named `from`, onto `to`; `replaced` is the
// entry of `to` found before (nullptr when there was none). 0, -1 when
// another entry than the file was under `from` or came under `to` (another
// user swapped a name), or errno. With `exchange`, where the file system
// can swap two names in one step, the file and the old entry swap and the
// old entry then goes, so that a move found wrong is undone by swapping
// them back; otherwise a wrong move is only found after it, and the entry
// another user put there stays, as they could have put it there by hand.
int MoveOpenFile(const struct stat& file, const struct stat* replaced, const char* from,
                 const char* to, bool exchange) {
  if (!SameEntry(file, from)) return -1;
  constexpr unsigned kExchange = 2;  // RENAME_EXCHANGE
  if (replaced != nullptr && exchange) {
    if (Renameat2(from, to, kExchange) == 0) {
      if (!SameEntry(file, to)) {
        (void)Renameat2(from, to, kExchange);
        return -1;
      }
      // The old entry, under the temporary name now, goes; whatever else
      // took that name meanwhile stays.
      if (SameEntry(*replaced, from)) (void)unlink(from);
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
  }
  if (rename(from, to) != 0) return errno;
  return SameEntry(file, to) ? 0 : -1;
}

}  // namespace

NativePlatform::NativePlatform() = default;

NativePlatform::~NativePlatform() { ReleaseLocks(); }

bool SystemState::OrdersRenames(unsigned long long device) {
  if (!order_known_ || order_device_ != device) {
    order_device_ = device;
    orders_ = posix::OrdersReplacingRenames(device);
    order_known_ = true;
  }
  return orders_;
}

DosError NativePlatform::CreateNew(const ShortString& name, FileHandle* out) {
  *out = kNoFile;
  LinuxName n;
  if (DosError e = ResolveNewName(name, &n)) return e;
  int fd;
  do {
    fd = open(n.Path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return NameError(errno, n);
  *out = fd;
  return kNoError;
}

DosError NativePlatform::Inspect(const ShortString& name, EntryInfo* info) {
  *info = EntryInfo();
  LinuxName n;
  if (DosError e = ResolveExisting(name, &n)) return e;
  struct stat st;
  if (LstatOf(n, &st) != 0) return NameError(errno, n);
  if (S_ISLNK(st.st_mode)) {
    info->IsLink = true;
    // Root's links are the system's own, like the running user's.
    info->ForeignLink = st.st_uid != geteuid() && st.st_uid != 0;
    struct stat target;
    if (stat(n.Path, &target) != 0) {
      info->Dangling = true;
      info->Modified = posix::LocalDateOf(st.st_mtime);
      return kNoError;
    }
    st = target;
  }
  info->Permissions =
      (static_cast<uint64_t>(st.st_gid) << 12) | static_cast<uint64_t>(st.st_mode & 07777);
  if (S_ISREG(st.st_mode)) {
    info->Kind = EntryKind::kFile;
    info->Writable = faccessat(AT_FDCWD, n.Path, W_OK, AT_EACCESS) == 0;
    constexpr off_t kLargest = 2147483647;
    info->Size = static_cast<int32_t>(st.st_size > kLargest ? kLargest : st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    info->Kind = EntryKind::kDirectory;
    info->OpenToAll = (st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0;
  }
  info->Modified = posix::LocalDateOf(st.st_mtime);
  return kNoError;
}

DosError NativePlatform::LinkTarget(const ShortString& name, ShortString* target) {
  LinuxName n;
  if (DosError e = ResolveExisting(name, &n)) return e;
  // Follows the chain of links to its last one, so that a dangling chain
  // ends at the name that would be created.
  char path[PATH_MAX];
  std::strncpy(path, n.Path, sizeof path);
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == 40) return kErrPathNotFound;  // a loop
    char to[PATH_MAX];
    ssize_t len = readlink(path, to, sizeof to - 1);
    if (len < 0) return DosErrorFromErrno(errno, true);
    to[len] = '\0';
    if (to[0] == '/') {
      std::memcpy(path, to, static_cast<size_t>(len) + 1);
    } else {
      // Relative to the directory that holds the link.
      char* slash = std::strrchr(path, '/');
      size_t keep = slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
      if (keep + static_cast<size_t>(len) + 1 > sizeof path) return kErrPathNotFound;
      std::memcpy(path + keep, to, static_cast<size_t>(len) + 1);
    }
  }
  // The directory part in its real form, then the last component.
  char* slash = std::strrchr(path, '/');
  const char* last = slash == nullptr ? path : slash + 1;
  char dir[PATH_MAX];
  if (slash == nullptr) {
    std::memcpy(dir, ".", 2);
  } else if (slash == path) {
    std::memcpy(dir, "/", 2);
  } else {
    size_t dn = static_cast<size_t>(slash - path);
    std::memcpy(dir, path, dn);
    dir[dn] = '\0';
  }
  char real[PATH_MAX];
  if (realpath(dir, real) == nullptr) return DosErrorFromErrno(errno, false);
  size_t rn = std::strlen(real);
  size_t ln = std::strlen(last);
  if (ln == 0 || rn + 1 + ln >= sizeof real) return kErrPathNotFound;
  if (real[rn - 1] != '/') real[rn++] = '/';
  std::memcpy(real + rn, last, ln + 1);
  rn += ln;
  if (!IsPlainName(real, rn)) return kErrPathNotFound;
  *target = ShortString::FromBytes(real, rn);
  return kNoError;
}

DosError NativePlatform::Replace(const ShortString& from, const ShortString& to) {
  LinuxName source;
  if (DosError e = ResolveExisting(from, &source)) return e;
  LinuxName target;
  if (DosError e = ResolveTarget(to, &target)) return e;
  // The file to be moved, opened without following a link: what is
  // changed below is this file, whatever its name holds by then.
  int fd = OpenNoFollow(source.Path);
  if (fd < 0) return NoFollowError(errno, source);
  struct stat from_st;
  if (fstat(fd, &from_st) != 0 || !S_ISREG(from_st.st_mode)) {
    close(fd);
    return kErrAccessDenied;
  }
  if (target.Lookup == NameLookup::kFound) {
    struct stat st;
    if (LstatOf(target, &st) != 0) {
      int err = errno;
      close(fd);
      return NameError(err, target);
    }
    if (S_ISDIR(st.st_mode)) {
      close(fd);
      return kErrAccessDenied;
    }
    // A file with other names (the second name of yesterday's screen)
    // keeps the permissions those names share.
    if (S_ISREG(st.st_mode) && from_st.st_nlink == 1) {
      // The new file takes the old one's place with its permissions; the
      // group only where the owner may give it. What is already so is left.
      if (from_st.st_gid != st.st_gid && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Another group is not ours to give: the file keeps its own.
      }
      if ((from_st.st_mode & 07777) != (st.st_mode & 07777) &&
          fchmod(fd, st.st_mode & 07777) != 0) {
        int err = errno;
        close(fd);
        return NameError(err, source);
      }
    }
  }
  struct stat replaced;
  const bool replacing = target.Lookup == NameLookup::kFound && LstatOf(target, &replaced) == 0;
  // ext4 writes a file's data before a plain rename onto another file, not
  // before a swap of the two: there, the swap would lose what Flush left to
  // that order.
  const bool exchange = !(replacing && OrdersRenames(from_st.st_dev));
  const int moved =
      MoveOpenFile(from_st, replacing ? &replaced : nullptr, source.Path, target.Path, exchange);
  close(fd);
  if (moved == -1) return kErrAccessDenied;
  return moved == 0 ? kNoError : NameError(moved, target);
}

DosError NativePlatform::OpenScreen(const ShortString& name, FileHandle* out) {
  *out = kNoFile;
  LinuxName n;
  if (DosError e = ResolveExisting(name, &n)) return e;
  int fd = OpenNoFollow(n.Path);
  if (fd < 0) return NoFollowError(errno, n);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kErrAccessDenied;
  }
  *out = fd;
  return kNoError;
}

DosError NativePlatform::HardLink(FileHandle existing, const ShortString& to) {
  LinuxName target;
  if (DosError e = ResolveNewName(to, &target)) return e;
  struct stat st;
  if (fstat(existing, &st) != 0) return DosErrorFromErrno(errno, true);
  // Another name may be a file outside the directory: its time and its
  // count of names are not the run's to change.
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return kErrAccessDenied;
  // The open file itself gets the name: with AT_EMPTY_PATH where the
  // system allows it (root), else through its /proc entry, which a link
  // made at AT_SYMLINK_FOLLOW resolves to the open file, never to a name.
  int r = linkat(existing, "", AT_FDCWD, target.Path, AT_EMPTY_PATH);
  if (r != 0 && errno != EEXIST) {
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", existing);
    r = linkat(AT_FDCWD, proc, AT_FDCWD, target.Path, AT_SYMLINK_FOLLOW);
  }
  if (r != 0) return NameError(errno, target);
  return kNoError;
}

DosError NativePlatform::MarkWritten(FileHandle f) {
  struct stat st;
  if (fstat(f, &st) != 0) return DosErrorFromErrno(errno, true);
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return kErrAccessDenied;
  if (futimens(f, nullptr) != 0) return DosErrorFromErrno(errno, true);
  return kNoError;
}

DosError NativePlatform::Flush(const ShortString& name, bool replaces) {
  LinuxName n;
  if (DosError e = ResolveExisting(name, &n)) return e;
  int fd = OpenNoFollow(n.Path);
  if (fd < 0) return NoFollowError(errno, n);
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    close(fd);
    return kErrAccessDenied;
  } else {
    // EINVAL: a file system that keeps nothing to write out.
    if (!(replaces && OrdersRenames(st.st_dev)) && fdatasync(fd) != 0 && errno != EINVAL) {
      err = errno;
    }
  }
  close(fd);
  return err == 0 ? kNoError : DosErrorFromErrno(err, true);
}

}  // namespace talvero
