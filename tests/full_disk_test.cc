// The whole program on a real full disk: the text directory is a tmpfs of a
// few KiB, filled before the run. Mounting needs root (CAP_SYS_ADMIN); where
// it is not allowed the tests are skipped and say why.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

// A tmpfs mounted over a directory for the life of the object.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& path, const char* size) : path_(path) {
    std::string options = std::string("size=") + size + ",mode=0755";
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("mounting a tmpfs failed (") + std::strerror(errno) +
             "): it needs root with CAP_SYS_ADMIN, as CI has";
    }
  }
  ~TmpfsMount() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

  // Bytes that may still be written.
  long long Free() const {
    struct statvfs st;
    if (statvfs(path_.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_bsize);
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

// A last-callers file of count calls, one a minute from 08:00.
std::string LastCalls(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string name = "Caller Number " + std::to_string(i);
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d", 8 + i / 60, i % 60);
    out += RecordBytes(
        LastCall(static_cast<uint8_t>(1 + i % 4), name.c_str(), "Somewhere Far", 28800, at, at));
  }
  return out;
}

// Fills the mount with one file so that exactly `left` bytes stay free.
void FillLeaving(const ProgramDir& p, const TmpfsMount& disk, long long left) {
  long long free_bytes = disk.Free();
  ASSERT_GE(free_bytes, left);
  if (free_bytes > left) {
    p.Put("txt/filler", std::string(static_cast<size_t>(free_bytes - left), 'f'));
  }
  ASSERT_EQ(disk.Free(), left);
}

// The screens a run on a disk with room to spare writes from the same input.
std::string TodaysScreenWithRoom(int calls) {
  ProgramDir p;
  p.MakeDir("txt");
  p.Put("LASTCALL.BBS", LastCalls(calls));
  p.WriteControl({"TEXTPATH txt", "LASTCALL LASTCALL.BBS"});
  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  return p.Get("txt/TODAYS.ASC");
}

TEST(FullDiskTest, NewScreenThatDoesNotFitEndsWith101AndLeavesTheOldScreens) {
  ProgramDir p;
  p.MakeDir("txt");
  TmpfsMount disk(p.Path("txt"), "16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();

  const int kCalls = 60;  // a screen of more than 6000 bytes
  const std::string old_todays = "the previous run's screen\r\n";
  const std::string old_ysterday = "the previous day's screen\r\n";
  p.Put("txt/TODAYS.ASC", old_todays);
  p.Put("txt/YSTERDAY.ASC", old_ysterday);
  FillLeaving(p, disk, 4096);
  p.Put("LASTCALL.BBS", LastCalls(kCalls));
  p.WriteControl({"TEXTPATH txt", "LASTCALL LASTCALL.BBS"});

  const std::string whole = TodaysScreenWithRoom(kCalls);
  ASSERT_GT(whole.size(), 4096u);

  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 101);
  EXPECT_EQ(r.Out.substr(0, 15), "Error 101 at 06") << r.Out;
  EXPECT_EQ(r.Out.size(), 25u) << r.Out;
  std::vector<std::string> lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "writing txt/TODAYS.ASC");
  EXPECT_EQ(lines.back(), "\xE2\x96\xA0 ERROR writing txt/TODAYS.BAK: disk full");
  EXPECT_EQ(p.Get("txt/TODAYS.ASC"), old_todays);
  EXPECT_EQ(p.Get("txt/YSTERDAY.ASC"), old_ysterday);
  EXPECT_FALSE(p.Has("txt/WELCOME1.ASC"));
  // What part of the new screen reached the disk is gone again: it only
  // took space.
  EXPECT_FALSE(p.Has("txt/TODAYS.BAK"));
}

// On a new day the save of yesterday's screen meets a full disk. It needs
// no space where the file system gives the old screen a second name; where
// it would need space and finds none, the run fails and keeps both old
// screens. It never ends well with yesterday lost.
TEST(FullDiskTest, FullDiskDuringTheRolloverNeverCostsYesterday) {
  ProgramDir p;
  p.MakeDir("txt");
  TmpfsMount disk(p.Path("txt"), "16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();

  std::string old_todays;
  while (old_todays.size() < 6000) old_todays += "yesterday's last screen, a long line of it\r\n";
  p.Put("txt/TODAYS.ASC", old_todays);
  p.MarkOld("txt/TODAYS.ASC");
  const std::string old_ysterday = "the day before\r\n";
  p.Put("txt/YSTERDAY.ASC", old_ysterday);
  p.MarkOld("txt/YSTERDAY.ASC");
  p.Put("LASTCALL.BBS", LastCalls(2));
  p.WriteControl({"TEXTPATH txt", "LASTCALL LASTCALL.BBS"});
  const std::string fresh = TodaysScreenWithRoom(2);
  ASSERT_LT(fresh.size(), 4096u);
  // One page free, for the new screen: a copy of the old one, two pages
  // long, would not fit.
  FillLeaving(p, disk, 4096);

  ProcessResult r = p.Run();
  if (r.ExitCode == 0) {
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(p.Get("txt/TODAYS.ASC"), fresh);
    EXPECT_EQ(p.Get("txt/YSTERDAY.ASC"), old_todays);
    EXPECT_TRUE(p.Has("txt/WELCOME1.ASC"));
  } else {
    EXPECT_EQ(r.ExitCode, 101) << r.Out;
    EXPECT_EQ(p.Get("txt/TODAYS.ASC"), old_todays);
    EXPECT_EQ(p.Get("txt/YSTERDAY.ASC"), old_ysterday);
  }
  EXPECT_FALSE(p.Has("txt/TODAYS.BAK") && r.ExitCode == 0);
  EXPECT_FALSE(p.Has("txt/YSTERDAY.NEW"));
}

}  // namespace
}  // namespace talvero
