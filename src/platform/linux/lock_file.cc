// The run's lock where flock is refused, on Linux: the file TALVERO.LCK
// made in the directory by an exclusive create, the way BBS software of the
// DOS era shares a network drive. It holds the run's id (machine, process,
// and the moment the process started, so that a process number used again
// is told apart) and goes when the run ends. One that a killed run left is
// taken over: on this machine when its process is gone, from another
// machine once it is older than the longest wait for a lock. Only one run
// at a time takes over, the one that made TALVERO.LKX by an exclusive
// create as well.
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
#include "platform/linux/linux_platform.h"

namespace talvero {

namespace {

constexpr char kLockFileName[] = "TALVERO.LCK";
constexpr char kTakeOverName[] = "TALVERO.LKX";
// The longest a run waits for a lock (run_lock.h): a lock file of another
// machine that is older belongs to a run that is gone.
constexpr time_t kStaleAfterSeconds = 60;

// The moment a process started, in clock ticks since the machine started
// (the 22nd field of /proc/PID/stat); 0 when it cannot be told.
unsigned long long StartOf(long pid) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  // The name in parentheses may hold spaces: the fields count from its end.
  const char* p = std::strrchr(buf, ')');
  if (p == nullptr) return 0;
  ++p;
  for (int field = 3; field < 22; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
  }
  return std::strtoull(p, nullptr, 10);
}

// "host pid start" and a line end.
size_t RunId(char* out, size_t cap) {
  char host[128] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const long pid = static_cast<long>(getpid());
  const int n =
      std::snprintf(out, cap, "%s %ld %llu\n", host[0] != '\0' ? host : "-", pid, StartOf(pid));
  return n > 0 && static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : 0;
}

bool SameEntry(const struct stat& file, const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// Whether the lock file at `path` is a gone run's; *entry is what was
// looked at. A file that cannot be read, or is no regular file, is never
// taken for one.
bool Stale(const char* path, struct stat* entry) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char id[256];
  ssize_t n = -1;
  if (fstat(fd, entry) == 0 && S_ISREG(entry->st_mode)) n = read(fd, id, sizeof id - 1);
  close(fd);
  if (n < 0) return false;
  id[n] = '\0';
  char host[128];
  long pid = 0;
  unsigned long long start = 0;
  char mine[256];
  char my_host[128];
  const bool read_whole = std::sscanf(id, "%127s %ld %llu", host, &pid, &start) == 3 && pid > 0;
  const bool here = read_whole && RunId(mine, sizeof mine) != 0 &&
                    std::sscanf(mine, "%127s", my_host) == 1 && std::strcmp(host, my_host) == 0;
  if (here) {
    // On this machine the run's process tells: gone, or its number used
    // again by a process started at another moment.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    return StartOf(pid) != start;
  }
  // Another machine's run, or a file not yet written whole: by its age.
  return time(nullptr) - entry->st_mtime > kStaleAfterSeconds;
}

// Makes the lock file by an exclusive create and writes the run's id: 0, or
// errno (EEXIST: it is there already).
int CreateLockFile(const char* path, int* fd_out) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  char id[256];
  const size_t n = RunId(id, sizeof id);
  if (posix::WriteAll(fd, id, n) != 0) {
    // The id is what makes the file takeable when the run is gone; an
    // empty one is taken over by its age.
  }
  *fd_out = fd;
  return 0;
}

}  // namespace

LockResult LinuxPlatform::TakeLockFile(const char* dir, HeldLock* held) {
  char lock[sizeof held->LockFile];
  char guard[sizeof held->LockFile];
  if (std::snprintf(lock, sizeof lock, "%s/%s", dir, kLockFileName) >=
          static_cast<int>(sizeof lock) ||
      std::snprintf(guard, sizeof guard, "%s/%s", dir, kTakeOverName) >=
          static_cast<int>(sizeof guard)) {
    return LockResult::kUnavailable;
  }
  int fd = -1;
  int err = CreateLockFile(lock, &fd);
  if (err == EEXIST) {
    struct stat entry;
    if (!Stale(lock, &entry)) return LockResult::kBusy;
    int g = -1;
    const int guard_err = CreateLockFile(guard, &g);
    if (guard_err != 0) {
      // Another run is taking over; one that was killed doing so left its
      // file, which goes once it is as old as a lock file gone stale.
      struct stat st;
      if (guard_err == EEXIST && lstat(guard, &st) == 0 &&
          time(nullptr) - st.st_mtime > kStaleAfterSeconds) {
        (void)unlink(guard);
      }
      return guard_err == EEXIST ? LockResult::kBusy : LockResult::kUnavailable;
    }
    // Still the file judged gone: no other run took over in between.
    if (SameEntry(entry, lock)) (void)unlink(lock);
    err = CreateLockFile(lock, &fd);
    close(g);
    (void)unlink(guard);
  }
  if (err == EEXIST) return LockResult::kBusy;
  if (err != 0) return LockResult::kUnavailable;
  held->Fd = fd;
  std::memcpy(held->LockFile, lock, sizeof lock);
  return LockResult::kTaken;
}

void LinuxPlatform::Release(HeldLock* held) {
  struct stat st;
  // A lock file goes only while it is still this run's own.
  if (held->LockFile[0] != '\0' && fstat(held->Fd, &st) == 0 && SameEntry(st, held->LockFile)) {
    (void)unlink(held->LockFile);
  }
  close(held->Fd);
  *held = HeldLock{};
}

void LinuxPlatform::UnlockDirectory() {
  if (lock_count_ > 0) Release(&locks_[--lock_count_]);
}

void LinuxPlatform::ReleaseLocks() {
  while (lock_count_ > 0) UnlockDirectory();
}

}  // namespace talvero
