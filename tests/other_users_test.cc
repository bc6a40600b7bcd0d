// Whole runs beside another user who may write the text directory: a
// second process that swaps the run's names for links to a private file
// while the run works (the screens', and the web pages' made of them), a
// directory every user may write, and what yesterday's screen takes from
// the files it is made of.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

// The other user where the tests run as root: nobody, whose group the
// text directory is given.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;
constexpr time_t kLongAgo = 946728000;  // 1 January 2000, noon

std::string LastCalls() {
  return RecordFile(std::vector<LastCallRecord>{
      LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20"),
      LastCall(2, "Bert Kalm", "Turku", 14400, "09:10", "09:40"),
  });
}

const std::string kOldTodays = [] {
  std::string s;
  while (s.size() < 6000) s += "the last screen of yesterday, one of its lines\r\n";
  return s;
}();

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
  return st;
}

// The bytes of a regular file, never through a link; "" for any other
// entry.
std::string RegularFileBytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string bytes;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

void DateLongAgo(const std::string& path) {
  struct timespec times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

// The bytes of the private file the other user's links point to.
const std::string kSecretBytes = "the private bytes of another file, never to be shown\r\n";

// The other user's process: stops it and waits for it when the test ends.
struct StopAtEnd {
  pid_t Pid;
  ~StopAtEnd() {
    kill(Pid, SIGKILL);
    int status = 0;
    waitpid(Pid, &status, 0);
  }
};

// How the runs ended, for the log: " code:count" for each exit code seen.
std::string RunEnds(const int (&codes)[256]) {
  std::string ends;
  for (int code = 0; code < 256; ++code) {
    if (codes[code] != 0) ends += " " + std::to_string(code) + ":" + std::to_string(codes[code]);
  }
  return ends;
}

class OtherUsersRun : public ::testing::Test {
 protected:
  void SetUp() override {
    p_.Put("LASTCALL.BBS", LastCalls());
    p_.WriteControl({"BBS Other Users", "TEXTPATH txt", "LASTCALL LASTCALL.BBS"});
    p_.MakeDir("txt");
  }
  std::string Txt(const std::string& name) const { return p_.Path("txt/" + name); }
  // The old TODAYS.ASC as the first run of a new day finds it: larger than
  // the new screen and written on an earlier date.
  void LayNewDay(mode_t mode) const {
    p_.Put("txt/TODAYS.ASC", kOldTodays);
    ASSERT_EQ(0, chmod(Txt("TODAYS.ASC").c_str(), mode));
    DateLongAgo(Txt("TODAYS.ASC"));
  }
  // The text directory shared with the other user, who reaches it
  // through the program's directory and may write it by the group, and a
  // private file outside it that only the owner may read: its path.
  std::string ShareTheTextDirectoryBesideASecret() const {
    EXPECT_EQ(0, chmod(p_.Path("").c_str(), 0711));
    if (geteuid() == 0) {
      EXPECT_EQ(0, chown(Txt("").c_str(), 0, kOtherGroup));
    }
    EXPECT_EQ(0, chmod(Txt("").c_str(), 0770));
    p_.MakeDir("private");
    EXPECT_EQ(0, chmod(p_.Path("private").c_str(), 0700));
    const std::string secret = p_.Path("private/secret");
    p_.Put("private/secret", kSecretBytes);
    EXPECT_EQ(0, chmod(secret.c_str(), 0600));
    return secret;
  }
  // The directory as the runs before left it, but for the other user's
  // links, which the owner removes (a run refuses to touch them); on a new
  // day with the old TODAYS.ASC, made where the other user cannot reach,
  // then moved in.
  void ClearLinks(bool new_day) const {
    for (const auto& e : fs::directory_iterator(Txt(""))) {
      if (e.is_symlink()) fs::remove(e.path());
    }
    if (!new_day) return;
    p_.Put("private/OLD.TMP", kOldTodays);
    DateLongAgo(p_.Path("private/OLD.TMP"));
    fs::rename(p_.Path("private/OLD.TMP"), Txt("TODAYS.ASC"));
    if (p_.Has("txt/YSTERDAY.ASC")) DateLongAgo(Txt("YSTERDAY.ASC"));
  }
  ProgramDir p_;
};

// The other user's process becomes that user where the tests run as root.
void BecomeTheOtherUser() {
  if (geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0) {
      _exit(3);
    }
  }
}

// Calls on_event for each named event read from the inotify descriptor in,
// until the process is killed.
template <typename OnEvent>
[[noreturn]] void OnEachEvent(int in, OnEvent on_event) {
  alignas(struct inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n <= 0) continue;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof *ev + ev->len);
      if (ev->len != 0) on_event(*ev);
    }
  }
}

// A directory every user may write, without the sticky bit, lets anybody
// swap the screens: the run ends before it writes any. A group's directory
// and a sticky one are allowed.
TEST_F(OtherUsersRun, ATextDirectoryEveryUserMayWriteIsRefused) {
  static const struct {
    mode_t Mode;
    int ExitCode;
  } cases[] = {
      {0777, 5}, {0773, 5}, {01777, 0}, {0775, 0}, {0770, 0},
  };
  for (const auto& c : cases) {
    fs::remove_all(Txt(""));
    p_.MakeDir("txt");
    ASSERT_EQ(0, chmod(Txt("").c_str(), c.Mode));
    const ProcessResult r = p_.Run();
    const std::string tag = "mode " + std::to_string(c.Mode);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << tag << " " << r.Err;
    if (c.ExitCode == 0) {
      EXPECT_TRUE(p_.Has("txt/TODAYS.ASC")) << tag;
      continue;
    }
    EXPECT_EQ(r.Out.substr(0, 15), "Error 005 at 06") << tag << r.Out;
    const std::vector<std::string> lines = r.lines();
    ASSERT_FALSE(lines.empty()) << tag;
    EXPECT_EQ(lines.back(), kMark +
                                " ERROR txt/ can be written by every user; make it 0755 or give "
                                "it the sticky bit")
        << tag;
    EXPECT_TRUE(fs::is_empty(Txt(""))) << tag;
  }
}

// On a new day YSTERDAY.ASC keeps its own permission bits; where there was
// none it takes TODAYS.ASC's. An old screen with another name elsewhere is
// copied, so that the other name keeps its time and its count of names.
// Yesterday is never left under its temporary name.
TEST_F(OtherUsersRun, YesterdayKeepsItsOwnPermissionsAndOtherNamesAreLeftAlone) {
  static const struct {
    const char* What;
    mode_t Todays;
    mode_t Ysterday;  // 0: there is none
    bool OtherName;
    mode_t Want;
  } cases[] = {
      {"its own bits kept", 0644, 0600, false, 0600},
      {"none: TODAYS.ASC's", 0640, 0, false, 0640},
      {"the same bits", 0644, 0644, false, 0644},
      {"another name elsewhere", 0644, 0, true, 0644},
      {"another name and its own bits", 0644, 0600, true, 0600},
  };
  p_.MakeDir("elsewhere");
  const std::string other = p_.Path("elsewhere/OTHER.ASC");
  for (const auto& c : cases) {
    fs::remove_all(Txt(""));
    fs::remove(other);
    p_.MakeDir("txt");
    LayNewDay(c.Todays);
    if (c.Ysterday != 0) {
      p_.Put("txt/YSTERDAY.ASC", "the day before");
      ASSERT_EQ(0, chmod(Txt("YSTERDAY.ASC").c_str(), c.Ysterday));
      DateLongAgo(Txt("YSTERDAY.ASC"));
    }
    if (c.OtherName) {
      ASSERT_EQ(0, link(Txt("TODAYS.ASC").c_str(), other.c_str()));
    }

    const ProcessResult r = p_.Run();

    EXPECT_EQ(r.ExitCode, 0) << c.What << " " << r.Err;
    EXPECT_EQ(p_.Get("txt/YSTERDAY.ASC"), kOldTodays) << c.What;
    const struct stat y = StatOf(Txt("YSTERDAY.ASC"));
    EXPECT_EQ(y.st_mode & 07777, c.Want) << c.What;
    EXPECT_EQ(y.st_nlink, 1u) << c.What;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Txt(""))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TODAYS.ASC", "WELCOME1.ASC", "YSTERDAY.ASC"}))
        << c.What;
    if (c.OtherName) {
      const struct stat o = StatOf(other);
      EXPECT_EQ(o.st_nlink, 1u) << c.What;
      EXPECT_EQ(o.st_mtime, kLongAgo) << c.What;
      EXPECT_EQ(p_.Get("elsewhere/OTHER.ASC"), kOldTodays) << c.What;
    }
  }
}

// The other user's side of the race: watches the text directory and, at
// each step of a run it sees, swaps one of the run's names for a link to
// the private file, by a rename as anybody who may write the directory
// can. Runs until it is killed.
[[noreturn]] void SwapNamesOnEvents(const std::string& dir, const std::string& secret) {
  BecomeTheOtherUser();
  const int in = inotify_init1(IN_CLOEXEC);
  if (in < 0 || inotify_add_watch(in, dir.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    _exit(4);
  }
  static const char* const kTargets[] = {"TODAYS.BAK", "WELCOME1.NEW", "YSTERDAY.NEW",
                                         "TODAYS.ASC", "WELCOME1.ASC", "YSTERDAY.ASC"};
  // One swap a run, at a later step of each run than of the one before:
  // the k-th event after the new screen's file is made.
  unsigned run = 0;
  unsigned seen = 0;
  OnEachEvent(in, [&](const struct inotify_event& ev) {
    if (std::find_if(std::begin(kTargets), std::end(kTargets), [&](const char* t) {
          return std::strcmp(t, ev.name) == 0;
        }) == std::end(kTargets)) {
      return;
    }
    if ((ev.mask & IN_CREATE) != 0 && std::strcmp(ev.name, "TODAYS.BAK") == 0) {
      ++run;
      seen = 0;
    }
    if (++seen != 1 + run % 7) return;
    // The name the event is about, or one of the screens.
    const std::string name = run % 2 == 0 ? std::string(ev.name) : kTargets[run / 2 % 6];
    const std::string made = dir + "/.swap" + std::to_string(run);
    if (symlink(secret.c_str(), made.c_str()) != 0) return;
    if (rename(made.c_str(), (dir + "/" + name).c_str()) != 0) unlink(made.c_str());
  });
}

// A second process, another user where the test runs as root, swaps the
// run's names for links to a private file outside the text directory at
// each step of a run it can see. However the runs end, the private file
// keeps its permissions, owner, group, time, count of names and bytes, and
// no regular file in the text directory ever holds its bytes.
TEST_F(OtherUsersRun, NamesSwappedDuringRunsNeverReachAFileOutside) {
  const std::string secret = ShareTheTextDirectoryBesideASecret();
  ASSERT_FALSE(HasFailure());
  DateLongAgo(secret);
  const struct stat before = StatOf(secret);

  const pid_t attacker = fork();
  ASSERT_GE(attacker, 0);
  if (attacker == 0) SwapNamesOnEvents(Txt(""), secret);
  ASSERT_EQ(0, kill(attacker, SIGSTOP));
  const StopAtEnd stop{attacker};

  int codes[256] = {};
  for (int run = 0; run < 60; ++run) {
    // Every other run is a new day.
    ClearLinks(run % 2 == 0);
    ASSERT_EQ(0, kill(attacker, SIGCONT));
    const ProcessResult r = p_.Run();
    // The other user holds still while the directory is looked at.
    ASSERT_EQ(0, kill(attacker, SIGSTOP));
    int status = 0;
    ASSERT_EQ(attacker, waitpid(attacker, &status, WUNTRACED));
    EXPECT_GE(r.ExitCode, 0) << "run " << run << ": " << r.Err;
    if (r.ExitCode >= 0) ++codes[r.ExitCode];

    const struct stat now = StatOf(secret);
    EXPECT_EQ(now.st_mode, before.st_mode) << "run " << run;
    EXPECT_EQ(now.st_uid, before.st_uid) << "run " << run;
    EXPECT_EQ(now.st_gid, before.st_gid) << "run " << run;
    EXPECT_EQ(now.st_mtime, before.st_mtime) << "run " << run;
    EXPECT_EQ(now.st_nlink, 1u) << "run " << run;
    EXPECT_EQ(p_.Get("private/secret"), kSecretBytes) << "run " << run;
    for (const auto& e : fs::directory_iterator(Txt(""))) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(RegularFileBytes(Txt(name)).find("the private bytes"), std::string::npos)
          << "run " << run << ": " << name;
    }
    if (HasFailure()) break;
  }
  // How the runs ended, for the log: whole runs, and runs that met a link
  // and ended with 5.
  std::printf("runs ended with (exit code:count):%s\n", RunEnds(codes).c_str());
}

// The other user's side of the pages' race: each time a run closes a new
// screen under its temporary name (TODAYS.BAK, WELCOME1.NEW), puts a link
// to the private file in its place for a moment, long enough for a run
// that read the screen back by its name to take the private bytes for its
// page, then puts the screen back. Runs until it is killed.
[[noreturn]] void LendTheScreensNamesToALink(const std::string& dir, const std::string& secret) {
  BecomeTheOtherUser();
  const int in = inotify_init1(IN_CLOEXEC);
  if (in < 0 || inotify_add_watch(in, dir.c_str(), IN_CLOSE_WRITE) < 0) _exit(4);
  const std::string kept = dir + "/.kept";
  const std::string link = dir + "/.link";
  unsigned swaps = 0;
  OnEachEvent(in, [&](const struct inotify_event& ev) {
    if (std::strcmp(ev.name, "TODAYS.BAK") != 0 && std::strcmp(ev.name, "WELCOME1.NEW") != 0) {
      return;
    }
    const std::string name = dir + "/" + ev.name;
    (void)unlink(link.c_str());
    if (symlink(secret.c_str(), link.c_str()) != 0) return;
    if (rename(name.c_str(), kept.c_str()) != 0) return;
    (void)rename(link.c_str(), name.c_str());
    // For a moment of 0 to 600 microseconds, a different one each time.
    usleep(100 * (swaps++ % 7));
    (void)rename(kept.c_str(), name.c_str());
  });
}

// The pages are made from what the run wrote, never from a screen read
// back by its name: while another user lends the screens' temporary names
// to a link to a private file during every run, no page ever holds the
// private file's bytes, however the runs end.
TEST_F(OtherUsersRun, PagesNeverShowAFilePutInAScreensPlace) {
  p_.WriteControl({"BBS Other Users", "TEXTPATH txt", "HTMLPATH www", "LASTCALL LASTCALL.BBS"});
  p_.MakeDir("www");
  const std::string secret = ShareTheTextDirectoryBesideASecret();
  ASSERT_FALSE(HasFailure());

  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) LendTheScreensNamesToALink(Txt(""), secret);
  const StopAtEnd stop{other};
  // The other process watches before the first run starts.
  usleep(100 * 1000);

  int codes[256] = {};
  int pages = 0;
  for (int run = 0; run < 100; ++run) {
    // Every third run is a new day, so that yesterday's page is made too.
    ClearLinks(run % 3 == 0);
    // A caller more each run: every page is new.
    p_.Put("LASTCALL.BBS",
           LastCalls() + RecordBytes(LastCall(3, ("Caller " + std::to_string(run)).c_str(), "Umea",
                                              2400, "11:00", "11:05")));
    const ProcessResult r = p_.Run();
    EXPECT_GE(r.ExitCode, 0) << "run " << run << ": " << r.Err;
    if (r.ExitCode >= 0) ++codes[r.ExitCode];
    for (const auto& e : fs::directory_iterator(p_.Path("www"))) {
      const std::string name = e.path().filename().string();
      const std::string bytes = RegularFileBytes(p_.Path("www/" + name));
      EXPECT_EQ(bytes.find("the private bytes"), std::string::npos)
          << "run " << run << ": " << name;
      pages += !bytes.empty();
    }
    if (HasFailure()) break;
  }
  // The runs reached their pages.
  EXPECT_GT(pages, 0);
  std::printf("runs ended with (exit code:count):%s; pages looked at: %d\n", RunEnds(codes).c_str(),
              pages);
}

}  // namespace
}  // namespace talvero
