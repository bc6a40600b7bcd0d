// The lock file that stands for flock where flock is refused, with real
// processes: whose lock file is alive, which a killed run left, and what
// may never be removed or waited on.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/native_platform.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

// The users the runs are where the test runs as root: two, so that one's
// processes are another's to the other.
constexpr uid_t kHolderUid = 65533;
constexpr uid_t kRunUid = 65534;

// Runs fn in a child process, as `uid` where the test runs as root, and
// gives its result as the exit code (-1 when it did not exit).
template <typename Fn>
int InChild(uid_t uid, Fn fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) {
      _exit(99);
    }
    _exit(fn());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Takes the lock and ends without giving it up, as a killed run: its lock
// file stays, naming a process that is gone.
int TakeAndDie(const ShortString& dir) {
  auto* run = new NativePlatform;  // never deleted: the lock is not given up
  return run->TryLockDirectory(dir) == LockResult::kTaken ? 0 : 1;
}

void Age(const std::string& path, time_t seconds) {
  struct timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

// The id a lock file of this process holds: machine, process, and the
// moment it started (the 22nd field of /proc/self/stat).
std::string OwnId() {
  char host[128] = {};
  gethostname(host, sizeof host - 1);
  const std::string stat = GetFile("/proc/self/stat");
  size_t at = stat.rfind(')') + 1;
  for (int field = 3; field < 22; ++field) at = stat.find(' ', at + 1);
  const std::string start = stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
  return std::string(host) + " " + std::to_string(getpid()) + " " + start + "\n";
}

class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runs reach the directories through the test's own; they may
    // search and write them but not read them, so flock is refused.
    ASSERT_EQ(0, chmod(dir_.path().c_str(), 0711));
    for (const char* d : {"locked", "spare"}) {
      ASSERT_EQ(0, mkdir(dir_.Join(d).c_str(), 0700));
      ASSERT_EQ(0, chmod(dir_.Join(d).c_str(), 0333));
    }
  }
  void TearDown() override {
    for (const char* d : {"locked", "spare"}) (void)chmod(dir_.Join(d).c_str(), 0700);
  }
  std::string Lock() const { return dir_.Join("locked/TALVERO.LCK"); }
  std::string TakeOver() const { return dir_.Join("locked/TALVERO.LKX"); }
  ShortString Locked() const { return Name(dir_.Join("locked")); }
  // A lock file a killed run left in `spare`, moved to `to`.
  void KilledRunsFile(const std::string& to) const {
    ASSERT_EQ(0, InChild(kHolderUid, [&] { return TakeAndDie(Name(dir_.Join("spare"))); }));
    ASSERT_EQ(0, rename(dir_.Join("spare/TALVERO.LCK").c_str(), to.c_str()));
  }
  // How many tries a new run takes to get the lock, 20 ms apart; 0 when
  // it has none after 50.
  int TriesToTake() const {
    return InChild(kRunUid, [&] {
      NativePlatform run;
      for (int i = 1; i <= 50; ++i) {
        if (run.TryLockDirectory(Locked()) == LockResult::kTaken) return i;
        usleep(20 * 1000);
      }
      return 0;
    });
  }
  TempDir dir_;
};

// A run killed while it took over a killed run's lock leaves its takeover
// file: one whose maker is gone goes at once, one that holds no id (killed
// before writing it) after a few seconds, well inside the wait; a live
// run's is never removed, however old.
TEST_F(LockFileTest, ATakeOverFileOfAKilledRunGoesWellInsideTheWait) {
  static const struct {
    const char* What;
    const char* Maker;  // "killed", "empty" or "alive"
    time_t Age;
    bool Taken;  // within a second
  } cases[] = {
      // clang-format off
      {"its maker is gone", "killed", 0, true},
      {"no id, just made", "empty", 0, false},
      {"no id, made 10 s ago", "empty", 10, true},
      {"its maker lives", "alive", 30, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    KilledRunsFile(Lock());
    const std::string maker = c.Maker;
    if (maker == "killed") {
      KilledRunsFile(TakeOver());
    } else {
      PutFile(TakeOver(), maker == "empty" ? "" : OwnId());
    }
    Age(TakeOver(), c.Age);
    const int tries = TriesToTake();
    if (c.Taken) {
      EXPECT_GE(tries, 1);
      EXPECT_LE(tries, 3);
      EXPECT_FALSE(PathExists(TakeOver()));
    } else {
      EXPECT_EQ(tries, 0);
      EXPECT_TRUE(PathExists(TakeOver()));
    }
    (void)unlink(Lock().c_str());
    (void)unlink(TakeOver().c_str());
  }
}

// What holds a lock name but is no file can never be a run's lock: the
// run is told at once which name it is, never made to wait.
TEST_F(LockFileTest, ALockNameThatIsNoFileIsToldAtOnce) {
  static const struct {
    const char* What;
    const char* Name;  // "LCK" or "LKX"
    char Kind;         // 'd' directory, 'l' link, 'p' FIFO
    LockResult Want;
  } cases[] = {
      // clang-format off
      {"a directory as the lock file", "LCK", 'd', LockResult::kLockNameTaken},
      {"a link as the lock file", "LCK", 'l', LockResult::kLockNameTaken},
      {"a FIFO as the lock file", "LCK", 'p', LockResult::kLockNameTaken},
      {"a directory as the takeover file", "LKX", 'd', LockResult::kTakeOverNameTaken},
      {"a link as the takeover file", "LKX", 'l', LockResult::kTakeOverNameTaken},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const bool takeover = std::string(c.Name) == "LKX";
    // The takeover file is looked at only where a killed run's lock file
    // is taken over.
    if (takeover) KilledRunsFile(Lock());
    const std::string path = takeover ? TakeOver() : Lock();
    const int made = c.Kind == 'd'   ? mkdir(path.c_str(), 0755)
                     : c.Kind == 'l' ? symlink("elsewhere", path.c_str())
                                     : mkfifo(path.c_str(), 0644);
    ASSERT_EQ(0, made);
    EXPECT_EQ(0, InChild(kRunUid, [&] {
                NativePlatform run;
                return run.TryLockDirectory(Locked()) == c.Want ? 0 : 1;
              }));
    (void)rmdir(path.c_str());
    (void)unlink(path.c_str());
    (void)unlink(Lock().c_str());
  }
}

// A run's lock file judged gone and taken over (by its age, as another
// machine's) may be made again in the same inode by its new owner: the
// first run, ending, removes only its own, by what it holds.
TEST_F(LockFileTest, ARunRemovesOnlyItsOwnLockFileThoughTheInodeIsTheSame) {
  int held[2];
  int go[2];
  ASSERT_EQ(0, pipe(held));
  ASSERT_EQ(0, pipe(go));
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kHolderUid) != 0 || setuid(kHolderUid) != 0)) {
      _exit(99);
    }
    char b = 'n';
    {
      NativePlatform run;
      if (run.TryLockDirectory(Locked()) == LockResult::kTaken) b = 'y';
      if (write(held[1], &b, 1) != 1 || read(go[0], &b, 1) != 1) _exit(1);
    }  // the run ends: it gives up its lock
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(1, read(held[0], &b, 1));
  ASSERT_EQ('y', b);
  struct stat before;
  ASSERT_EQ(0, stat(Lock().c_str(), &before));
  // The new owner's id, written into the same inode.
  const std::string new_owner = "another.machine 4242 123456\n";
  const int fd = open(Lock().c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(static_cast<ssize_t>(new_owner.size()), write(fd, new_owner.data(), new_owner.size()));
  close(fd);
  ASSERT_EQ(1, write(go[1], "x", 1));
  int status = 0;
  ASSERT_EQ(first, waitpid(first, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct stat after;
  ASSERT_EQ(0, stat(Lock().c_str(), &after)) << "the new owner's lock file is gone";
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(GetFile(Lock()), new_owner);
  for (int f : {held[0], held[1], go[0], go[1]}) close(f);
}

// Whether this kernel gives each mount of /proc options of its own (5.8 and
// later): before that a hidepid mount would change every /proc of the
// machine.
bool ProcMountsAreSeparate() {
  struct utsname u;
  int major = 0;
  int minor = 0;
  return uname(&u) == 0 && std::sscanf(u.release, "%d.%d", &major, &minor) == 2 &&
         (major > 5 || (major == 5 && minor >= 8));
}

// Under /proc mounted with hidepid=2 a run sees nothing of another user's
// processes: kill() is refused (EPERM) and the start cannot be read. Such a
// process exists: its lock is held while it is young, and a lock file
// older than the longest wait is taken over, as one whose owner cannot be
// told.
TEST_F(LockFileTest, UnderHidepidAnotherUsersLiveRunKeepsItsLock) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root: /proc is mounted with hidepid=2 in a private mount namespace, "
                    "and the runs are two other users";
  }
  if (!ProcMountsAreSeparate()) {
    GTEST_SKIP() << "this kernel shares one set of /proc options among all mounts (before 5.8)";
  }
  int held[2];
  int go[2];
  ASSERT_EQ(0, pipe(held));
  ASSERT_EQ(0, pipe(go));
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kHolderUid) != 0 || setuid(kHolderUid) != 0) {
      _exit(99);
    }
    NativePlatform run;
    char b = run.TryLockDirectory(Locked()) == LockResult::kTaken ? 'y' : 'n';
    if (write(held[1], &b, 1) != 1 || read(go[0], &b, 1) != 1) _exit(1);
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(1, read(held[0], &b, 1));
  ASSERT_EQ('y', b);

  static const struct {
    time_t Age;
    LockResult Want;
  } cases[] = {{0, LockResult::kBusy}, {120, LockResult::kTaken}};
  const std::string holder_proc = "/proc/" + std::to_string(holder) + "/stat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Age);
    Age(Lock(), c.Age);
    // 0: as wanted; 77: no private hidepid mount can be made here; 78:
    // the holder was not hidden.
    const int got = InChild(0, [&] {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
          mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=2") != 0) {
        return 77;
      }
      if (setgroups(0, nullptr) != 0 || setgid(kRunUid) != 0 || setuid(kRunUid) != 0) return 99;
      if (access(holder_proc.c_str(), R_OK) == 0) return 78;
      NativePlatform run;
      return run.TryLockDirectory(Locked()) == c.Want ? 0 : 1;
    });
    if (got == 77) {
      (void)write(go[1], "x", 1);
      (void)waitpid(holder, nullptr, 0);
      GTEST_SKIP() << "no private mount namespace with /proc mounted hidepid=2 can be made here";
    }
    EXPECT_EQ(got, 0);
  }
  ASSERT_EQ(1, write(go[1], "x", 1));
  ASSERT_EQ(holder, waitpid(holder, nullptr, 0));
  for (int f : {held[0], held[1], go[0], go[1]}) close(f);
}

}  // namespace
}  // namespace talvero
