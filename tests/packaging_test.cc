// The program as it is installed: make install with its prefix and staging
// directory (and make uninstall), the Debian package, and the man pages that
// both carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "testing/process.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

// A file made of these bytes alone holds one record, and the counts expected in the Debian test
// rest on that.
std::string LastCallBytes(const char* name, const char* logon, const char* logoff) {
  return RecordBytes(LastCall(1, name, "Lund", 14400, logon, logoff));
}

TEST(PackagingTest, InstallHonoursPrefixAndDestdir) {
  TempDir dir;
  // DESTDIR and the prefix joined: stage plus /opt/tv. The closing slash lets file names be
  // appended directly.
  const std::string root = dir.Join("stage/opt/tv/");
  // A directory that was there before the install, with another program.
  fs::create_directories(root + "bin");
  // This file must outlive the uninstall, and it keeps bin from being empty, so bin has to stay as
  // well.
  PutFile(root + "bin/other-program", "#!/bin/sh\n");
  // env sets DESTDIR for the script alone. The prefix is passed without the stage, so the files
  // turn up under root only if the script puts the two together.
  ProcessResult r =
      RunProcess({"env", "DESTDIR=" + dir.Join("stage"), "bash",
                  TALVERO_SOURCE_DIR "/scripts/install.sh", TALVERO_BUILD_DIR, "/opt/tv"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  for (const char* file :
       {"bin/talvero", "bin/talvero-view", "bin/talvero-dump", "bin/talvero-schedule",
        "bin/talvero-mkdemo", "share/doc/talvero/examples/TALVERO.CTL",
        "share/talvero/demo/calls.txt", "share/talvero/demo/TALVERO.CTL"}) {
    // EXPECT rather than ASSERT, so that one run names each missing file.
    EXPECT_TRUE(PathExists(root + file)) << file;
  }
  for (const char* page :
       {"talvero", "talvero-view", "talvero-dump", "talvero-schedule", "talvero-mkdemo"}) {
    std::string base = root + "share/man/man1/" + page + ".1";
    // A compressed page and a plain one are equally good here.
    EXPECT_TRUE(PathExists(base + ".gz") || PathExists(base)) << page;
  }
  EXPECT_EQ(GetFile(root + "share/doc/talvero/examples/TALVERO.CTL"),
            GetFile(TALVERO_SOURCE_DIR "/examples/TALVERO.CTL"));

  // The installed demo, as its man page tells it: records made from the
  // installed calls, the installed control file, the installed program.
  const std::string demo = dir.Join("demo");
  // The screen is read back from this directory further down, so it is made before the program
  // runs.
  fs::create_directories(demo + "/txt");
  ProcessResult made =
      RunProcess({root + "bin/talvero-mkdemo", root + "share/talvero/demo/calls.txt", demo}, demo);
  ASSERT_EQ(made.ExitCode, 0) << made.Out << made.Err;
  fs::copy_file(root + "share/talvero/demo/TALVERO.CTL", demo + "/TALVERO.CTL");
  // The program looks for TALVERO.CTL in the directory of the path it was started by. Started
  // through this link, it reads the copy in demo and not the installed bin directory.
  fs::create_symlink(root + "bin/talvero", demo + "/talvero");
  ProcessResult run = RunProcess({"./talvero"}, demo);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  ProcessResult shown = RunProcess({root + "bin/talvero-view", "txt/todays.asc"}, demo);
  EXPECT_EQ(shown.ExitCode, 0) << shown.Err;
  EXPECT_NE(shown.Out.find("Calls todays at The Velvet Modem BBS"), std::string::npos) << shown.Out;
  // The viewer's output must hold the accented letters as the same bytes as this literal.
  EXPECT_NE(shown.Out.find("Jörg Müller, Düsseldorf"), std::string::npos) << shown.Out;

  // make uninstall takes away what the install put there, and only that,
  // with the directories it made.
  ProcessResult gone =
      RunProcess({"env", "DESTDIR=" + dir.Join("stage"), "bash",
                  TALVERO_SOURCE_DIR "/scripts/uninstall.sh", TALVERO_BUILD_DIR, "/opt/tv"});
  ASSERT_EQ(gone.ExitCode, 0) << gone.Out << gone.Err;
  std::vector<std::string> left;
  // The walk lists directories as well as files, so an empty directory left over, such as share,
  // would fail the comparison too.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    left.push_back(fs::relative(e.path(), root).string());
  }
  // Directory iteration has no fixed order, so the names are sorted to match the expected list.
  std::sort(left.begin(), left.end());
  // The directory that was there before stays, with what else is in it.
  const std::vector<std::string> expected = {"bin", "bin/other-program"};
  EXPECT_EQ(left, expected) << gone.Out;
}

TEST(PackagingTest, DebianPackageInstallsAndItsTalveroRuns) {
  if (!HaveProgram("dpkg-deb") || !HaveProgram("cpack")) {
    GTEST_SKIP() << "dpkg-deb or cpack is not installed: the Debian package is not tried";
  }
  TempDir dir;
  // The configuration comes from the build directory, while -B sends the package to the temporary
  // one, where the search below looks for it.
  ProcessResult pack = RunProcess({"cpack", "-G", "DEB", "--config",
                                   TALVERO_BUILD_DIR "/CPackConfig.cmake", "-B", dir.Join("pack")});
  ASSERT_EQ(pack.ExitCode, 0) << pack.Out << pack.Err;
  std::string deb;
  // The package's file name is not fixed here, so it is found by its extension. With none there,
  // deb stays empty and the assertion after the loop stops the test.
  for (const auto& e : fs::directory_iterator(dir.Join("pack"))) {
    if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.Out;
  // Asked for several fields, dpkg-deb prints each as "Name: value", which is the form the
  // searches below expect.
  ProcessResult fields =
      RunProcess({"dpkg-deb", "-f", deb, "Package", "Maintainer", "Description"});
  EXPECT_NE(fields.Out.find("Package: talvero"), std::string::npos) << fields.Out;
  EXPECT_NE(fields.Out.find("Maintainer: "), std::string::npos) << fields.Out;
  EXPECT_NE(fields.Out.find("Description: last-callers screens"), std::string::npos) << fields.Out;

  const std::string root = dir.Join("root");
  // dpkg -x only unpacks the files. It registers nothing with the system and runs no maintainer
  // scripts, so the test needs no root rights.
  ProcessResult unpack = RunProcess({"dpkg", "-x", deb, root});
  ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
  for (const char* file :
       {"usr/bin/talvero", "usr/bin/talvero-view", "usr/bin/talvero-dump",
        "usr/bin/talvero-schedule", "usr/bin/talvero-mkdemo", "usr/share/talvero/demo/calls.txt",
        "usr/share/talvero/demo/TALVERO.CTL", "usr/share/doc/talvero/examples/TALVERO.CTL",
        "usr/share/doc/talvero/copyright", "usr/share/doc/talvero/changelog.gz"}) {
    EXPECT_TRUE(PathExists(root + "/" + file)) << file;
  }
  // lintian is optional. It begins errors with "E: ", and only those fail the test; warnings,
  // which begin with "W: ", pass. Each string searched is a whole output stream, not a single
  // line.
  if (HaveProgram("lintian")) {
    ProcessResult lint = RunProcess({"lintian", deb});
    for (const std::string& line : {lint.Out, lint.Err}) {
      EXPECT_EQ(line.find("E: "), std::string::npos) << lint.Out << lint.Err;
    }
  }

  // The installed talvero finds its control file beside itself.
  fs::create_directories(dir.Join("txt"));
  PutFile(dir.Join("LASTCALL.BBS"), LastCallBytes("Anna Lindqvist", "07:58", "08:21"));
  // Absolute paths send the screens to the temporary txt directory and take the calls from there,
  // wherever the unpacked program lies.
  PutFile(root + "/usr/bin/TALVERO.CTL", "BBS Package BBS\r\nTEXTPATH " + dir.Join("txt") +
                                             "\r\nLASTCALL " + dir.Join("LASTCALL.BBS") + "\r\n");
  // The working directory is not the one that holds the program, so a control file looked up in
  // the working directory would not be found.
  ProcessResult run = RunProcess({root + "/usr/bin/talvero"}, dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  std::string todays = GetFile(dir.Join("txt/TODAYS.ASC"));
  EXPECT_NE(todays.find("Calls todays at Package BBS"), std::string::npos) << todays;
  EXPECT_NE(todays.find("Anna Lindqvist, Lund"), std::string::npos) << todays;
  EXPECT_TRUE(PathExists(dir.Join("txt/WELCOME1.ASC")));

  ProcessResult view = RunProcess({root + "/usr/bin/talvero-view", dir.Join("txt/TODAYS.ASC")});
  EXPECT_EQ(view.ExitCode, 0) << view.Err;
  // The single record written above gives both ones in this line.
  EXPECT_NE(view.Out.find("1 calls today (1 on bbs)"), std::string::npos) << view.Out;
  // The dump tool reads the same call file as the run did and must accept its one record.
  ProcessResult dump =
      RunProcess({root + "/usr/bin/talvero-dump", "lastcall", dir.Join("LASTCALL.BBS")});
  EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
  EXPECT_NE(dump.Out.find("1 record: 1 taken, 0 skipped"), std::string::npos) << dump.Out;
}

TEST(PackagingTest, ManPagesFormatWithoutWarnings) {
  if (!HaveProgram("groff"))
    GTEST_SKIP() << "groff is not installed: the man pages are not checked";
  for (const char* page :
       {"talvero", "talvero-view", "talvero-dump", "talvero-schedule", "talvero-mkdemo"}) {
    std::string path = std::string(TALVERO_SOURCE_DIR) + "/man/" + page + ".1";
    // -ww turns on all warnings and -z drops the formatted text. A warning need not change the
    // exit code, so the error output has to be empty as well.
    ProcessResult r = RunProcess({"groff", "-man", "-Tutf8", "-ww", "-z", path});
    EXPECT_EQ(r.ExitCode, 0) << page;
    EXPECT_EQ(r.Err, "") << page;
  }
  // The built page names the example file where this build installs it.
  ProcessResult built = RunProcess({"gzip", "-dc", TALVERO_BUILD_DIR "/man/talvero.1.gz"});
  // Where the build holds no compressed page, gzip fails and both checks are passed over.
  if (built.ExitCode == 0) {
    EXPECT_EQ(built.Out.find("@TALVERO_DOCDIR@"), std::string::npos);
    // The path comes from the program's own constant, so the page and the program cannot name
    // different example files.
    EXPECT_NE(built.Out.find(std::string(kExampleControlFile)), std::string::npos);
  }
}

}  // namespace
}  // namespace talvero
