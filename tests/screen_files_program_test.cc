// Whole runs against a text directory that holds links, a text directory
// whose names would be cut, and call files that are not regular files.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

// Another user than the one running, for links that are not ours.
constexpr uid_t kOtherUser = 65534;

// What a directory holds, names sorted, a symbolic link shown with a "@".
std::string Listing(const std::string& dir) { return talvero::Listing(dir, ListingMarks::kLinks); }

std::string LastCalls() {
  return RecordFile(
      std::vector<LastCallRecord>{LastCall(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20")});
}

class ScreenFilesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    p_.Put("LASTCALL.BBS", LastCalls());
    p_.WriteControl({"BBS Links", "TEXTPATH txt", "LASTCALL LASTCALL.BBS"});
    p_.MakeDir("txt");
    p_.MakeDir("elsewhere");
  }
  // A link in txt/ to `to`, owned by `owner` (the running user when 0 and
  // we are not root).
  bool Link(const std::string& name, const std::string& to, uid_t owner) const {
    const std::string path = p_.Path("txt/" + name);
    if (symlink(to.c_str(), path.c_str()) != 0) return false;
    if (owner == geteuid()) return true;
    return lchown(path.c_str(), owner, static_cast<gid_t>(-1)) == 0;
  }
  ProgramDir p_;
};

// What one run makes of txt/, to compare the linked cases with.
struct Screens {
  std::string Todays, Welcome;
};
Screens OneRun() {
  ProgramDir q;
  q.Put("LASTCALL.BBS", LastCalls());
  q.WriteControl({"BBS Links", "TEXTPATH txt", "LASTCALL LASTCALL.BBS"});
  q.MakeDir("txt");
  if (q.Run().ExitCode != 0) return {};
  return {q.Get("txt/TODAYS.ASC"), q.Get("txt/WELCOME1.ASC")};
}

// A link the running user owns is the sysop's own: the screen is put in
// place where it leads, and the link stays. One owned by another user is
// never followed: the run ends with 5 before any screen is written.
TEST_F(ScreenFilesRun, LinksAreFollowedOnlyWhenTheyAreOurOwn) {
  const Screens one = OneRun();
  ASSERT_FALSE(one.Todays.empty());
  const bool can_give_away = geteuid() == 0;
  static const struct {
    const char* What;
    const char* Name;    // in txt/
    const char* Target;  // relative to txt/
    bool Foreign;
    const char* TargetBefore;  // nullptr: the target does not exist
  } cases[] = {
      {"own link to a file elsewhere", "TODAYS.ASC", "../elsewhere/today.asc", false, "old"},
      {"own dangling link", "WELCOME1.ASC", "../elsewhere/welcome.asc", false, nullptr},
      {"another user's link at TODAYS.ASC", "TODAYS.ASC", "../elsewhere/secret", true, "s3cret"},
      {"another user's link at YSTERDAY.ASC", "YSTERDAY.ASC", "../elsewhere/secret", true,
       "s3cret"},
      {"another user's link at WELCOME1.ASC", "WELCOME1.ASC", "../elsewhere/secret", true,
       "s3cret"},
      {"another user's link at TODAYS.BAK", "TODAYS.BAK", "../elsewhere/secret", true, "s3cret"},
      {"another user's link at WELCOME1.NEW", "WELCOME1.NEW", "../elsewhere/secret", true,
       "s3cret"},
      {"another user's dangling link", "WELCOME1.ASC", "../elsewhere/new", true, nullptr},
  };
  for (const auto& c : cases) {
    if (c.Foreign && !can_give_away) continue;  // only root can make one
    ProgramDir& p = p_;
    fs::remove_all(p.Path("txt"));
    fs::remove_all(p.Path("elsewhere"));
    p.MakeDir("txt");
    p.MakeDir("elsewhere");
    const std::string target = p.Path("txt/") + c.Target;
    if (c.TargetBefore != nullptr) p.Put("txt/" + std::string(c.Target), c.TargetBefore);
    ASSERT_TRUE(Link(c.Name, c.Target, c.Foreign ? kOtherUser : geteuid())) << c.What;
    const std::string txt_before = Listing(p.Path("txt"));

    const ProcessResult r = p.Run();

    const std::string& target_now = p.Get("txt/" + std::string(c.Target));
    if (c.Foreign) {
      EXPECT_EQ(r.ExitCode, 5) << c.What << r.Out;
      EXPECT_EQ(r.Out.substr(0, 13), "Error 005 at ") << c.What;
      const std::vector<std::string> lines = r.lines();
      ASSERT_FALSE(lines.empty()) << c.What;
      EXPECT_EQ(lines.back(), "\xE2\x96\xA0 ERROR txt/" + std::string(c.Name) +
                                  " is a link of another user; it is not followed")
          << c.What;
      EXPECT_EQ(Listing(p.Path("txt")), txt_before) << c.What << ": something was written";
      EXPECT_EQ(target_now, c.TargetBefore == nullptr ? "<missing>" : c.TargetBefore) << c.What;
      continue;
    }
    EXPECT_EQ(r.ExitCode, 0) << c.What << r.Out;
    const bool todays = std::string(c.Name) == "TODAYS.ASC";
    EXPECT_EQ(target_now, todays ? one.Todays : one.Welcome) << c.What;
    // The link stays, and nothing temporary is left on either side.
    EXPECT_EQ(Listing(p.Path("txt")),
              todays ? "TODAYS.ASC@ WELCOME1.ASC" : "TODAYS.ASC WELCOME1.ASC@")
        << c.What;
    EXPECT_EQ(Listing(p.Path("elsewhere")), todays ? "today.asc" : "welcome.asc") << c.What;
  }
}

// A name is cut at 79 bytes. A text directory that leaves no room for the
// longest screen name (12 bytes) writes no screen at all: error 3, before
// anything is made. Up to 67 bytes every screen is written under its name.
TEST_F(ScreenFilesRun, TextDirectoryTooLongForTheScreenNamesWritesNothing) {
  for (size_t length = 62; length <= 80; ++length) {
    // A directory whose full name with its "/" is `length` bytes.
    std::string dir = p_.Path("t");
    dir += std::string(length - dir.size() - 1, 'x');
    ASSERT_EQ(dir.size() + 1, length);
    fs::create_directories(dir);
    p_.WriteControl({"TEXTPATH " + dir, "LASTCALL LASTCALL.BBS"});
    const std::string tag = std::to_string(length) + " bytes";

    const ProcessResult r = p_.Run();

    if (length <= 67) {
      EXPECT_EQ(r.ExitCode, 0) << tag << r.Out;
      EXPECT_EQ(Listing(dir), "TODAYS.ASC WELCOME1.ASC") << tag;
    } else {
      EXPECT_EQ(r.ExitCode, 3) << tag << r.Out;
      EXPECT_EQ(r.Out.substr(0, 13), "Error 003 at ") << tag;
      const std::vector<std::string> lines = r.lines();
      ASSERT_FALSE(lines.empty()) << tag;
      EXPECT_EQ(lines.back(), "\xE2\x96\xA0 ERROR the screens' directory " + dir + "/ is " +
                                  std::to_string(length) +
                                  " bytes; with a screen name it would pass the 79-byte limit "
                                  "of a name, so at most 67 bytes are possible")
          << tag;
      EXPECT_EQ(Listing(dir), "") << tag;
      // Nothing went to the names the cut would have made either.
      EXPECT_EQ(Listing(fs::path(dir).parent_path().string()).find("TODAYS"), std::string::npos)
          << tag;
    }
    fs::remove_all(dir);
  }
}

// A call file that is a FIFO, a device or a directory is reported as one
// that cannot be opened and skipped; the run never waits on it.
TEST_F(ScreenFilesRun, CallFilesThatAreNotRegularFilesAreSkipped) {
  ASSERT_EQ(mkfifo(p_.Path("fifo").c_str(), 0600), 0);
  p_.MakeDir("a_directory");
  static const char* const kPaths[] = {"fifo", "/dev/zero", "/dev/null", "a_directory"};
  for (const char* path : kPaths) {
    p_.WriteControl({"TEXTPATH txt", std::string("LASTCALL ") + path,
                     "VELMOX 2 " + std::string(path), "LASTCALL LASTCALL.BBS"});
    const ProcessResult r = p_.Run();
    EXPECT_EQ(r.ExitCode, 0) << path << r.Out << r.Err;
    const std::vector<std::string> lines = r.lines();
    const std::string reported = "\xE2\x96\xA0 ERROR opening " + std::string(path);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), reported), 2) << path;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Sorting (1 calls)"), lines.end()) << path;
  }
}

}  // namespace
}  // namespace talvero
