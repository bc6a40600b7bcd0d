#include "platform/files.h"

#include <cstring>

#include "platform/dos_error.h"

namespace talvero {

uint8_t FileMode = 0;

FileHandle CreateOrDie(const ShortString& name, Location at) {
  FileHandle f = kNoFile;
  Check(Sys().Create(name, &f), at);
  return f;
}

void WriteOrDie(FileHandle f, const void* bytes, size_t n, Location at) {
  size_t put = 0;
  int e = Sys().Write(f, bytes, n, &put);
  if (e == kErrDiskFull || (e == 0 && put < n)) Fail(kErrDiskFull, at);
  Check(e, at);
}

void WriteLineOrDie(FileHandle f, const ShortString& line, Location at) {
  // One write for the line and its end, so that a full disk cannot leave
  // a line without its CR LF unnoticed.
  uint8_t buf[ShortString::kMax + 2];
  std::memcpy(buf, line.data(), line.length());
  buf[line.length()] = '\r';
  buf[line.length() + 1] = '\n';
  WriteOrDie(f, buf, line.length() + 2u, at);
}

void WriteTextOrDie(FileHandle f, const ShortString& text, Location at) {
  WriteOrDie(f, text.data(), text.length(), at);
}

size_t ReadOrDie(FileHandle f, void* buf, size_t n, Location at) {
  size_t got = 0;
  Check(Sys().Read(f, buf, n, &got), at);
  return got;
}

void CloseOrDie(FileHandle f, Location at) { Check(Sys().Close(f), at); }

void RenameOrDie(const ShortString& from, const ShortString& to, Location at) {
  Check(Sys().Rename(from, to), at);
}

}  // namespace talvero
