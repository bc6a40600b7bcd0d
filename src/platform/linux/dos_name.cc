#include "platform/linux/dos_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/linux/dos_error.h"
#include "platform/platform.h"

namespace talvero {

namespace {

bool IsDotOrDotDot(const char* c, size_t n) {
  return (n == 1 && c[0] == '.') || (n == 2 && c[0] == '.' && c[1] == '.');
}

bool SameIgnoringCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (UpCaseByte(static_cast<uint8_t>(a[i])) != UpCaseByte(static_cast<uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

enum class TwinSearch { kFound, kNone, kDirectoryGone };

// Opens a directory for reading its entries: the descriptor, or -1 with
// errno.
int OpenDirectory(const char* dir) {
  int fd;
  do {
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Calls each(name, length) for every entry of the open directory, with
// getdents64 into a buffer on the stack. False, with errno, when the
// directory could not be read to its end.
template <typename Each>
bool ForEachEntry(int fd, Each each) {
  // Records of getdents64: inode (8 bytes), offset (8), record length (2),
  // type (1), then the NUL-terminated name.
  constexpr size_t kRecordLengthAt = 16;
  constexpr size_t kNameAt = 19;
  alignas(8) char buf[4096];
  for (;;) {
    long got = syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return true;
    if (got < 0) return false;
    size_t end = static_cast<size_t>(got);
    for (size_t at = 0; at + kNameAt <= end;) {
      uint16_t record_length;
      std::memcpy(&record_length, buf + at + kRecordLengthAt, sizeof record_length);
      if (record_length <= kNameAt || at + record_length > end) break;
      const char* entry = buf + at + kNameAt;
      each(entry, strnlen(entry, record_length - kNameAt));
      at += record_length;
    }
  }
}

// Looks in the directory for the entries that equal the component without
// regard to case and, when there are any, copies the first of them in byte
// order over the component.
TwinSearch FindCaseTwin(const char* dir, char* component, size_t n) {
  const int fd = OpenDirectory(dir);
  if (fd < 0) return errno == ENOENT ? TwinSearch::kDirectoryGone : TwinSearch::kNone;
  char best[kDosNameMax + 1];
  bool found = false;
  (void)ForEachEntry(fd, [&](const char* entry, size_t entry_length) {
    if (entry_length == n && SameIgnoringCase(entry, component, n) &&
        (!found || std::memcmp(entry, best, n) < 0)) {
      std::memcpy(best, entry, n);
      found = true;
    }
  });
  close(fd);
  if (!found) return TwinSearch::kNone;
  std::memcpy(component, best, n);
  return TwinSearch::kFound;
}

}  // namespace

size_t TranslateDosName(const ShortString& name, char* out) { return CutDosName(name, '/', out); }

DosError ResolveDosName(const ShortString& name, LinuxName* out) {
  char* p = out->Path;
  size_t len = TranslateDosName(name, p);
  out->Length = len;
  out->Lookup = NameLookup::kFound;
  out->HasEntry = false;
  if (len == 0) {
    out->Lookup = NameLookup::kLastMissing;
    return kErrFileNotFound;
  }
  size_t last_start = len;
  while (last_start > 0 && p[last_start - 1] == '/') --last_start;
  while (last_start > 0 && p[last_start - 1] != '/') --last_start;

  // The whole path first: when it resolves, so did every directory on the
  // way, each in the spelling given, which is what the walk below finds
  // first too.
  if (lstat(p, &out->Entry) == 0) {
    out->HasEntry = true;
    return kNoError;
  }
  size_t i = 0;
  bool last_missing = false;
  if (errno == ENOENT && last_start > 0 && !IsDotOrDotDot(p + last_start, len - last_start) &&
      std::memchr(p + last_start, '/', len - last_start) == nullptr) {
    // Only the last component missing (the common case of a file that is
    // to be made): its directory resolves in the spelling given, and the
    // walk goes straight to the last component.
    char dir[kDosNameMax + 1];
    std::memcpy(dir, p, last_start - 1);
    dir[last_start - 1] = '\0';
    struct stat st;
    if (last_start == 1 || lstat(dir, &st) == 0) {
      i = last_start;
      last_missing = true;
    }
  }

  while (i < len) {
    if (p[i] == '/') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < len && p[i] != '/') ++i;
    size_t n = i - start;
    bool last = start == last_start;
    if (IsDotOrDotDot(p + start, n)) continue;

    char saved = p[i];
    p[i] = '\0';
    struct stat st;
    int r = last && last_missing ? -1 : lstat(p, &st);
    int err = last && last_missing ? ENOENT : errno;
    p[i] = saved;
    if (r == 0) continue;
    if (err != ENOENT) return DosErrorFromErrno(err, last);

    char dir[kDosNameMax + 1];
    if (start == 0) {
      std::memcpy(dir, ".", 2);
    } else {
      std::memcpy(dir, p, start);
      dir[start] = '\0';
    }
    TwinSearch twin = FindCaseTwin(dir, p + start, n);
    if (twin == TwinSearch::kFound) continue;
    out->Lookup = (twin == TwinSearch::kDirectoryGone || !last) ? NameLookup::kDirectoryMissing
                                                                : NameLookup::kLastMissing;
    return kNoError;
  }
  // Found through a case twin somewhere on the way.
  out->HasEntry = lstat(p, &out->Entry) == 0;
  return kNoError;
}

int LstatOf(const LinuxName& name, struct stat* st) {
  if (!name.HasEntry) return lstat(name.Path, st);
  *st = name.Entry;
  return 0;
}

DosError NameError(int err, const LinuxName& name) {
  return DosErrorFromErrno(err, name.Lookup != NameLookup::kDirectoryMissing);
}

DosError FindNamesInDirectory(const char* dir, const char* const* names, int count, bool* found) {
  size_t lengths[kMaxNamesAtOnce];
  for (int i = 0; i < count; ++i) {
    found[i] = false;
    lengths[i] = strnlen(names[i], kDosNameMax + 1);
  }
  const int fd = OpenDirectory(dir);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  const bool read = ForEachEntry(fd, [&](const char* entry, size_t entry_length) {
    for (int i = 0; i < count; ++i) {
      if (entry_length == lengths[i] && SameIgnoringCase(entry, names[i], entry_length)) {
        found[i] = true;
      }
    }
  });
  const int err = errno;
  close(fd);
  return read ? kNoError : DosErrorFromErrno(err, false);
}

DosError ResolveExisting(const ShortString& name, LinuxName* out) {
  if (DosError e = ResolveDosName(name, out)) return e;
  if (out->Lookup != NameLookup::kFound) return NameError(ENOENT, *out);
  return kNoError;
}

DosError ResolveTarget(const ShortString& name, LinuxName* out) {
  if (DosError e = ResolveDosName(name, out)) return e;
  if (out->Lookup == NameLookup::kDirectoryMissing) return kErrPathNotFound;
  return kNoError;
}

DosError ResolveNewName(const ShortString& name, LinuxName* out) {
  if (DosError e = ResolveTarget(name, out)) return e;
  if (out->Lookup == NameLookup::kFound) return kErrAccessDenied;
  return kNoError;
}

}  // namespace talvero
