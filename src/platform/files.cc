#include "platform/files.h"

#include "platform/dos_error.h"

namespace talvero {

uint8_t FileMode = 0;

namespace {

// New files being written: at most one screen at a time, and a copy.
constexpr int kUnfinishedFiles = 4;
OpenFile unfinished[kUnfinishedFiles];

void ForgetUnfinished(FileHandle f) {
  for (OpenFile& u : unfinished) {
    if (u.Handle == f) u.Handle = kNoFile;
  }
}

// Closes and deletes the files CreateNewOrDie made that are not yet closed
// whole; the failure code calls it before the run ends. Outcomes are not
// looked at: the run ends with the error that brought it here.
void EraseUnfinishedFiles() {
  for (OpenFile& u : unfinished) {
    if (u.Handle == kNoFile) continue;
    const FileHandle f = u.Handle;
    u.Handle = kNoFile;
    (void)Sys().Close(f);
    (void)Sys().Erase(u.Name);
  }
}

void CheckOn(DosError error, const char* doing, const ShortString& name, Location at) {
  if (error) FailWith(error, doing, name, at);
}

}  // namespace

OpenFile OpenExistingOrDie(const ShortString& name, uint8_t open_mode, Location at) {
  OpenFile f{kNoFile, name};
  CheckOn(Sys().OpenExisting(name, open_mode, &f.Handle), "opening", name, at);
  return f;
}

OpenFile CreateOrDie(const ShortString& name, Location at) {
  OpenFile f{kNoFile, name};
  CheckOn(Sys().Create(name, &f.Handle), "creating", name, at);
  return f;
}

OpenFile CreateNewOrDie(const ShortString& name, Location at) {
  OpenFile f{kNoFile, name};
  CheckOn(Sys().CreateNew(name, &f.Handle), "creating", name, at);
  SetFailureCleanup(EraseUnfinishedFiles);
  ForgetUnfinished(f.Handle);
  for (OpenFile& u : unfinished) {
    if (u.Handle == kNoFile) {
      u = f;
      break;
    }
  }
  return f;
}

size_t ReadOrDie(const OpenFile& f, void* buf, size_t n, Location at) {
  size_t got = 0;
  CheckOn(Sys().Read(f.Handle, buf, n, &got), "reading", f.Name, at);
  return got;
}

size_t ReadAtOrDie(const OpenFile& f, int64_t offset, void* buf, size_t n, Location at) {
  size_t got = 0;
  CheckOn(Sys().ReadAt(f.Handle, offset, buf, n, &got), "reading", f.Name, at);
  return got;
}

int64_t SizeOfOpenOrDie(const OpenFile& f, Location at) {
  int64_t size = 0;
  CheckOn(Sys().SizeOfOpen(f.Handle, &size), "reading", f.Name, at);
  return size;
}

void WriteOrDie(const OpenFile& f, const void* bytes, size_t n, Location at) {
  size_t put = 0;
  DosError e = Sys().Write(f.Handle, bytes, n, &put);
  if (e == kNoError && put < n) e = kErrDiskFull;
  CheckOn(e, "writing", f.Name, at);
}

void CloseOrDie(const OpenFile& f, Location at) {
  CheckOn(Sys().Close(f.Handle), "closing", f.Name, at);
  ForgetUnfinished(f.Handle);
}

void RenameOrDie(const ShortString& from, const ShortString& to, Location at) {
  CheckOn(Sys().Rename(from, to), "renaming", from + " to " + to, at);
}

void ReplaceOrDie(const ShortString& from, const ShortString& to, Location at) {
  CheckOn(Sys().Replace(from, to), "replacing", to + " with " + from, at);
}

}  // namespace talvero
