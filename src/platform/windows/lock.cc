// The run's directory locks on Windows: a lock file held open without
// sharing and deleted when it is closed.
#include <cstring>

#include "platform/native_platform.h"
#include "platform/windows/dos_error.h"
#include "platform/windows/dos_name.h"
#include "platform/windows/internal.h"

namespace talvero {

using windows::kShareAll;

namespace {

constexpr size_t kPathRoom = 1024;

}  // namespace

// The lock is a file in the directory, opened without sharing and deleted
// when it is closed: a second run cannot open it while the first holds it,
// and Windows closes it when the process ends, however it ends, so nothing
// is left behind.
LockResult NativePlatform::TryLockDirectory(const ShortString& dir) {
  char path[kPathRoom];
  size_t n = TranslateWindowsName(dir, path);
  if (n == 0) {
    std::memcpy(path, ".", 2);
    n = 1;
  }
  HANDLE d =
      CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (d == INVALID_HANDLE_VALUE) {
    // A directory that does not exist has nothing in it to protect; nor
    // has a name that holds bytes no name may hold, which names no file.
    const DWORD code = GetLastError();
    const bool none = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                      code == ERROR_INVALID_NAME || code == ERROR_BAD_PATHNAME;
    return none ? LockResult::kNoDirectory : LockResult::kUnavailable;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(d, &info) != 0;
  CloseHandle(d);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return LockResult::kUnavailable;
  }
  const unsigned long long index =
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  for (int i = 0; i < lock_count_; ++i) {
    if (locks_[i].Volume == info.dwVolumeSerialNumber && locks_[i].Index == index) {
      return LockResult::kHeld;
    }
  }
  if (lock_count_ == kMaxLocks) return LockResult::kUnavailable;

  const size_t name_len = sizeof kWindowsLockName - 1;
  const bool needs_separator =
      !(path[n - 1] == '\\' || path[n - 1] == '/' || (n == 2 && path[1] == ':'));
  if (n + 1 + name_len >= sizeof path) return LockResult::kUnavailable;
  if (needs_separator) path[n++] = '\\';
  std::memcpy(path + n, kWindowsLockName, name_len + 1);
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return LockResult::kBusy;
    const DWORD attributes = GetFileAttributesA(path);
    // A directory of the lock's name is never a lock another run holds: no
    // run takes the lock until it is removed.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return LockResult::kLockNameTaken;
    }
    // A lock file that is still there was just given up by another run
    // (it goes once that run's last handle is closed): busy for a moment.
    if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES) {
      return LockResult::kBusy;
    }
    return LockResult::kUnavailable;
  }
  locks_[lock_count_++] = HeldLock{h, info.dwVolumeSerialNumber, index};
  return LockResult::kTaken;
}

void NativePlatform::UnlockDirectory() {
  if (lock_count_ == 0) return;
  HeldLock& held = locks_[--lock_count_];
  CloseHandle(static_cast<HANDLE>(held.File));
  held = HeldLock{};
}

DosError NativePlatform::IdentifyDirectory(const ShortString& dir, DirectoryId* id) {
  *id = DirectoryId{};
  char path[kPathRoom];
  if (TranslateWindowsName(dir, path) == 0) std::memcpy(path, ".", 2);
  HANDLE d =
      CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (d == INVALID_HANDLE_VALUE) return windows::LastError();
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(d, &info) != 0;
  const DWORD code = known ? 0 : GetLastError();
  CloseHandle(d);
  if (!known) return windows::SystemError(code);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return windows::OwnError(kErrPathNotFound);
  id->Volume = info.dwVolumeSerialNumber;
  id->Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return kNoError;
}

}  // namespace talvero
