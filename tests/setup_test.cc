// The ways a sysop or a new clone sets the program up: the set-up script
// that installs what the build needs, and make demo on a fresh build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The set-up script's check on this machine: after make test has run, it
// must find nothing missing.
TEST(SetUpTest, SetUpScriptFindsNothingMissing) {
  ProcessResult r = RunProcess({"bash", TALVERO_SOURCE_DIR "/scripts/setup.sh", "--check"});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "setup.sh: nothing missing for test\n") << r.Err;
}

// The set-up on a machine that lacks the Windows tools, with a stand-in for
// apt-get: it installs the package that gives the wine command, waits while
// another install holds the package lists' lock, and gives up at once on
// any other failure. Only the few programs the script needs are on PATH.
TEST(SetUpTest, SetUpScriptInstallsTheWineCommandAndWaitsForThePackageLock) {
  TempDir dir;
  const std::string bin = dir.Join("bin");
  fs::create_directories(bin);
  for (const char* tool : {"bash", "mktemp", "grep", "cat", "rm"}) {
    for (const char* at : {"/usr/bin/", "/bin/"}) {
      if (PathExists(std::string(at) + tool) && !PathExists(bin + "/" + tool)) {
        fs::create_symlink(std::string(at) + tool, bin + "/" + tool);
      }
    }
  }
  auto script = [&](const std::string& name, const std::string& body) {
    PutFile(bin + "/" + name, "#!" + bin + "/bash\n" + body);
    fs::permissions(bin + "/" + name, fs::perms::owner_all);
  };
  const std::string log = dir.Join("apt.log");
  script("id", "echo 0\n");
  script("sleep", "echo \"sleep $*\" >>" + log + "\n");
  static const struct {
    const char* Name;
    int LockedUpdates;    // updates that find the lists locked
    const char* Failure;  // a failure of the first update that is no lock
    int ExitCode;
  } kCases[] = {
      {"free", 0, nullptr, 0},
      {"locked twice", 2, nullptr, 0},
      {"another failure", 0, "E: The repository does not have a Release file.", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    PutFile(log, "");
    PutFile(dir.Join("locked"), std::string(static_cast<size_t>(c.LockedUpdates), 'x'));
    std::string fail = c.Failure ? std::string("echo '") + c.Failure + "' >&2; exit 100\n" : "";
    script("apt-get", "echo \"apt-get $*\" >>" + log +
                          "\n"
                          "if [ \"$1\" = update ]; then\n" +
                          fail + "  n=$(cat " + dir.Join("locked") +
                          ")\n"
                          "  if [ -n \"$n\" ]; then echo -n \"${n#x}\" >" +
                          dir.Join("locked") +
                          "\n"
                          "    echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by "
                          "process 4711 (apt-get)' >&2; exit 100; fi\n"
                          "fi\n");
    ProcessResult r = RunProcess({bin + "/bash", TALVERO_SOURCE_DIR "/scripts/setup.sh", "windows"},
                                 "", {"PATH=" + bin});
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Out << r.Err;
    const std::string calls = GetFile(log);
    std::string expected;
    for (int i = 0; i < c.LockedUpdates; ++i) {
      expected += "apt-get update -q -o DPkg::Lock::Timeout=600\nsleep 10\n";
    }
    expected += "apt-get update -q -o DPkg::Lock::Timeout=600\n";
    if (c.ExitCode == 0) {
      // What the machine has beside PATH is found where it is.
      expected +=
          "apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "
          "cmake g++ make g++-mingw-w64-x86-64-posix wine";
      if (!PathExists("/usr/lib/wine/wine64")) expected += " wine64";
      if (!PathExists("/usr/src/googletest/CMakeLists.txt")) expected += " googletest";
      expected += " groff-base\n";
    }
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(r.Err.find("waiting for another install") != std::string::npos, c.LockedUpdates > 0)
        << r.Err;
    if (c.Failure) {
      EXPECT_NE(r.Err.find(c.Failure), std::string::npos) << r.Err;
    }
  }
}

// make demo on a fresh build folder, twice: the way a new clone meets it.
TEST(SetUpTest, DemoRunsFromACleanBuildFolder) {
  if (!HaveProgram("make")) GTEST_SKIP() << "make is not installed";
  TempDir dir;
  const std::string build = dir.Join("build");
  // The outer make's job server does not reach this one.
  std::vector<std::string> make = {
      "env",  "-u", "MAKEFLAGS",        "-u",   "MFLAGS",        "-u", "MAKELEVEL",
      "make", "-C", TALVERO_SOURCE_DIR, "demo", "BUILD=" + build};
  ProcessResult first = RunProcess(make);
  ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
  const std::string demo = build + "/demo/";
  for (const char* file : {"talvero", "TALVERO.CTL", "ra/LASTCALL.BBS", "velmox/HISTORY.DAT",
                           "txt/TODAYS.ASC", "txt/WELCOME1.ASC"}) {
    EXPECT_TRUE(PathExists(demo + file)) << file;
  }
  EXPECT_FALSE(PathExists(demo + "txt/TODAYS.BAK"));
  EXPECT_FALSE(PathExists(demo + "txt/YSTERDAY.ASC"));

  // The screens are shown as text: standard output is no terminal here.
  EXPECT_NE(first.Out.find("Calls todays at The Velvet Modem BBS"), std::string::npos) << first.Out;
  EXPECT_NE(first.Out.find("Last 12 calls to The Velvet Modem BBS"), std::string::npos);
  EXPECT_NE(first.Out.find("Jörg Müller, Düsseldorf"), std::string::npos)
      << "code page 437 as UTF-8";
  EXPECT_NE(first.Out.find("─────"), std::string::npos);
  EXPECT_EQ(first.Out.find('\x1b'), std::string::npos);
  EXPECT_EQ(first.Out.find('\x0b'), std::string::npos);

  // The screens count what the dump says a run takes: the same judgement.
  ProcessResult bbs = RunProcess({TALVERO_DUMP_BINARY, "lastcall", demo + "ra/LASTCALL.BBS"});
  ProcessResult mailer = RunProcess({TALVERO_DUMP_BINARY, "history", demo + "velmox/HISTORY.DAT"});
  size_t bbs_taken = Count(bbs.Out, ": taken");
  size_t mailer_taken = Count(mailer.Out, ": taken");
  EXPECT_GT(bbs_taken, 0u);
  EXPECT_GT(mailer_taken, 0u);
  EXPECT_GT(Count(bbs.Out, "skipped, logoff before logon"), 0u) << bbs.Out;
  EXPECT_GT(Count(mailer.Out, "skipped, another day of the month"), 0u) << mailer.Out;
  EXPECT_GT(Count(mailer.Out, "skipped, ends after midnight"), 0u) << mailer.Out;
  std::string todays = GetFile(demo + "txt/TODAYS.ASC");
  std::string totals = " \x0b[0B" + std::to_string(bbs_taken + mailer_taken) +
                       "\x0b[09 calls today (\x0b[0B" + std::to_string(bbs_taken) +
                       "\x0b[09 on bbs)";
  EXPECT_NE(todays.find(totals), std::string::npos) << todays;

  // A second demo is a second run of the same day: nothing rolls over.
  ProcessResult second = RunProcess(make);
  ASSERT_EQ(second.ExitCode, 0) << second.Out << second.Err;
  EXPECT_EQ(GetFile(demo + "txt/TODAYS.ASC"), todays);
  EXPECT_FALSE(PathExists(demo + "txt/YSTERDAY.ASC"));
  EXPECT_EQ(second.Err.find("YSTERDAY.ASC"), std::string::npos) << second.Err;

  // A demo directory too deep for a program directory of 67 bytes still runs.
  const std::string deep = dir.Join(std::string(60, 'd') + "/demo");
  std::vector<std::string> deep_make = make;
  deep_make.push_back("DEMO_DIR=" + deep);
  ProcessResult third = RunProcess(deep_make);
  ASSERT_EQ(third.ExitCode, 0) << third.Out << third.Err;
  EXPECT_NE(third.Out.find("longer than the 67 bytes"), std::string::npos) << third.Out;
  EXPECT_EQ(GetFile(deep + "/txt/TODAYS.ASC"), todays);
}

}  // namespace
}  // namespace talvero
