// The files of records, bytes and text on Linux: DOS-style names resolved
// over a case-sensitive file system (dos_name.h), errno turned into error
// numbers (dos_error.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/dos_error.h"
#include "platform/linux/dos_name.h"
#include "platform/linux/internal.h"
#include "platform/native_platform.h"

namespace talvero {

namespace posix {

int WriteAll(int fd, const char* bytes, size_t n, size_t* put) {
  size_t done = 0;
  int err = 0;
  while (done < n) {
    ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (w == 0) {
      err = ENOSPC;
      break;
    }
    done += static_cast<size_t>(w);
  }
  *put = done;
  return err;
}

int WriteAll(int fd, const char* bytes, size_t n) {
  size_t put;
  return WriteAll(fd, bytes, n, &put);
}

}  // namespace posix

namespace {

using posix::WriteAll;

constexpr int32_t kLargestSize = 2147483647;

int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

enum class OpenKind { kAnyButDirectory, kRegularOnly };

// Opens the file of a DOS-style name; a directory is not a file. kRegularOnly
// also turns away FIFOs and devices: they are opened without waiting, so
// that a FIFO with no writer never holds up the run, and then refused.
DosError OpenName(const ShortString& name, int flags, FileHandle* out,
                  OpenKind kind = OpenKind::kAnyButDirectory) {
  *out = kNoFile;
  LinuxName n;
  if (DosError e = ResolveDosName(name, &n)) return e;
  const bool regular_only = kind == OpenKind::kRegularOnly;
  int fd = OpenRetrying(n.Path, regular_only ? flags | O_NONBLOCK : flags);
  if (fd < 0) return NameError(errno, n);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return DosErrorFromErrno(err, true);
  }
  if (S_ISDIR(st.st_mode) || (regular_only && !S_ISREG(st.st_mode))) {
    close(fd);
    return kErrAccessDenied;
  }
  if (regular_only && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int err = errno;
    close(fd);
    return DosErrorFromErrno(err, true);
  }
  *out = fd;
  return kNoError;
}

// The access of a DOS open mode (its low three bits: 0 read, 1 write,
// 2 read and write); the sharing bits need nothing, as no lock is taken.
int AccessOf(uint8_t open_mode) {
  switch (open_mode & 0x07) {
    case 1:
      return O_WRONLY;
    case 2:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

int RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kRenameNoReplace));
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

// Files of records or bytes are regular files: a FIFO or a device named as
// a call source would otherwise block the run or feed it without end.
DosError NativePlatform::OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) {
  return OpenName(name, AccessOf(open_mode), out, OpenKind::kRegularOnly);
}

DosError NativePlatform::OpenText(const ShortString& name, FileHandle* out) {
  return OpenName(name, O_RDONLY, out);
}

DosError NativePlatform::Create(const ShortString& name, FileHandle* out) {
  // An entry of another case keeps its spelling and is truncated in place.
  return OpenName(name, O_WRONLY | O_CREAT | O_TRUNC, out);
}

namespace {

// Reads until n bytes are in or the file ends, from the file's position or,
// with `at` not negative, from that offset; an interrupted read goes on.
DosError ReadFully(FileHandle f, int64_t at, void* buf, size_t n, size_t* got) {
  char* into = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r =
        at < 0 ? read(f, into + done, n - done)
               : pread(f, into + done, n - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return DosErrorFromErrno(errno, true);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return kNoError;
}

}  // namespace

DosError NativePlatform::Read(FileHandle f, void* buf, size_t n, size_t* got) {
  return ReadFully(f, -1, buf, n, got);
}

DosError NativePlatform::Write(FileHandle f, const void* buf, size_t n, size_t* put) {
  int err = WriteAll(f, static_cast<const char*>(buf), n, put);
  return err == 0 ? kNoError : DosErrorFromErrno(err, true);
}

DosError NativePlatform::Close(FileHandle f) {
  // The descriptor is released even when close reports EINTR; closing it
  // again could close a descriptor opened meanwhile.
  if (close(f) != 0 && errno != EINTR) return DosErrorFromErrno(errno, true);
  return kNoError;
}

DosError NativePlatform::FindEntry(const ShortString& name, int32_t* size) {
  *size = 0;
  LinuxName n;
  if (DosError e = ResolveDosName(name, &n)) return e;
  struct stat st;
  // An entry that is no link is what stat would give again.
  const bool known = n.HasEntry && !S_ISLNK(n.Entry.st_mode);
  if (known) st = n.Entry;
  if (!known && stat(n.Path, &st) != 0) {
    int err = errno;
    // A link whose target cannot be reached (gone, a loop, no access on
    // the way) is still an entry of the directory, so that it can be erased
    // before the rename that would otherwise fail on it run after run.
    if (lstat(n.Path, &st) != 0) return NameError(err, n);
  }
  if (S_ISREG(st.st_mode)) {
    *size = st.st_size > kLargestSize ? kLargestSize : static_cast<int32_t>(st.st_size);
  }
  return kNoError;
}

DosError NativePlatform::FindNamesIn(const ShortString& dir, const char* const* names, int count,
                                     bool* found) {
  for (int i = 0; i < count; ++i) {
    found[i] = false;
    if (dir.length() + std::strlen(names[i]) > kDosNameMax) return kErrPathNotFound;
  }
  LinuxName n;
  // A directory that is not there is a path not found, as for a name in it.
  if (DosError e = ResolveExisting(dir.empty() ? ShortString(".") : dir, &n)) {
    return e == kErrFileNotFound ? kErrPathNotFound : e;
  }
  return FindNamesInDirectory(n.Path, names, count, found);
}

DosError NativePlatform::ClearAttributes(const ShortString& name) {
  LinuxName n;
  if (DosError e = ResolveDosName(name, &n)) return e;
  // The entry itself, held open without following a link, so that a name
  // swapped for a link meanwhile changes nothing elsewhere.
  int fd;
  do {
    fd = open(n.Path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return NameError(errno, n);
  struct stat st;
  DosError result = kNoError;
  if (fstat(fd, &st) != 0) {
    result = DosErrorFromErrno(errno, true);
  } else if (S_ISDIR(st.st_mode)) {
    // A directory is never erased, so its permissions are left alone.
    result = kErrAccessDenied;
  } else if (!S_ISLNK(st.st_mode)) {
    // A link has no attributes of its own and is erased as it is: following
    // it would change the permissions of a file elsewhere that stays.
    mode_t wanted = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
    // chmod of the open file's /proc entry changes that file, never what a
    // name leads to (an O_PATH descriptor takes no fchmod).
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (wanted != (st.st_mode & 07777) && chmod(proc, wanted) != 0) {
      result = DosErrorFromErrno(errno, true);
    }
  }
  close(fd);
  return result;
}

DosError NativePlatform::Erase(const ShortString& name) {
  LinuxName n;
  if (DosError e = ResolveDosName(name, &n)) return e;
  // unlink never removes a directory (EISDIR, error 5).
  if (unlink(n.Path) != 0) return NameError(errno, n);
  return kNoError;
}

DosError NativePlatform::Rename(const ShortString& from, const ShortString& to) {
  LinuxName source;
  if (DosError e = ResolveExisting(from, &source)) return e;
  LinuxName target;
  if (DosError e = ResolveNewName(to, &target)) return e;

  if (RenameNoReplace(source.Path, target.Path) == 0) return kNoError;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return NameError(err, source);
  // No RENAME_NOREPLACE here: link refuses an existing name just as well.
  if (link(source.Path, target.Path) != 0) return NameError(errno, source);
  if (unlink(source.Path) != 0) return NameError(errno, source);
  return kNoError;
}

DosError NativePlatform::SizeOfOpen(FileHandle f, int64_t* size) {
  *size = 0;
  struct stat st;
  if (fstat(f, &st) != 0) return DosErrorFromErrno(errno, true);
  *size = static_cast<int64_t>(st.st_size);
  return kNoError;
}

DosError NativePlatform::ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) {
  // A negative offset is none a file has.
  if (offset < 0) return kErrGeneralFailure;
  return ReadFully(f, offset, buf, n, got);
}

DosError NativePlatform::StampOfOpen(FileHandle f, FileStamp* stamp) {
  *stamp = FileStamp{};
  struct stat st;
  if (fstat(f, &st) != 0) return DosErrorFromErrno(errno, true);
  stamp->Volume = static_cast<uint64_t>(st.st_dev);
  stamp->Index = static_cast<uint64_t>(st.st_ino);
  stamp->Size = static_cast<int64_t>(st.st_size);
  stamp->Written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return kNoError;
}

// SEEK_DATA and SEEK_HOLE, where the file system has them; they move the
// file's position, which is put back for Read.
DosError NativePlatform::DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) {
  *data = from;
  *hole = from;
  if (from < 0) return kErrGeneralFailure;
  struct stat st;
  if (fstat(f, &st) != 0) return DosErrorFromErrno(errno, true);
  const int64_t size = static_cast<int64_t>(st.st_size);
  if (from >= size) {
    *data = *hole = from;
    return kNoError;
  }
  *hole = size;
  const off_t was = lseek(f, 0, SEEK_CUR);
  if (was < 0) return kNoError;
  const off_t d = lseek(f, static_cast<off_t>(from), SEEK_DATA);
  if (d < 0) {
    // ENXIO: no data at or after `from`; any other: holes are not told.
    if (errno == ENXIO) *data = size;
  } else {
    const off_t h = lseek(f, d, SEEK_HOLE);
    *data = d < size ? static_cast<int64_t>(d) : size;
    *hole = h >= d && h < size ? static_cast<int64_t>(h) : size;
  }
  if (lseek(f, was, SEEK_SET) < 0) return DosErrorFromErrno(errno, true);
  return kNoError;
}

// The reasons are the program's own words: none of the system's.
ShortString NativePlatform::SystemReason(DosError) { return ShortString(); }

}  // namespace talvero
