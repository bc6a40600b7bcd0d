// NativePlatform::FullName, CanCreateIn and NameOfUtf8: names as the file system sees
// them, for talvero --check.
#include "platform/dos_error.h"
#include "platform/native_platform.h"
#include "platform/windows/internal.h"

namespace talvero {

size_t NativePlatform::FullName(const ShortString& name, char* buf, size_t cap) {
  windows::Name n;
  if (name.empty()) {
    n.Path[0] = '.';
    n.Path[1] = '\0';
    n.Length = 1;
  } else if (windows::PrepareName(name, &n) != kNoError) {
    return 0;
  }
  char full[MAX_PATH];
  DWORD got = GetFullPathNameA(n.Path, sizeof full, full, nullptr);
  if (got == 0 || got >= sizeof full) return 0;
  size_t length = got < cap ? got : cap;
  for (size_t i = 0; i < length; ++i) buf[i] = full[i];
  return length;
}

// A directory in which a file can be made: tried with a file that the
// system deletes as soon as it is closed.
DosError NativePlatform::CanCreateIn(const ShortString& directory) {
  windows::Name n;
  if (directory.empty()) {
    n.Path[0] = '.';
    n.Path[1] = '\0';
    n.Length = 1;
  } else if (DosError e = windows::PrepareName(directory, &n)) {
    return e;
  }
  DWORD attributes = GetFileAttributesA(n.Path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DosError e = windows::LastNameError(n);
    return e == kErrFileNotFound ? windows::OwnError(kErrPathNotFound) : e;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return windows::OwnError(kErrPathNotFound);
  char probe[MAX_PATH];
  size_t at = 0;
  for (; at < n.Length && at + 20 < sizeof probe; ++at) probe[at] = n.Path[at];
  if (at > 0 && probe[at - 1] != '\\' && probe[at - 1] != '/' && probe[at - 1] != ':') {
    probe[at++] = '\\';
  }
  const char kProbeName[] = "TALVERO.$$$";
  for (size_t i = 0; i < sizeof kProbeName; ++i) probe[at + i] = kProbeName[i];
  HANDLE h = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // Another run's probe of the same moment: the directory is writable.
    if (code == ERROR_FILE_EXISTS) return kNoError;
    return windows::LastError();
  }
  CloseHandle(h);
  return kNoError;
}

int NativePlatform::NameOfUtf8(const ShortString& utf8, ShortString* name) {
  name->Clear();
  if (utf8.empty()) return 0;
  wchar_t wide[256];
  const int wn = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(utf8.data()),
                                     utf8.length(), wide, 256);
  if (wn <= 0) {
    *name = utf8;
    return 0;
  }
  const UINT cp = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  char bytes[1024];
  BOOL lost_any = FALSE;
  const int got = WideCharToMultiByte(cp, 0, wide, wn, bytes, sizeof bytes, "?", &lost_any);
  if (got <= 0) return wn;
  *name = ShortString::FromBytes(bytes, static_cast<size_t>(got));
  if (!lost_any) return 0;
  // The characters that became "?" (a "?" is refused in a name anyway).
  int lost = 0;
  for (int i = 0; i < got; ++i) lost += bytes[i] == '?';
  return lost;
}

}  // namespace talvero
