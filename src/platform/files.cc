#include "platform/files.h"

#include "platform/dos_error.h"

namespace talvero {

uint8_t FileMode = 0;

FileHandle CreateOrDie(const ShortString& name, Location at) {
  FileHandle f = kNoFile;
  Check(Sys().Create(name, &f), at);
  return f;
}

FileHandle CreateNewOrDie(const ShortString& name, Location at) {
  FileHandle f = kNoFile;
  Check(Sys().CreateNew(name, &f), at);
  return f;
}

void WriteOrDie(FileHandle f, const void* bytes, size_t n, Location at) {
  size_t put = 0;
  int e = Sys().Write(f, bytes, n, &put);
  if (e == kErrDiskFull || (e == 0 && put < n)) Fail(kErrDiskFull, at);
  Check(e, at);
}

void CloseOrDie(FileHandle f, Location at) { Check(Sys().Close(f), at); }

void RenameOrDie(const ShortString& from, const ShortString& to, Location at) {
  Check(Sys().Rename(from, to), at);
}

}  // namespace talvero

namespace talvero {

void ReplaceOrDie(const ShortString& from, const ShortString& to, Location at) {
  Check(Sys().Replace(from, to), at);
}

}  // namespace talvero
