// The run's lock where flock is refused, on Linux: the file TALVERO.LCK
// made in the directory by an exclusive create, the way BBS software of the
// DOS era shares a network drive. It holds the run's id (machine, process,
// and the moment the process started, so that a process number used again
// is told apart) and goes when the run ends. One that a killed run left is
// taken over: on this machine when its process is gone, and otherwise
// (another machine's, or a process whose start cannot be read, as under
// /proc mounted with hidepid) once it is older than the longest wait for a
// lock. Only one run at a time takes over, the one that made TALVERO.LKX by
// an exclusive create as well; that file holds its maker's id too, and one
// that a run killed during a takeover left goes by the same rules, but
// after a few seconds instead of the longest wait, since a takeover lasts
// a moment. A file is removed only while it is still the one judged: the
// same device and inode, and the same id (a new owner's file may have the
// inode of the one that was removed).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/linux/internal.h"
#include "platform/native_platform.h"

namespace talvero {

namespace {

// The longest a run waits for a lock (run_lock.h): a lock file of another
// machine that is older belongs to a run that is gone.
constexpr time_t kStaleAfterSeconds = 60;
// A takeover lasts a moment: a takeover file older than this, whose maker
// cannot be seen to live, was left by a killed run. Well inside the wait,
// so that the runs waiting meanwhile still get the lock.
constexpr time_t kTakeOverStaleAfterSeconds = 5;

constexpr size_t kIdMax = 256;

// The moment a process started, in clock ticks since the machine started
// (the 22nd field of /proc/PID/stat): false when it cannot be read (the
// process is gone, or hidden, as /proc mounted with hidepid hides the
// processes of other users).
bool StartOf(long pid, unsigned long long* start) {
  *start = 0;
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  // The name in parentheses may hold spaces: the fields count from its end.
  const char* p = std::strrchr(buf, ')');
  if (p == nullptr) return false;
  ++p;
  for (int field = 3; field < 22; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
  }
  char* end = nullptr;
  *start = std::strtoull(p, &end, 10);
  return end != p && *start != 0;
}

bool HostName(char* host, size_t cap) {
  std::memset(host, 0, cap);
  return gethostname(host, cap - 1) == 0 && host[0] != '\0';
}

// "host pid start" and a line end; start 0 when it cannot be read.
size_t RunId(char* out, size_t cap) {
  char host[128];
  if (!HostName(host, sizeof host)) std::memcpy(host, "-", 2);
  const long pid = static_cast<long>(getpid());
  unsigned long long start = 0;
  (void)StartOf(pid, &start);
  const int n = std::snprintf(out, cap, "%s %ld %llu\n", host, pid, start);
  return n > 0 && static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : 0;
}

// What a lock name holds, read through a descriptor of its own.
enum class Seen : uint8_t {
  kNothing,     // no entry of the name
  kFile,        // a regular file, read: Entry and Id
  kUnreadable,  // a regular file that cannot be read
  kNoFile,      // a directory, a link, a FIFO, a device, ...
};
struct Look {
  struct stat Entry;
  char Id[kIdMax];
  size_t Length;
};

Seen LookAt(const char* path, Look* look) {
  look->Length = 0;
  // The entry itself, not where a link leads: nothing but a regular file
  // is opened, so no FIFO or device is ever read.
  if (lstat(path, &look->Entry) != 0) return errno == ENOENT ? Seen::kNothing : Seen::kUnreadable;
  if (!S_ISREG(look->Entry.st_mode)) return Seen::kNoFile;
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Seen::kNothing;
    return errno == ELOOP ? Seen::kNoFile : Seen::kUnreadable;
  }
  Seen seen = Seen::kUnreadable;
  if (fstat(fd, &look->Entry) == 0) {
    if (!S_ISREG(look->Entry.st_mode)) {
      seen = Seen::kNoFile;
    } else {
      const ssize_t n = read(fd, look->Id, sizeof look->Id - 1);
      if (n >= 0) {
        look->Length = static_cast<size_t>(n);
        seen = Seen::kFile;
      }
    }
  }
  close(fd);
  look->Id[look->Length] = '\0';
  return seen;
}

// Whether the file looked at is a gone run's. On this machine its process
// tells: gone, or its number used again by a process started at another
// moment. A process that exists but cannot be looked into (kill() refused
// with EPERM, its start hidden) is taken for alive, and the file's age
// decides, as for another machine's file or one not yet written whole.
bool Stale(const Look& look, time_t stale_after) {
  char host[128];
  long pid = 0;
  unsigned long long start = 0;
  char my_host[128];
  const bool read_whole =
      std::sscanf(look.Id, "%127s %ld %llu", host, &pid, &start) == 3 && pid > 0;
  if (read_whole && HostName(my_host, sizeof my_host) && std::strcmp(host, my_host) == 0) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    unsigned long long now = 0;
    if (start != 0 && StartOf(pid, &now)) return now != start;
  }
  return time(nullptr) - look.Entry.st_mtime > stale_after;
}

// Whether path is still the file looked at: the same device and inode,
// holding the same id.
bool StillThere(const char* path, const Look& was) {
  Look now;
  return LookAt(path, &now) == Seen::kFile && now.Entry.st_dev == was.Entry.st_dev &&
         now.Entry.st_ino == was.Entry.st_ino && now.Length == was.Length &&
         std::memcmp(now.Id, was.Id, was.Length) == 0;
}

// Makes the lock file by an exclusive create and writes the run's id into
// it, and into *mine: 0, or errno (EEXIST: it is there already).
int CreateLockFile(const char* path, int* fd_out, Look* mine) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  const size_t n = RunId(mine->Id, sizeof mine->Id);
  if (fstat(fd, &mine->Entry) != 0) std::memset(&mine->Entry, 0, sizeof mine->Entry);
  // The id is what makes the file takeable when the run is gone; one not
  // written whole (a full disk) is taken over by its age.
  size_t put = 0;
  (void)posix::WriteAll(fd, mine->Id, n, &put);
  mine->Length = put;
  mine->Id[put] = '\0';
  *fd_out = fd;
  return 0;
}

// Removes this run's own file, which it made through fd and wrote the
// first `written` bytes of its id into, while it is still that.
void RemoveOwn(const char* path, int fd, size_t written) {
  Look mine;
  const size_t n = RunId(mine.Id, sizeof mine.Id);
  mine.Length = written < n ? written : n;
  if (fstat(fd, &mine.Entry) == 0 && StillThere(path, mine)) (void)unlink(path);
}

}  // namespace

LockResult SystemState::TakeLockFile(const char* dir, HeldLock* held) {
  char lock[sizeof held->LockFile];
  char guard[sizeof held->LockFile];
  if (std::snprintf(lock, sizeof lock, "%s/%s", dir, kLockFileName) >=
          static_cast<int>(sizeof lock) ||
      std::snprintf(guard, sizeof guard, "%s/%s", dir, kTakeOverName) >=
          static_cast<int>(sizeof guard)) {
    return LockResult::kUnavailable;
  }
  int fd = -1;
  Look mine;
  int err = CreateLockFile(lock, &fd, &mine);
  if (err == EEXIST) {
    Look seen;
    switch (LookAt(lock, &seen)) {
      case Seen::kNothing:  // given up just now: the next try takes it
      case Seen::kUnreadable:
        return LockResult::kBusy;
      case Seen::kNoFile:
        return LockResult::kLockNameTaken;
      case Seen::kFile:
        break;
    }
    if (!Stale(seen, kStaleAfterSeconds)) return LockResult::kBusy;
    int g = -1;
    Look taking;
    const int guard_err = CreateLockFile(guard, &g, &taking);
    if (guard_err == EEXIST) {
      // Another run is taking over, or one that was killed doing so left
      // its file.
      Look other;
      const Seen kind = LookAt(guard, &other);
      if (kind == Seen::kNoFile) return LockResult::kTakeOverNameTaken;
      if (kind == Seen::kFile && Stale(other, kTakeOverStaleAfterSeconds) &&
          StillThere(guard, other)) {
        (void)unlink(guard);
      }
      return LockResult::kBusy;
    }
    if (guard_err != 0) return LockResult::kUnavailable;
    // Still the file judged gone: no other run took over in between.
    if (StillThere(lock, seen)) (void)unlink(lock);
    err = CreateLockFile(lock, &fd, &mine);
    RemoveOwn(guard, g, taking.Length);
    close(g);
  }
  if (err == EEXIST) return LockResult::kBusy;
  if (err != 0) return LockResult::kUnavailable;
  held->Fd = fd;
  held->IdLength = mine.Length;
  std::memcpy(held->LockFile, lock, sizeof lock);
  return LockResult::kTaken;
}

void SystemState::Release(HeldLock* held) {
  // A lock file goes only while it is still this run's own.
  if (held->LockFile[0] != '\0') RemoveOwn(held->LockFile, held->Fd, held->IdLength);
  close(held->Fd);
  *held = HeldLock{};
}

void NativePlatform::UnlockDirectory() {
  if (lock_count_ > 0) Release(&locks_[--lock_count_]);
}

void SystemState::ReleaseLocks() {
  while (lock_count_ > 0) Release(&locks_[--lock_count_]);
}

}  // namespace talvero
