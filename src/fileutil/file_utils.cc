#include "fileutil/file_utils.h"

#include <cstring>

#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace talvero {

namespace {
constexpr uint16_t kUnitId = 0x0701;
constexpr size_t kCopyBufferSize = 8192;

// The copy loop both copies share: blocks of one 8192-byte buffer until a
// read gives 0 bytes. Ends at the first failure; a write that takes fewer
// bytes than asked counts as a full disk. The buffer lives on the stack for
// the copy alone; the file is never held whole.
struct CopyOutcome {
  DosError Error;
  bool InWrite = false;  // the failure was a write's
};

CopyOutcome CopyBlocks(FileHandle from, FileHandle to) {
  uint8_t buffer[kCopyBufferSize];
  for (;;) {
    size_t got = 0;
    if (DosError e = Sys().Read(from, buffer, sizeof buffer, &got)) return {e, false};
    if (got == 0) return {kNoError, false};
    size_t put = 0;
    DosError e = Sys().Write(to, buffer, got, &put);
    if (!e && put < got) e = kErrDiskFull;
    if (e) return {e, true};
  }
}

// Both files block by block, until a difference or the end of both; a
// screen of a full day's calls takes three blocks. A read gives fewer bytes
// than asked only at the end of its file.
constexpr size_t kCompareBlockSize = 32 * 1024;
bool SameBlocks(FileHandle a, FileHandle b) {
  uint8_t block_a[kCompareBlockSize];
  uint8_t block_b[kCompareBlockSize];
  for (;;) {
    size_t got_a = 0;
    size_t got_b = 0;
    if (Sys().Read(a, block_a, sizeof block_a, &got_a)) return false;
    if (Sys().Read(b, block_b, sizeof block_b, &got_b)) return false;
    if (got_a != got_b || std::memcmp(block_a, block_b, got_a) != 0) return false;
    if (got_a < sizeof block_a) return true;
  }
}

}  // namespace

// The directory search finds entries of every kind: files of any
// attributes, directories, devices.
bool FileExists(const ShortString& name) {
  int32_t size = 0;
  return !Sys().FindEntry(name, &size);
}

int32_t FileSizeOf(const ShortString& name) {
  int32_t size = 0;
  if (Sys().FindEntry(name, &size)) return 0;
  return size;
}

// Clearing the attributes first lets a read-only file be deleted like any
// other; whether the clearing worked shows only in the deletion, so its
// result is not looked at.
bool EraseFile(const ShortString& name) {
  if (!FileExists(name)) return false;
  (void)Sys().ClearAttributes(name);
  return !Sys().Erase(name);
}

DuplicateResult DuplicateFile(const ShortString& source, const ShortString& dest) {
  // Exact bytes: names that differ only in letter case still pass, although
  // the file system takes them for the same file.
  if (source == dest) return DuplicateResult::kSameName;

  OpenFile from{kNoFile, source};
  if (Sys().OpenExisting(source, FileMode, &from.Handle)) return DuplicateResult::kSourceNotOpened;
  OpenFile to{kNoFile, dest};
  if (Sys().Create(dest, &to.Handle)) {
    CloseOrDie(from, TALVERO_HERE);
    return DuplicateResult::kDestNotCreated;
  }

  const CopyOutcome copied = CopyBlocks(from.Handle, to.Handle);
  // A full disk is the one write failure that is a result here, not the
  // end of the run: the shortened copy stays and the caller goes on.
  const bool last_write_whole = !(copied.InWrite && copied.Error == kErrDiskFull);
  if (last_write_whole && copied.Error) {
    FailWith(copied.Error, copied.InWrite ? "writing" : "reading", copied.InWrite ? dest : source,
             TALVERO_HERE);
  }

  CloseOrDie(from, TALVERO_HERE);
  CloseOrDie(to, TALVERO_HERE);
  return last_write_whole ? DuplicateResult::kCopied : DuplicateResult::kShortCopy;
}

DosError CopyToNewFile(const ShortString& source, const ShortString& dest) {
  FileHandle from = kNoFile;
  if (DosError e = Sys().OpenExisting(source, kOpenReadOnly, &from)) return e;
  DosError error = CopyOpenToNewFile(from, dest);
  // Only read: its close counts only where the copy went well.
  const DosError close_from = Sys().Close(from);
  return error ? error : close_from;
}

DosError CopyOpenToNewFile(FileHandle from, const ShortString& dest) {
  FileHandle to = kNoFile;
  // Nothing was written when the create fails: the error that counts is
  // the create's.
  if (DosError e = Sys().CreateNew(dest, &to)) return e;
  DosError error = CopyBlocks(from, to).Error;
  // A close that fails can lose what was written: it fails the copy too.
  const DosError close_to = Sys().Close(to);
  return error ? error : close_to;
}

bool SameContents(const ShortString& a, const ShortString& b) {
  FileHandle fa = kNoFile;
  if (Sys().OpenExisting(a, kOpenReadOnly, &fa)) return false;
  FileHandle fb = kNoFile;
  if (Sys().OpenExisting(b, kOpenReadOnly, &fb)) {
    // Only read: a failed close loses nothing.
    (void)Sys().Close(fa);
    return false;
  }
  const bool same = SameBlocks(fa, fb);
  const bool closed_a = !Sys().Close(fa);
  const bool closed_b = !Sys().Close(fb);
  return same && closed_a && closed_b;
}

bool SameOpenContents(FileHandle a, FileHandle b) { return SameBlocks(a, b); }

bool OpenHoldsBytes(FileHandle f, const uint8_t* bytes, size_t n) {
  uint8_t block[kCompareBlockSize];
  for (size_t done = 0;;) {
    size_t got = 0;
    if (Sys().Read(f, block, sizeof block, &got)) return false;
    if (got > n - done || std::memcmp(block, bytes + done, got) != 0) return false;
    done += got;
    if (got < sizeof block) return done == n;
  }
}

}  // namespace talvero
