#include "platform/files.h"

#include "platform/dos_error.h"

namespace talvero {

uint8_t FileMode = 0;

namespace {

struct NamedFile {
  FileHandle File = kNoFile;
  ShortString Name;
};

NamedFile named_files[kNamedFiles];
int next_named = 0;  // the slot taken when every slot is in use

// New files being written: at most one screen at a time, and a copy.
constexpr int kUnfinishedFiles = 4;
NamedFile unfinished[kUnfinishedFiles];

void ForgetUnfinished(FileHandle f) {
  for (NamedFile& n : unfinished) {
    if (n.File == f) n.File = kNoFile;
  }
}

}  // namespace

ShortString OpenFileName(FileHandle f) {
  for (const NamedFile& n : named_files) {
    if (n.File == f && f != kNoFile) return n.Name;
  }
  return ShortString();
}

void RememberFileName(FileHandle f, const ShortString& name) {
  if (f == kNoFile) return;
  NamedFile* slot = nullptr;
  for (NamedFile& n : named_files) {
    if (n.File == f) slot = &n;  // a handle used again
  }
  for (NamedFile& n : named_files) {
    if (slot == nullptr && n.File == kNoFile) slot = &n;
  }
  if (slot == nullptr) {
    slot = &named_files[next_named];
    next_named = (next_named + 1) % kNamedFiles;
  }
  slot->File = f;
  slot->Name = name;
}

void ForgetFileName(FileHandle f) {
  for (NamedFile& n : named_files) {
    if (n.File == f) n.File = kNoFile;
  }
}

FileHandle CreateOrDie(const ShortString& name, Location at) {
  FileHandle f = kNoFile;
  Check(Sys().Create(name, &f), at);
  return f;
}

FileHandle CreateNewOrDie(const ShortString& name, Location at) {
  FileHandle f = kNoFile;
  Check(Sys().CreateNew(name, &f), at);
  ForgetUnfinished(f);
  for (NamedFile& n : unfinished) {
    if (n.File == kNoFile) {
      n.File = f;
      n.Name = name;
      break;
    }
  }
  return f;
}

void EraseUnfinishedFiles() {
  for (NamedFile& n : unfinished) {
    if (n.File == kNoFile) continue;
    const FileHandle f = n.File;
    n.File = kNoFile;
    (void)Sys().Close(f);
    (void)Sys().Erase(n.Name);
  }
}

void WriteOrDie(FileHandle f, const void* bytes, size_t n, Location at) {
  size_t put = 0;
  DosError e = Sys().Write(f, bytes, n, &put);
  if (e == kErrDiskFull || (e == kNoError && put < n)) {
    FailWith(kErrDiskFull, "writing", OpenFileName(f), at);
  }
  Check(e, at);
}

void CloseOrDie(FileHandle f, Location at) {
  Check(Sys().Close(f), at);
  ForgetUnfinished(f);
}

void RenameOrDie(const ShortString& from, const ShortString& to, Location at) {
  Check(Sys().Rename(from, to), at);
}

}  // namespace talvero

namespace talvero {

void ReplaceOrDie(const ShortString& from, const ShortString& to, Location at) {
  Check(Sys().Replace(from, to), at);
}

}  // namespace talvero
