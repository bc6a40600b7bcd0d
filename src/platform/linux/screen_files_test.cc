#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/dos_error.h"
#include "platform/linux/internal.h"
#include "platform/native_platform.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

class ScreenFilesLinuxTest : public ::testing::Test {
 protected:
  ShortString At(const std::string& name) const { return Name(dir_.path() + "/" + name); }
  std::string Path(const std::string& name) const { return dir_.Join(name); }
  TempDir dir_;
  NativePlatform sys_;
};

TEST_F(ScreenFilesLinuxTest, InspectTellsKindSizeLinksAndDate) {
  PutFile(Path("file"), "12345");
  ASSERT_EQ(0, mkdir(Path("dir").c_str(), 0755));
  ASSERT_EQ(0, symlink("file", Path("link").c_str()));
  ASSERT_EQ(0, symlink("gone", Path("dangling").c_str()));
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  const LocalDate today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};

  static const struct {
    const char* Name;
    EntryKind Kind;
    int32_t Size;
    bool IsLink, Dangling;
  } cases[] = {
      // clang-format off
      {"FILE", EntryKind::kFile, 5, false, false},
      {"dir", EntryKind::kDirectory, 0, false, false},
      {"link", EntryKind::kFile, 5, true, false},
      {"dangling", EntryKind::kOther, 0, true, true},
      {"fifo", EntryKind::kOther, 0, false, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    EntryInfo info;
    ASSERT_EQ(kNoError, sys_.Inspect(At(c.Name), &info)) << c.Name;
    EXPECT_EQ(info.Kind, c.Kind) << c.Name;
    EXPECT_EQ(info.Size, c.Size) << c.Name;
    EXPECT_EQ(info.IsLink, c.IsLink) << c.Name;
    EXPECT_EQ(info.Dangling, c.Dangling) << c.Name;
    EXPECT_FALSE(info.ForeignLink) << c.Name;
    EXPECT_TRUE(info.Modified == today) << c.Name;
  }
}

// A link is foreign when another user than the one running owns it; root's
// links are the system's own. Tried as an ordinary user when we are root.
TEST_F(ScreenFilesLinuxTest, LinksOfOtherUsersAreForeignButRootsAreNot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
  ASSERT_EQ(0, chmod(dir_.path().c_str(), 0755));
  ASSERT_EQ(0, symlink("x", Path("roots").c_str()));
  ASSERT_EQ(0, symlink("x", Path("nobodys").c_str()));
  ASSERT_EQ(0, lchown(Path("nobodys").c_str(), 65534, 65534));
  ASSERT_EQ(0, symlink("x", Path("others").c_str()));
  ASSERT_EQ(0, lchown(Path("others").c_str(), 65533, 65533));
  PutFile(Path("readonly"), "r");
  ASSERT_EQ(0, chmod(Path("readonly").c_str(), 0444));

  EntryInfo info;
  ASSERT_EQ(kNoError, sys_.Inspect(At("nobodys"), &info));
  EXPECT_TRUE(info.ForeignLink) << "another user's link, seen by root";
  ASSERT_EQ(kNoError, sys_.Inspect(At("roots"), &info));
  EXPECT_FALSE(info.ForeignLink);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(97);
    int code = 0;
    EntryInfo seen;
    if (sys_.Inspect(At("roots"), &seen) != kNoError || seen.ForeignLink) code |= 1;
    if (sys_.Inspect(At("nobodys"), &seen) != kNoError || seen.ForeignLink) code |= 2;
    if (sys_.Inspect(At("others"), &seen) != kNoError || !seen.ForeignLink) code |= 4;
    // Root's read-only file is not ours to write.
    if (sys_.Inspect(At("readonly"), &seen) != kNoError || seen.Writable) code |= 8;
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 97) GTEST_SKIP() << "cannot change to another user here";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: root's link, 2: own link, 4: another's link, 8: read-only";
}

// A link is an entry of the name: a new screen is not made through it.
TEST_F(ScreenFilesLinuxTest, CreateNewNeverFollowsALink) {
  ASSERT_EQ(0, symlink("target", Path("link").c_str()));
  FileHandle f = kNoFile;
  EXPECT_EQ(kErrAccessDenied, sys_.CreateNew(At("LINK"), &f));
  EXPECT_EQ(kNoFile, f);
  EXPECT_FALSE(PathExists(Path("target")));
  EXPECT_EQ("link", ListDir(dir_.path()));
}

TEST_F(ScreenFilesLinuxTest, ReplaceKeepsTheOldEntrysNameAndPermissions) {
  PutFile(Path("todays.asc"), "old");
  ASSERT_EQ(0, chmod(Path("todays.asc").c_str(), 0640));
  PutFile(Path("TODAYS.BAK"), "new");
  ASSERT_EQ(0, chmod(Path("TODAYS.BAK").c_str(), 0600));
  EXPECT_EQ(kNoError, sys_.Replace(At("TODAYS.BAK"), At("TODAYS.ASC")));
  EXPECT_EQ("todays.asc", ListDir(dir_.path()));
  EXPECT_EQ("new", GetFile(Path("todays.asc")));
  EXPECT_EQ(0640u, ModeOf(Path("todays.asc")));
}

// A second name for the old screen takes no space and is made from the
// open file; a file with two names keeps its permissions when one of them
// replaces another file.
TEST_F(ScreenFilesLinuxTest, HardLinkAndMarkWrittenThroughTheOpenFile) {
  PutFile(Path("TODAYS.ASC"), "yesterday");
  ASSERT_EQ(0, chmod(Path("TODAYS.ASC").c_str(), 0644));
  PutFile(Path("YSTERDAY.ASC"), "older");
  ASSERT_EQ(0, chmod(Path("YSTERDAY.ASC").c_str(), 0600));
  struct timespec old_times[2] = {{946728000, 0}, {946728000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, Path("TODAYS.ASC").c_str(), old_times, 0));

  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys_.OpenScreen(At("todays.asc"), &f));
  ASSERT_EQ(kNoError, sys_.HardLink(f, At("YSTERDAY.NEW")));
  // Linking leaves the time as it was: until yesterday's name is in place,
  // the old screen's date still tells the next run that a day has passed.
  EntryInfo info;
  ASSERT_EQ(kNoError, sys_.Inspect(At("YSTERDAY.NEW"), &info));
  EXPECT_EQ(info.Modified.Year, 2000);
  ASSERT_EQ(kNoError, sys_.Close(f));
  ASSERT_EQ(kNoError, sys_.Replace(At("YSTERDAY.NEW"), At("YSTERDAY.ASC")));
  EXPECT_EQ("yesterday", GetFile(Path("YSTERDAY.ASC")));
  EXPECT_EQ(0644u, ModeOf(Path("TODAYS.ASC")));
  EXPECT_EQ("TODAYS.ASC YSTERDAY.ASC", ListDir(dir_.path()));
}

// A name swapped for a link to a file elsewhere: no operation follows it,
// and the file elsewhere keeps its permissions, time, count of names and
// bytes.
TEST_F(ScreenFilesLinuxTest, ALinkWhereAScreenFileWasIsNeverFollowed) {
  TempDir outside;
  const std::string secret = outside.Join("secret");
  PutFile(secret, "private");
  ASSERT_EQ(0, chmod(secret.c_str(), 0600));
  struct timespec old_times[2] = {{946728000, 0}, {946728000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, secret.c_str(), old_times, 0));
  PutFile(Path("WELCOME1.ASC"), "old");
  ASSERT_EQ(0, chmod(Path("WELCOME1.ASC").c_str(), 0644));
  ASSERT_EQ(0, symlink(secret.c_str(), Path("WELCOME1.NEW").c_str()));

  static const struct {
    const char* Operation;
    DosError Error;
  } cases[] = {
      {"OpenScreen", kErrAccessDenied},
      {"Flush", kErrAccessDenied},
      {"Replace", kErrAccessDenied},
      {"ClearAttributes", kNoError},  // a link has no attributes to clear
  };
  for (const auto& c : cases) {
    const std::string op = c.Operation;
    DosError e;
    FileHandle f = kNoFile;
    if (op == "OpenScreen") e = sys_.OpenScreen(At("WELCOME1.NEW"), &f);
    if (op == "Flush") e = sys_.Flush(At("WELCOME1.NEW"), false);
    if (op == "Replace") e = sys_.Replace(At("WELCOME1.NEW"), At("WELCOME1.ASC"));
    if (op == "ClearAttributes") e = sys_.ClearAttributes(At("WELCOME1.NEW"));
    EXPECT_EQ(c.Error, e) << op;
    EXPECT_EQ(kNoFile, f) << op;
    struct stat st;
    ASSERT_EQ(0, stat(secret.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777) << op;
    EXPECT_EQ(946728000, st.st_mtime) << op;
    EXPECT_EQ(1u, st.st_nlink) << op;
    EXPECT_EQ("private", GetFile(secret)) << op;
    EXPECT_EQ("old", GetFile(Path("WELCOME1.ASC"))) << op;
  }
  // Nor is a FIFO a screen file to open.
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  FileHandle f = kNoFile;
  EXPECT_EQ(kErrAccessDenied, sys_.OpenScreen(At("fifo"), &f));
  EXPECT_EQ(kNoFile, f);
}

TEST_F(ScreenFilesLinuxTest, LinkTargetIsTheFullPathALinkLeadsTo) {
  ASSERT_EQ(0, mkdir(Path("real").c_str(), 0755));
  ASSERT_EQ(0, symlink("real", Path("via").c_str()));
  PutFile(Path("real/screen"), "s");
  ASSERT_EQ(0, symlink("via/screen", Path("relative").c_str()));
  ASSERT_EQ(0, symlink("relative", Path("chain").c_str()));
  ASSERT_EQ(0, symlink((dir_.path() + "/via/none").c_str(), Path("dangling").c_str()));
  ASSERT_EQ(0, symlink("loop", Path("loop").c_str()));
  ASSERT_EQ(0, symlink(("/" + std::string(80, 'd') + "/x").c_str(), Path("far").c_str()));
  char real[4096];
  ASSERT_NE(nullptr, realpath(dir_.path().c_str(), real));
  const std::string base = real;

  static const struct {
    const char* Name;
    DosError Error;
    const char* Target;  // below the test directory
  } cases[] = {
      // clang-format off
      {"relative", kNoError, "/real/screen"},
      {"chain", kNoError, "/real/screen"},
      {"dangling", kNoError, "/real/none"},
      {"loop", kErrPathNotFound, ""},
      {"far", kErrPathNotFound, ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    ShortString target;
    EXPECT_EQ(c.Error, sys_.LinkTarget(At(c.Name), &target)) << c.Name;
    if (c.Error == kNoError) {
      EXPECT_EQ(std::string(target.view()), base + c.Target) << c.Name;
    }
  }
}

// The lock is the kernel's: another process finds it held until this one
// lets go of it, and a directory that does not exist needs none.
TEST_F(ScreenFilesLinuxTest, DirectoryLockIsHeldAgainstOtherProcesses) {
  int ready[2];
  int go[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(go));
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    NativePlatform other;
    char b = other.TryLockDirectory(At("")) == LockResult::kTaken ? 'y' : 'n';
    if (write(ready[1], &b, 1) != 1) _exit(1);
    if (read(go[0], &b, 1) != 1) _exit(1);
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(1, read(ready[0], &b, 1));
  ASSERT_EQ('y', b);
  EXPECT_EQ(LockResult::kBusy, sys_.TryLockDirectory(Name(dir_.path())));
  EXPECT_EQ(LockResult::kBusy, sys_.TryLockDirectory(Name(dir_.path() + "/")));
  ASSERT_EQ(1, write(go[1], "x", 1));
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_EQ(LockResult::kTaken, sys_.TryLockDirectory(Name(dir_.path())));
  EXPECT_EQ(LockResult::kHeld, sys_.TryLockDirectory(Name(dir_.path() + "/.")));
  EXPECT_EQ(LockResult::kNoDirectory, sys_.TryLockDirectory(At("none")));
  // Given up, it is another process's to take.
  sys_.UnlockDirectory();
  pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    NativePlatform other;
    _exit(other.TryLockDirectory(At("")) == LockResult::kTaken ? 0 : 1);
  }
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock given up is free";
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// Runs fn in a child process, as another user (nobody) where the test runs
// as root; its result as the exit code.
template <typename Fn>
int InChild(Fn fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(99);
    }
    _exit(fn());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Where flock cannot be had (a directory its user may search and write but
// not read), a lock file made by an exclusive create serialises the runs: a
// second run finds it busy, a killed run's is taken over, one of another
// machine only once it is older than the longest wait, and a run that ends
// takes its own away.
TEST_F(ScreenFilesLinuxTest, WhereFlockIsRefusedALockFileStandsForIt) {
  // The other user reaches the directory through the test's own.
  ASSERT_EQ(0, chmod(dir_.path().c_str(), 0711));
  const std::string locked = Path("locked");
  ASSERT_EQ(0, mkdir(locked.c_str(), 0700));
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(locked.c_str(), 65534, 65534));
  }
  ASSERT_EQ(0, chmod(locked.c_str(), 0300));
  const std::string lock_file = locked + "/TALVERO.LCK";
  const ShortString dir = Name(locked);
  struct stat st;

  // Taken, then busy for a second run while the first lives; the first is
  // killed (its platform never goes), leaving the file.
  EXPECT_EQ(0, InChild([&] {
              auto* first = new NativePlatform;
              if (first->TryLockDirectory(dir) != LockResult::kTaken) return 1;
              struct stat held;
              if (stat(lock_file.c_str(), &held) != 0) return 2;
              NativePlatform second;
              if (second.TryLockDirectory(dir) != LockResult::kBusy) return 3;
              return 0;
            }));
  ASSERT_EQ(0, stat(lock_file.c_str(), &st)) << "a killed run leaves its lock file";
  // Its process is gone: the file is taken over, and goes when its new run
  // gives the lock up, or ends.
  EXPECT_EQ(0, InChild([&] {
              NativePlatform next;
              if (next.TryLockDirectory(dir) != LockResult::kTaken) return 1;
              next.UnlockDirectory();
              struct stat left;
              if (stat(lock_file.c_str(), &left) == 0) return 2;
              return next.TryLockDirectory(dir) == LockResult::kTaken ? 0 : 3;
            }));
  EXPECT_NE(0, stat(lock_file.c_str(), &st)) << "a run that ends takes its lock file away";

  // Another machine's run: busy while the file is young, taken once it is
  // older than the longest wait.
  static const struct {
    time_t Age;
    LockResult Want;
  } cases[] = {{5, LockResult::kBusy}, {120, LockResult::kTaken}};
  for (const auto& c : cases) {
    PutFile(lock_file, "another.machine 4242 123456\n");
    struct timespec times[2] = {{time(nullptr) - c.Age, 0}, {time(nullptr) - c.Age, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, lock_file.c_str(), times, 0));
    EXPECT_EQ(0, InChild([&] {
                NativePlatform run;
                return run.TryLockDirectory(dir) == c.Want ? 0 : 1;
              }))
        << c.Age << " s old";
    (void)unlink(lock_file.c_str());
  }
  ASSERT_EQ(0, chmod(locked.c_str(), 0700));
}

// Only ext4 in its default mode is known to write a replacing file's data
// before the rename; any other file system, or ext4 mounted otherwise, has
// every screen flushed.
TEST(RenameOrderTest, OnlyExt4InItsDefaultModeOrdersTheData) {
  static const struct {
    const char* Line;
    bool IsDevice, Orders;
  } cases[] = {
      // clang-format off
      {"28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard,errors=remount-ro", true, true},
      {"28 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw", true, true},
      {"28 1 254:0 / /srv rw - ext4 /dev/vda rw,data=journal", true, true},
      {"28 1 254:0 / /srv rw - ext4 /dev/vda rw,noauto_da_alloc", true, false},
      {"28 1 254:0 / /srv rw - ext4 /dev/vda rw,data=writeback,discard", true, false},
      {"28 1 254:0 / /srv rw - xfs /dev/vda rw,attr2,inode64", true, false},
      {"28 1 254:0 / /srv rw - ext3 /dev/vda rw", true, false},
      {"28 1 254:1 / /srv rw - ext4 /dev/vdb rw", false, false},
      {"28 1 8:0 / /srv rw - ext4 /dev/sda rw", false, false},
      {"", false, false},
      {"28 1 254:0", true, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    bool is_device = true;
    EXPECT_EQ(posix::MountLineOrdersRenames(c.Line, 254, 0, &is_device), c.Orders) << c.Line;
    EXPECT_EQ(is_device, c.IsDevice) << c.Line;
  }
}

}  // namespace
}  // namespace talvero
