// The operations that put screen files in place whole, on Windows. Names
// are DOS-style, as everywhere.
#include <aclapi.h>

#include <cstring>

#include "platform/dos_error.h"
#include "platform/native_platform.h"
#include "platform/windows/dos_error.h"
#include "platform/windows/internal.h"

namespace talvero {

namespace {

constexpr size_t kPathRoom = 1024;

// The attributes a file that replaces another takes from it.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The reparse data of a symbolic link or a junction, as FSCTL_GET_REPARSE_POINT
// gives it: tag (4 bytes), data length (2), reserved (2), then the offsets
// and lengths in bytes of the substitute and print names (2 each), a flags
// word for symbolic links only, then the names in UTF-16.
constexpr ULONG kTagSymlink = 0xA000000C;
constexpr ULONG kTagMountPoint = 0xA0000003;
constexpr ULONG kSymlinkRelative = 1;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
ULONG U32(const unsigned char* p) {
  return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) |
         (static_cast<ULONG>(p[2]) << 16) | (static_cast<ULONG>(p[3]) << 24);
}

// The reparse tag of a name that has the reparse attribute; 0 when it
// cannot be told.
ULONG ReparseTag(const char* path) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
}

// Symbolic links and junctions are links; other reparse points (files
// kept elsewhere by a storage service) are files like any other.
bool IsLink(DWORD attributes, const char* path) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  ULONG tag = ReparseTag(path);
  return tag == 0 || tag == kTagSymlink || tag == kTagMountPoint;
}

// Whether the link is another user's: its owner is neither the running
// user nor the system (the local system account or the administrators,
// who own what an elevated sysop makes). When the owner cannot be read
// (a file system without owners), the link counts as the running user's.
bool OwnedByAnother(const char* path) {
  HANDLE h = CreateFileA(path, READ_CONTROL, windows::kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD r = GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                            nullptr, &descriptor);
  CloseHandle(h);
  if (r != ERROR_SUCCESS || owner == nullptr) {
    if (descriptor != nullptr) LocalFree(descriptor);
    return false;
  }
  bool foreign = true;
  if (IsWellKnownSid(owner, WinLocalSystemSid) ||
      IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) {
    foreign = false;
  } else {
    HANDLE token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      alignas(8) unsigned char buf[256];
      DWORD len = 0;
      if (GetTokenInformation(token, TokenUser, buf, sizeof buf, &len)) {
        const TOKEN_USER* user = reinterpret_cast<const TOKEN_USER*>(buf);
        if (EqualSid(owner, user->User.Sid)) foreign = false;
      } else {
        foreign = false;  // cannot be told
      }
      CloseHandle(token);
    } else {
      foreign = false;
    }
  }
  LocalFree(descriptor);
  return foreign;
}

// The name's entry must exist.
DosError PrepareExisting(const ShortString& name, windows::Name* n, DWORD* attributes) {
  if (DosError e = windows::PrepareName(name, n)) return e;
  *attributes = GetFileAttributesA(n->Path);
  if (*attributes == INVALID_FILE_ATTRIBUTES) return windows::LastNameError(*n);
  return kNoError;
}

// The full path of what an open handle names, in the file calls' code page,
// without the "\\?\" that GetFinalPathNameByHandle puts in front.
size_t FinalPath(HANDLE h, char* out, size_t cap) {
  wchar_t w[kPathRoom];
  DWORD wn = GetFinalPathNameByHandleW(h, w, kPathRoom, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (wn == 0 || wn >= kPathRoom) return 0;
  const wchar_t* from = w;
  size_t n = wn;
  wchar_t unc[kPathRoom];
  if (n >= 8 && std::wcsncmp(w, L"\\\\?\\UNC\\", 8) == 0) {
    unc[0] = L'\\';
    std::wmemcpy(unc + 1, w + 7, n - 7);
    from = unc;
    n -= 6;
  } else if (n >= 4 && std::wcsncmp(w, L"\\\\?\\", 4) == 0) {
    from += 4;
    n -= 4;
  }
  return windows::ToFileCodePage(from, n, out, cap);
}

// What a link says it leads to, in the file calls' code page. false when
// the reparse data cannot be read or is not a link's.
bool ReadLink(const char* path, char* out, size_t cap, size_t* len, bool* relative) {
  HANDLE h = CreateFileA(path, 0, windows::kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  alignas(8) unsigned char data[16 * 1024];
  DWORD got = 0;
  BOOL ok =
      DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data, sizeof data, &got, nullptr);
  CloseHandle(h);
  if (!ok || got < 16) return false;
  ULONG tag = U32(data);
  size_t names_at;
  *relative = false;
  if (tag == kTagSymlink) {
    if (got < 20) return false;
    *relative = (U32(data + 16) & kSymlinkRelative) != 0;
    names_at = 20;
  } else if (tag == kTagMountPoint) {
    names_at = 16;
  } else {
    return false;
  }
  size_t sub_at = U16(data + 8), sub_len = U16(data + 10);
  size_t print_at = U16(data + 12), print_len = U16(data + 14);
  // The print name is the path as written; the substitute name is the
  // system's form ("\??\C:\...") where no print name was kept.
  size_t at = print_len != 0 ? print_at : sub_at;
  size_t bytes = print_len != 0 ? print_len : sub_len;
  if (names_at + at + bytes > got || bytes == 0) return false;
  wchar_t w[kPathRoom];
  size_t wn = bytes / 2;
  if (wn >= kPathRoom) return false;
  std::memcpy(w, data + names_at + at, wn * 2);
  const wchar_t* from = w;
  if (print_len == 0 && wn >= 4 && std::wcsncmp(w, L"\\??\\", 4) == 0) {
    from += 4;
    wn -= 4;
  }
  *len = windows::ToFileCodePage(from, wn, out, cap);
  return *len != 0;
}

bool IsAbsolute(const char* p, size_t n) {
  return (n >= 1 && (p[0] == '\\' || p[0] == '/')) || (n >= 2 && p[1] == ':');
}

// A path the DOS-style name layer gives back unchanged, so that it can be
// handed to the other operations: no component ending in a space, no byte
// Windows refuses, within the length of a name.
bool IsPlainName(const char* path, size_t n) {
  if (n == 0 || n > kWindowsNameMax) return false;
  for (size_t i = 0; i < n; ++i) {
    if (path[i] == '\0') return false;
    bool ends = i + 1 == n || path[i + 1] == '\\' || path[i + 1] == '/';
    if (path[i] == ' ' && ends) return false;
  }
  return FindRefusedByte(path, n) == RefusedByte::kNone;
}

}  // namespace

DosError NativePlatform::CreateNew(const ShortString& name, FileHandle* out) {
  *out = kNoFile;
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  // CREATE_NEW fails on any entry of the name, a link included, which it
  // never follows.
  HANDLE h = CreateFileA(n.Path, GENERIC_WRITE, windows::kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return windows::LastNameError(n);
  return windows::AddFile(h, out);
}

DosError NativePlatform::Inspect(const ShortString& name, EntryInfo* info) {
  *info = EntryInfo();
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  windows::EntryAttributes a;
  if (DosError e = windows::AttributesOf(n, &a)) return e;
  if (IsLink(a.Attributes, n.Path)) {
    info->IsLink = true;
    info->ForeignLink = OwnedByAnother(n.Path);
    if (!windows::AttributesOfTarget(n.Path, &a)) {
      info->Dangling = true;
      info->Modified = windows::LocalDateOf(a.Written);
      return kNoError;
    }
  }
  info->Permissions = a.Attributes & kKeptAttributes;
  if ((a.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info->Kind = EntryKind::kDirectory;
  } else if ((a.Attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
    info->Kind = EntryKind::kFile;
    // A read-only file is one the run may not write, as DOS has it.
    info->Writable = (a.Attributes & FILE_ATTRIBUTE_READONLY) == 0;
    constexpr ULONGLONG kLargest = 2147483647;
    info->Size = static_cast<int32_t>(a.Bytes > kLargest ? kLargest : a.Bytes);
  }
  info->Modified = windows::LocalDateOf(a.Written);
  return kNoError;
}

DosError NativePlatform::LinkTarget(const ShortString& name, ShortString* target) {
  windows::Name n;
  DWORD attributes;
  if (DosError e = PrepareExisting(name, &n, &attributes)) return e;
  // Follows the chain of links to its last one, so that a dangling chain
  // ends at the name that would be created.
  char path[kPathRoom];
  size_t len = n.Length;
  std::memcpy(path, n.Path, len + 1);
  for (int hops = 0;; ++hops) {
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES || !IsLink(a, path)) break;
    if (hops == 40) return windows::OwnError(kErrPathNotFound);  // a loop
    char to[kPathRoom];
    size_t to_len = 0;
    bool relative = false;
    if (!ReadLink(path, to, sizeof to - 1, &to_len, &relative))
      return windows::OwnError(kErrPathNotFound);
    if (!relative || IsAbsolute(to, to_len)) {
      std::memcpy(path, to, to_len);
      len = to_len;
    } else {
      // Relative to the directory that holds the link.
      size_t keep = DirectoryPartLength(path, len);
      if (keep + to_len + 1 > sizeof path) return windows::OwnError(kErrPathNotFound);
      std::memcpy(path + keep, to, to_len);
      len = keep + to_len;
    }
    path[len] = '\0';
  }
  // The directory part in its real form, then the last component.
  size_t dir_len = DirectoryPartLength(path, len);
  const char* last = path + dir_len;
  size_t last_len = len - dir_len;
  if (last_len == 0) return windows::OwnError(kErrPathNotFound);
  char dir[kPathRoom];
  if (dir_len == 0) {
    std::memcpy(dir, ".", 2);
  } else {
    std::memcpy(dir, path, dir_len);
    dir[dir_len] = '\0';
  }
  HANDLE h = CreateFileA(dir, 0, windows::kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrPathNotFound);
  char real[kPathRoom];
  size_t rn = FinalPath(h, real, sizeof real);
  CloseHandle(h);
  if (rn == 0 || rn + 1 + last_len >= sizeof real) return windows::OwnError(kErrPathNotFound);
  if (real[rn - 1] != '\\') real[rn++] = '\\';
  std::memcpy(real + rn, last, last_len);
  rn += last_len;
  if (!IsPlainName(real, rn)) return windows::OwnError(kErrPathNotFound);
  *target = ShortString::FromBytes(real, rn);
  return kNoError;
}

DosError NativePlatform::Replace(const ShortString& from, const ShortString& to) {
  windows::Name source;
  DWORD source_attributes;
  if (DosError e = PrepareExisting(from, &source, &source_attributes)) return e;
  windows::Name target;
  if (DosError e = windows::PrepareName(to, &target)) return e;
  char target_path[kPathRoom];
  std::memcpy(target_path, target.Path, target.Length + 1);
  DWORD old = GetFileAttributesA(target.Path);
  bool unprotected = false;
  if (old != INVALID_FILE_ATTRIBUTES) {
    bool link = IsLink(old, target.Path);
    if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) return windows::OwnError(kErrAccessDenied);
    // The new file takes the existing entry's spelling, so that a name
    // never has two.
    WIN32_FIND_DATAA found;
    HANDLE f = FindFirstFileA(target.Path, &found);
    if (f != INVALID_HANDLE_VALUE) {
      FindClose(f);
      size_t dir = DirectoryPartLength(target.Path, target.Length);
      size_t fn = std::strlen(found.cFileName);
      if (fn != 0 && dir + fn < sizeof target_path) {
        std::memcpy(target_path + dir, found.cFileName, fn + 1);
      }
    }
    if (!link) {
      // A file with other names (the second name of yesterday's screen)
      // keeps the attributes those names share.
      HANDLE h =
          CreateFileA(source.Path, 0, windows::kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
      BY_HANDLE_FILE_INFORMATION info;
      bool single = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) != 0 &&
                    info.nNumberOfLinks == 1;
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      if (single) {
        DWORD wanted = old & kKeptAttributes;
        if (!SetFileAttributesA(source.Path, wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL)) {
          return windows::LastNameError(source);
        }
      }
      // A read-only file cannot be replaced; the new one is read-only in
      // its place.
      if ((old & FILE_ATTRIBUTE_READONLY) != 0) {
        if (!SetFileAttributesA(target_path, old & ~FILE_ATTRIBUTE_READONLY)) {
          return windows::LastNameError(target);
        }
        unprotected = true;
      }
    }
  }
  // Write-through: the move is on the disk when it returns, after the
  // file's data, which Flush wrote out before.
  if (!MoveFileExA(source.Path, target_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DosError e = windows::LastNameError(target);
    if (unprotected) SetFileAttributesA(target_path, old);
    return e;
  }
  return kNoError;
}

// Screen files are opened without sharing deletion: while the run holds
// one open, its name cannot be moved or deleted, so the name the file has
// now is the file's for as long as it is open.
DosError NativePlatform::OpenScreen(const ShortString& name, FileHandle* out) {
  *out = kNoFile;
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  constexpr DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = CreateFileA(n.Path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, kShareNoDelete, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Without the right to set its time, the file can still be read.
    h = CreateFileA(n.Path, GENERIC_READ, kShareNoDelete, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) return windows::LastNameError(n);
  BY_HANDLE_FILE_INFORMATION info;
  constexpr DWORD kNotAFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & kNotAFile) != 0 ||
      GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return windows::OwnError(kErrAccessDenied);
  }
  return windows::AddFile(h, out);
}

DosError NativePlatform::HardLink(FileHandle existing, const ShortString& to) {
  HANDLE h = windows::FileOf(existing);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrAccessDenied);
  windows::Name target;
  if (DosError e = windows::PrepareName(to, &target)) return e;
  if (GetFileAttributesA(target.Path) != INVALID_FILE_ATTRIBUTES)
    return windows::OwnError(kErrAccessDenied);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return windows::LastError();
  if (info.nNumberOfLinks != 1) return windows::OwnError(kErrAccessDenied);
  // The open file's own path: it cannot be moved while it is open.
  char path[kPathRoom];
  size_t n = FinalPath(h, path, sizeof path - 1);
  if (n == 0) return windows::OwnError(kErrGeneralFailure);
  path[n] = '\0';
  if (!CreateHardLinkA(target.Path, path, nullptr)) return windows::LastNameError(target);
  return kNoError;
}

DosError NativePlatform::MarkWritten(FileHandle f) {
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrAccessDenied);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return windows::LastError();
  if (info.nNumberOfLinks != 1) return windows::OwnError(kErrAccessDenied);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return SetFileTime(h, nullptr, nullptr, &now) ? kNoError : windows::LastError();
}

// No file system of Windows is known to order a renamed file's data before
// the rename: every file is written out.
DosError NativePlatform::Flush(const ShortString& name, bool replaces) {
  (void)replaces;
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  HANDLE h = CreateFileA(n.Path, GENERIC_WRITE, windows::kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return windows::LastNameError(n);
  DosError e = FlushFileBuffers(h) ? kNoError : windows::LastError();
  CloseHandle(h);
  return e;
}

}  // namespace talvero
