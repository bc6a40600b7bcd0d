// Files by DOS-style name on Windows. Every open shares reading, writing
// and deleting with other programs (deny none), so the BBS and the mailer
// may keep their files open and write to them.
#include <cstring>

#include "platform/dos_error.h"
#include "platform/native_platform.h"
#include "platform/windows/dos_error.h"
#include "platform/windows/internal.h"
#include "platform/windows/system_message.h"

namespace talvero {

namespace windows {

namespace {

HANDLE open_files[kMaxOpenFiles];
bool table_ready = false;

void ReadyTable() {
  if (table_ready) return;
  for (HANDLE& h : open_files) h = INVALID_HANDLE_VALUE;
  table_ready = true;
}

bool IsDirectory(const char* path, size_t n) {
  char dir[kWindowsNameMax + 2];
  if (n == 0) return true;  // the current directory
  std::memcpy(dir, path, n);
  dir[n] = '\0';
  DWORD a = GetFileAttributesA(dir);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

DosError AddFile(HANDLE h, FileHandle* out) {
  ReadyTable();
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (open_files[i] == INVALID_HANDLE_VALUE) {
      open_files[i] = h;
      *out = i;
      return kNoError;
    }
  }
  CloseHandle(h);
  *out = kNoFile;
  return OwnError(kErrTooManyOpenFiles);
}

HANDLE FileOf(FileHandle f) {
  ReadyTable();
  if (f < 0 || f >= kMaxOpenFiles) return INVALID_HANDLE_VALUE;
  return open_files[f];
}

HANDLE RemoveFile(FileHandle f) {
  HANDLE h = FileOf(f);
  if (h != INVALID_HANDLE_VALUE) open_files[f] = INVALID_HANDLE_VALUE;
  return h;
}

DosError PrepareName(const ShortString& name, Name* out) {
  out->Length = TranslateWindowsName(name, out->Path);
  if (out->Length == 0) return OwnError(kErrFileNotFound);
  switch (FindRefusedByte(out->Path, out->Length)) {
    case RefusedByte::kNone:
      return kNoError;
    case RefusedByte::kInLastComponent: {
      size_t dir = DirectoryPartLength(out->Path, out->Length);
      return OwnError(IsDirectory(out->Path, dir) ? kErrFileNotFound : kErrPathNotFound);
    }
    case RefusedByte::kInDirectory:
      break;
  }
  return OwnError(kErrPathNotFound);
}

namespace {

// The last failure of a file call, when Windows reported it.
struct Failure {
  DWORD Code = 0;
  DosError Error;
  bool Known = false;
};
Failure last_failure;

}  // namespace

DosError SystemError(DWORD code) {
  const DosError error = DosErrorFromWindows(code);
  last_failure = Failure{code, error, true};
  return error;
}

DosError OwnError(DosError error) {
  last_failure = Failure{};
  return error;
}

bool LastFailure(DWORD* code, DosError* error) {
  *code = last_failure.Code;
  *error = last_failure.Error;
  return last_failure.Known;
}

DosError NameError(DWORD code, const Name& name) {
  (void)name;
  return SystemError(code);
}

DosError LastNameError(const Name& name) { return NameError(GetLastError(), name); }

DosError LastError() { return SystemError(GetLastError()); }

DosError AttributesOf(const Name& name, EntryAttributes* out) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(name.Path, GetFileExInfoStandard, &a)) return LastNameError(name);
  out->Attributes = a.dwFileAttributes;
  out->Bytes = (static_cast<ULONGLONG>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  out->Written = a.ftLastWriteTime;
  return kNoError;
}

bool AttributesOfTarget(const char* path, EntryAttributes* out) {
  HANDLE h =
      CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!known) return false;
  out->Attributes = info.dwFileAttributes;
  out->Bytes = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  out->Written = info.ftLastWriteTime;
  return true;
}

LocalDate LocalDateOf(const FILETIME& t) {
  LocalDate date;
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (!FileTimeToSystemTime(&t, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return date;
  }
  date.Year = local.wYear;
  date.Month = local.wMonth;
  date.Day = local.wDay;
  return date;
}

size_t ToFileCodePage(const wchar_t* w, size_t wn, char* out, size_t cap) {
  if (wn == 0) return 0;
  UINT cp = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  int got = WideCharToMultiByte(cp, 0, w, static_cast<int>(wn), out, static_cast<int>(cap), nullptr,
                                nullptr);
  return got <= 0 ? 0 : static_cast<size_t>(got);
}

}  // namespace windows

namespace {

constexpr int32_t kLargestSize = 2147483647;

enum class OpenKind { kAnyButDirectory, kRegularOnly };

// Opens the file of a DOS-style name. A directory is not a file (Windows
// refuses to open it as one, error 5); kRegularOnly also turns away devices
// and pipes, which would hold up the run or feed it without end.
DosError OpenName(const ShortString& name, DWORD access, DWORD disposition, FileHandle* out,
                  OpenKind kind = OpenKind::kAnyButDirectory) {
  *out = kNoFile;
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  HANDLE h = CreateFileA(n.Path, access, windows::kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return windows::LastNameError(n);
  if (kind == OpenKind::kRegularOnly && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return windows::OwnError(kErrAccessDenied);
  }
  return windows::AddFile(h, out);
}

// The access of a DOS open mode (its low three bits: 0 read, 1 write,
// 2 read and write); the sharing bits need nothing, every open is deny none.
DWORD AccessOf(uint8_t open_mode) {
  switch (open_mode & 0x07) {
    case 1:
      return GENERIC_WRITE;
    case 2:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

}  // namespace

NativePlatform::NativePlatform() { SetFileApisToOEM(); }

ShortString NativePlatform::SystemReason(DosError error) {
  DWORD code = 0;
  DosError given;
  if (!windows::LastFailure(&code, &given) || given != error) return ShortString();
  char text[255];
  const size_t n = windows::SystemMessage437(code, text, sizeof text);
  return ShortString::FromBytes(text, n);
}

NativePlatform::~NativePlatform() {
  for (int i = 0; i < lock_count_; ++i) CloseHandle(static_cast<HANDLE>(locks_[i].File));
}

DosError NativePlatform::OpenExisting(const ShortString& name, uint8_t open_mode, FileHandle* out) {
  return OpenName(name, AccessOf(open_mode), OPEN_EXISTING, out, OpenKind::kRegularOnly);
}

DosError NativePlatform::OpenText(const ShortString& name, FileHandle* out) {
  return OpenName(name, GENERIC_READ, OPEN_EXISTING, out);
}

DosError NativePlatform::Create(const ShortString& name, FileHandle* out) {
  // An existing file is truncated in place, as a DOS create does: it keeps
  // its spelling and its attributes, and a read-only file fails.
  if (DosError e = OpenName(name, GENERIC_WRITE, OPEN_ALWAYS, out)) return e;
  HANDLE h = windows::FileOf(*out);
  if (!SetEndOfFile(h)) {
    DosError e = windows::LastError();
    CloseHandle(windows::RemoveFile(*out));
    *out = kNoFile;
    return e;
  }
  return kNoError;
}

namespace {

// Reads until n bytes are in or the file ends, from the file's position or,
// with `at` not negative, from that offset (which moves the file pointer).
DosError ReadFully(HANDLE h, int64_t at, void* buf, size_t n, size_t* got) {
  char* into = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    size_t want = n - done;
    DWORD chunk = want > 0x40000000 ? 0x40000000 : static_cast<DWORD>(want);
    OVERLAPPED where = {};
    if (at >= 0) {
      const uint64_t from = static_cast<uint64_t>(at) + done;
      where.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
      where.OffsetHigh = static_cast<DWORD>(from >> 32);
    }
    DWORD r = 0;
    if (!ReadFile(h, into + done, chunk, &r, at >= 0 ? &where : nullptr)) {
      DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) break;
      *got = done;
      return windows::SystemError(code);
    }
    if (r == 0) break;
    done += r;
  }
  *got = done;
  return kNoError;
}

}  // namespace

DosError NativePlatform::Read(FileHandle f, void* buf, size_t n, size_t* got) {
  *got = 0;
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrGeneralFailure);
  return ReadFully(h, -1, buf, n, got);
}

DosError NativePlatform::Write(FileHandle f, const void* buf, size_t n, size_t* put) {
  *put = 0;
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrGeneralFailure);
  const char* from = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    size_t want = n - done;
    DWORD chunk = want > 0x40000000 ? 0x40000000 : static_cast<DWORD>(want);
    DWORD w = 0;
    if (!WriteFile(h, from + done, chunk, &w, nullptr)) {
      done += w;
      *put = done;
      return windows::LastError();
    }
    if (w == 0) {
      *put = done;
      return windows::OwnError(kErrDiskFull);
    }
    done += w;
  }
  *put = done;
  return kNoError;
}

DosError NativePlatform::Close(FileHandle f) {
  HANDLE h = windows::RemoveFile(f);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrGeneralFailure);
  if (!CloseHandle(h)) return windows::LastError();
  return kNoError;
}

DosError NativePlatform::FindEntry(const ShortString& name, int32_t* size) {
  *size = 0;
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  windows::EntryAttributes a;
  if (DosError e = windows::AttributesOf(n, &a)) return e;
  // A link counts with what it leads to; a link that leads nowhere is
  // still an entry, so that it can be erased.
  if ((a.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      !windows::AttributesOfTarget(n.Path, &a)) {
    return kNoError;
  }
  if ((a.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *size = a.Bytes > static_cast<ULONGLONG>(kLargestSize) ? kLargestSize
                                                           : static_cast<int32_t>(a.Bytes);
  }
  return kNoError;
}

// The system matches names without regard to case itself: each name is
// one look-up of its attributes, which costs no more than a listing.
DosError NativePlatform::FindNamesIn(const ShortString& dir, const char* const* names, int count,
                                     bool* found) {
  for (int i = 0; i < count; ++i) {
    found[i] = false;
    if (dir.length() + std::strlen(names[i]) > kDosNameMax) return kErrPathNotFound;
  }
  for (int i = 0; i < count; ++i) {
    windows::Name n;
    if (DosError e = windows::PrepareName(dir + names[i], &n)) return e;
    windows::EntryAttributes a;
    const DosError e = windows::AttributesOf(n, &a);
    if (e == kErrFileNotFound) continue;
    if (e) return e;
    found[i] = true;
  }
  return kNoError;
}

DosError NativePlatform::ClearAttributes(const ShortString& name) {
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  DWORD a = GetFileAttributesA(n.Path);
  if (a == INVALID_FILE_ATTRIBUTES) return windows::LastNameError(n);
  // A link is erased as it is: its target's attributes stay as they are.
  if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kNoError;
  // A directory is never erased, so its attributes are left alone.
  if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return windows::OwnError(kErrAccessDenied);
  constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  if ((a & kDosAttributes) == 0) return kNoError;
  // FILE_ATTRIBUTE_NORMAL stands only alone.
  DWORD kept =
      a & (FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY);
  if (!SetFileAttributesA(n.Path, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)) {
    return windows::LastNameError(n);
  }
  return kNoError;
}

DosError NativePlatform::Erase(const ShortString& name) {
  windows::Name n;
  if (DosError e = windows::PrepareName(name, &n)) return e;
  // DeleteFile never removes a directory (error 5).
  if (!DeleteFileA(n.Path)) return windows::LastNameError(n);
  return kNoError;
}

DosError NativePlatform::Rename(const ShortString& from, const ShortString& to) {
  windows::Name source;
  if (DosError e = windows::PrepareName(from, &source)) return e;
  if (GetFileAttributesA(source.Path) == INVALID_FILE_ATTRIBUTES)
    return windows::LastNameError(source);
  windows::Name target;
  if (DosError e = windows::PrepareName(to, &target)) return e;
  // Without MOVEFILE_REPLACE_EXISTING an existing name fails (error 5).
  if (!MoveFileExA(source.Path, target.Path, 0)) return windows::LastNameError(target);
  return kNoError;
}

DosError NativePlatform::SizeOfOpen(FileHandle f, int64_t* size) {
  *size = 0;
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrGeneralFailure);
  LARGE_INTEGER n;
  if (!GetFileSizeEx(h, &n)) return windows::LastError();
  *size = static_cast<int64_t>(n.QuadPart);
  return kNoError;
}

DosError NativePlatform::ReadAt(FileHandle f, int64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE || offset < 0) return windows::OwnError(kErrGeneralFailure);
  // A read at an offset moves the file pointer of a handle opened for
  // synchronous use: it is put back afterwards, for Read.
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER was;
  if (!SetFilePointerEx(h, zero, &was, FILE_CURRENT)) return windows::LastError();
  DosError error = ReadFully(h, offset, buf, n, got);
  if (!SetFilePointerEx(h, was, nullptr, FILE_BEGIN) && !error) {
    error = windows::LastError();
  }
  return error;
}

DosError NativePlatform::StampOfOpen(FileHandle f, FileStamp* stamp) {
  *stamp = FileStamp{};
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE) return windows::OwnError(kErrGeneralFailure);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return windows::LastError();
  stamp->Volume = info.dwVolumeSerialNumber;
  stamp->Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp->Size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  stamp->Written =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  return kNoError;
}

// The allocated ranges of a sparse file (FSCTL_QUERY_ALLOCATED_RANGES);
// a file that is not sparse has no holes.
DosError NativePlatform::DataRange(FileHandle f, int64_t from, int64_t* data, int64_t* hole) {
  *data = from;
  *hole = from;
  HANDLE h = windows::FileOf(f);
  if (h == INVALID_HANDLE_VALUE || from < 0) return windows::OwnError(kErrGeneralFailure);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return windows::LastError();
  const int64_t size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  if (from >= size) return kNoError;
  *hole = size;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) == 0) return kNoError;
  FILE_ALLOCATED_RANGE_BUFFER asked;
  asked.FileOffset.QuadPart = from;
  asked.Length.QuadPart = size - from;
  FILE_ALLOCATED_RANGE_BUFFER first;
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(h, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &first,
                                  sizeof first, &got, nullptr);
  // ERROR_MORE_DATA: more ranges follow the first, which is all that is
  // asked for. Any other failure tells nothing of holes.
  if (!ok && GetLastError() != ERROR_MORE_DATA) return kNoError;
  if (got < sizeof first) {
    *data = size;
    return kNoError;
  }
  const int64_t start = first.FileOffset.QuadPart;
  const int64_t end = start + first.Length.QuadPart;
  *data = start > from ? (start < size ? start : size) : from;
  *hole = end > *data && end < size ? end : size;
  return kNoError;
}

}  // namespace talvero
