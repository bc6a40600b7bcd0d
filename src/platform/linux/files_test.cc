#include "platform/linux/linux_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

class LinuxPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.Join("Sub").c_str(), 0755);
    PutFile(dir_.Join("Sub/File.Txt"), "0123456789");
  }
  ShortString At(const std::string& name) const { return Name(dir_.path() + "/" + name); }

  TempDir dir_;
  LinuxPlatform sys_;
};

TEST_F(LinuxPlatformTest, OpenModesGiveTheirAccess) {
  static const struct {
    bool Text;
    uint8_t Mode;
    int Access;
  } kCases[] = {
      {false, 0x42, O_RDWR},
      {false, 0x40, O_RDONLY},
      {true, 0, O_RDONLY},
  };
  for (const auto& c : kCases) {
    FileHandle f = kNoFile;
    DosError e = c.Text ? sys_.OpenText(At("SUB\\FILE.TXT"), &f)
                        : sys_.OpenExisting(At("SUB\\FILE.TXT"), c.Mode, &f);
    ASSERT_EQ(kNoError, e) << "mode " << int(c.Mode);
    EXPECT_EQ(c.Access, fcntl(f, F_GETFL) & O_ACCMODE) << "mode " << int(c.Mode);
    EXPECT_EQ(kNoError, sys_.Close(f));
  }
}

TEST_F(LinuxPlatformTest, OpenFailuresGiveTheirNumbers) {
  ASSERT_EQ(0, symlink("Sub", dir_.Join("DirLink").c_str()));
  static const struct {
    const char* Name;
    DosError Error;
  } kCases[] = {
      {"Sub", kErrAccessDenied},      // a directory is not a file
      {"dirlink", kErrAccessDenied},  // nor is a link to one
      {"Sub/Nope.txt", kErrFileNotFound},
      {"Nope/File.Txt", kErrPathNotFound},
      {"Sub/File.Txt/x", kErrPathNotFound},
  };
  for (const auto& c : kCases) {
    for (uint8_t mode : {uint8_t{0x42}, uint8_t{0x40}}) {
      FileHandle f = 123;
      EXPECT_EQ(c.Error, sys_.OpenExisting(At(c.Name), mode, &f)) << c.Name << " " << int(mode);
      EXPECT_EQ(kNoFile, f) << c.Name;
    }
    FileHandle f = 123;
    EXPECT_EQ(c.Error, sys_.OpenText(At(c.Name), &f)) << c.Name;
    EXPECT_EQ(kNoFile, f) << c.Name;
  }
  FileHandle f;
  EXPECT_EQ(kErrFileNotFound, sys_.OpenExisting(Name(""), 0x40, &f));
  EXPECT_EQ(kErrFileNotFound, sys_.OpenText(Name("  "), &f));
}

TEST_F(LinuxPlatformTest, ReadStopsShortOnlyAtTheEnd) {
  FileHandle f;
  ASSERT_EQ(kNoError, sys_.OpenExisting(At("Sub/File.Txt"), 0x40, &f));
  char buf[8];
  size_t got = 0;
  ASSERT_EQ(kNoError, sys_.Read(f, buf, 4, &got));
  EXPECT_EQ("0123", std::string(buf, got));
  ASSERT_EQ(kNoError, sys_.Read(f, buf, sizeof buf, &got));
  EXPECT_EQ("456789", std::string(buf, got));
  ASSERT_EQ(kNoError, sys_.Read(f, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got);
  EXPECT_EQ(kNoError, sys_.Close(f));
}

TEST_F(LinuxPlatformTest, CreateMakesNewFileOfTheGivenSpelling) {
  FileHandle f;
  ASSERT_EQ(kNoError, sys_.Create(At("sub\\TODAYS.BAK"), &f));
  size_t put = 0;
  ASSERT_EQ(kNoError, sys_.Write(f, "abc", 3, &put));
  EXPECT_EQ(3u, put);
  ASSERT_EQ(kNoError, sys_.Close(f));
  EXPECT_EQ("File.Txt TODAYS.BAK", ListDir(dir_.Join("Sub")));
  EXPECT_EQ("abc", GetFile(dir_.Join("Sub/TODAYS.BAK")));
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(0666u & ~mask, ModeOf(dir_.Join("Sub/TODAYS.BAK")));
}

TEST_F(LinuxPlatformTest, CreateReplacesCaseTwinKeepingItsSpelling) {
  PutFile(dir_.Join("todays.asc"), "an older and longer screen");
  FileHandle f;
  ASSERT_EQ(kNoError, sys_.Create(At("TODAYS.ASC"), &f));
  size_t put = 0;
  ASSERT_EQ(kNoError, sys_.Write(f, "new", 3, &put));
  ASSERT_EQ(kNoError, sys_.Close(f));
  EXPECT_EQ("Sub todays.asc", ListDir(dir_.path()));
  EXPECT_EQ("new", GetFile(dir_.Join("todays.asc")));
}

TEST_F(LinuxPlatformTest, CreateFailuresGiveTheirNumbers) {
  FileHandle f = 123;
  EXPECT_EQ(kErrPathNotFound, sys_.Create(At("Nope/X.ASC"), &f));
  EXPECT_EQ(kNoFile, f);
  EXPECT_EQ(kErrAccessDenied, sys_.Create(At("SUB"), &f));
  EXPECT_EQ(kErrFileNotFound, sys_.Create(Name(""), &f));
  EXPECT_EQ("File.Txt", ListDir(dir_.Join("Sub")));
}

TEST_F(LinuxPlatformTest, CreateOfReadOnlyFileIsAccessDenied) {
  PutFile(dir_.Join("ro.asc"), "keep");
  ASSERT_EQ(0, chmod(dir_.Join("ro.asc").c_str(), 0444));
  DosError error;
  if (geteuid() != 0) {
    FileHandle f;
    error = sys_.Create(At("RO.ASC"), &f);
  } else {
    // Root may write any file: try as an ordinary user instead.
    ASSERT_EQ(0, chmod(dir_.path().c_str(), 0755));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(97);
      FileHandle f;
      _exit(sys_.Create(At("RO.ASC"), &f).number());
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    error = DosError(static_cast<uint8_t>(WEXITSTATUS(status)));
    if (error == DosError(97)) GTEST_SKIP() << "cannot change to another user here";
  }
  EXPECT_EQ(kErrAccessDenied, error);
  EXPECT_EQ("keep", GetFile(dir_.Join("ro.asc")));
}

TEST_F(LinuxPlatformTest, WriteOnFullDiskIsDiskFull) {
  FileHandle f;
  ASSERT_EQ(kNoError, sys_.Create(Name("/dev/full"), &f));
  size_t put = 99;
  EXPECT_EQ(kErrDiskFull, sys_.Write(f, "abc", 3, &put));
  EXPECT_EQ(0u, put);
  EXPECT_EQ(kNoError, sys_.Close(f));
}

TEST_F(LinuxPlatformTest, WriteOnClosedHandleIsGeneralFailure) {
  size_t put = 99;
  EXPECT_EQ(kErrGeneralFailure, sys_.Write(9999, "abc", 3, &put));
  EXPECT_EQ(0u, put);
  EXPECT_EQ(kErrGeneralFailure, sys_.Close(9999));
}

TEST_F(LinuxPlatformTest, FindEntryAcceptsEveryKind) {
  PutFile(dir_.Join("Empty.Txt"), "");
  ASSERT_EQ(0, symlink("gone", dir_.Join("Dangling").c_str()));
  ASSERT_EQ(0, symlink("Loop", dir_.Join("Loop").c_str()));
  ASSERT_EQ(0, symlink("Sub/File.Txt/x", dir_.Join("Through").c_str()));
  static const struct {
    const char* Name;
    DosError Error;
    int32_t Size;
  } kCases[] = {
      {"sub\\file.txt", kNoError, 10},
      {"EMPTY.TXT", kNoError, 0},
      {"SUB", kNoError, 0},
      {"SUB\\", kNoError, 0},
      {"dangling", kNoError, 0},
      {"loop", kNoError, 0},     // a link to itself
      {"through", kNoError, 0},  // a link through a plain file
      {"Sub/Nope", kErrFileNotFound, 0},
      {"Nope/File.Txt", kErrPathNotFound, 0},
  };
  for (const auto& c : kCases) {
    int32_t size = -1;
    EXPECT_EQ(c.Error, sys_.FindEntry(At(c.Name), &size)) << c.Name;
    EXPECT_EQ(c.Size, size) << c.Name;
  }
  int32_t size;
  EXPECT_EQ(kErrFileNotFound, sys_.FindEntry(Name(""), &size));
  EXPECT_EQ(kNoError, sys_.FindEntry(Name("/dev/null"), &size));
}

TEST_F(LinuxPlatformTest, FindEntryCapsTheSize) {
  int fd = open(dir_.Join("Big").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  int r = ftruncate(fd, 3000000000LL);
  close(fd);
  if (r != 0) GTEST_SKIP() << "no sparse files here";
  int32_t size = 0;
  EXPECT_EQ(kNoError, sys_.FindEntry(At("BIG"), &size));
  EXPECT_EQ(2147483647, size);
}

TEST_F(LinuxPlatformTest, ClearAttributesGivesOwnerReadAndWrite) {
  ASSERT_EQ(0, chmod(dir_.Join("Sub/File.Txt").c_str(), 0404));
  EXPECT_EQ(kNoError, sys_.ClearAttributes(At("SUB/FILE.TXT")));
  EXPECT_EQ(0604u, ModeOf(dir_.Join("Sub/File.Txt")));

  ASSERT_EQ(0, chmod(dir_.Join("Sub").c_str(), 0555));
  EXPECT_EQ(kErrAccessDenied, sys_.ClearAttributes(At("sub")));
  EXPECT_EQ(0555u, ModeOf(dir_.Join("Sub")));
  EXPECT_EQ(kErrFileNotFound, sys_.ClearAttributes(At("nope")));
}

// A link is erased as it is; the file it points to keeps its permissions.
TEST_F(LinuxPlatformTest, ClearAttributesLeavesTheTargetOfALinkAlone) {
  ASSERT_EQ(0, chmod(dir_.Join("Sub/File.Txt").c_str(), 0444));
  ASSERT_EQ(0, symlink("Sub/File.Txt", dir_.Join("Link").c_str()));
  EXPECT_EQ(kNoError, sys_.ClearAttributes(At("LINK")));
  EXPECT_EQ(0444u, ModeOf(dir_.Join("Sub/File.Txt")));
  EXPECT_EQ(kNoError, sys_.Erase(At("LINK")));
  EXPECT_FALSE(PathExists(dir_.Join("Link")));
  EXPECT_TRUE(PathExists(dir_.Join("Sub/File.Txt")));
}

TEST_F(LinuxPlatformTest, EraseRemovesFilesNeverDirectories) {
  EXPECT_EQ(kNoError, sys_.Erase(At("sub\\FILE.TXT")));
  EXPECT_FALSE(PathExists(dir_.Join("Sub/File.Txt")));
  EXPECT_EQ(kErrFileNotFound, sys_.Erase(At("sub\\FILE.TXT")));
  EXPECT_EQ(kErrPathNotFound, sys_.Erase(At("nope\\FILE.TXT")));
  EXPECT_EQ(kErrAccessDenied, sys_.Erase(At("SUB")));
  EXPECT_EQ(kErrAccessDenied, sys_.Erase(At("SUB\\")));
  EXPECT_TRUE(PathExists(dir_.Join("Sub")));
}

TEST_F(LinuxPlatformTest, RenameMovesTheEntry) {
  PutFile(dir_.Join("Sub/TODAYS.BAK"), "new");
  EXPECT_EQ(kNoError, sys_.Rename(At("sub\\todays.bak"), At("SUB\\TODAYS.ASC")));
  EXPECT_EQ("File.Txt TODAYS.ASC", ListDir(dir_.Join("Sub")));
  EXPECT_EQ("new", GetFile(dir_.Join("Sub/TODAYS.ASC")));
}

TEST_F(LinuxPlatformTest, RenameNeverReplaces) {
  PutFile(dir_.Join("Sub/TODAYS.BAK"), "new");
  PutFile(dir_.Join("Sub/todays.asc"), "old");
  PutFile(dir_.Join("Sub/X.ASC"), "x");
  static const struct {
    const char* To;
    DosError Error;
  } kCases[] = {
      {"Sub/todays.asc", kErrAccessDenied},
      {"Sub/TODAYS.ASC", kErrAccessDenied},  // a case twin is the same name
      {"SUB/x.asc", kErrAccessDenied},
      {"Sub/TODAYS.BAK", kErrAccessDenied},  // its own name
      {"Sub", kErrAccessDenied},
      {"Nope/TODAYS.ASC", kErrPathNotFound},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Error, sys_.Rename(At("Sub/TODAYS.BAK"), At(c.To))) << c.To;
  }
  EXPECT_EQ("File.Txt TODAYS.BAK X.ASC todays.asc", ListDir(dir_.Join("Sub")));
  EXPECT_EQ("new", GetFile(dir_.Join("Sub/TODAYS.BAK")));
  EXPECT_EQ("old", GetFile(dir_.Join("Sub/todays.asc")));
}

TEST_F(LinuxPlatformTest, RenameOfMissingSource) {
  EXPECT_EQ(kErrFileNotFound, sys_.Rename(At("Sub/Nope"), At("Sub/New")));
  EXPECT_EQ(kErrPathNotFound, sys_.Rename(At("Nope/Nope"), At("Sub/New")));
  EXPECT_EQ(kErrFileNotFound, sys_.Rename(Name(""), At("Sub/New")));
  EXPECT_EQ("File.Txt", ListDir(dir_.Join("Sub")));
}

TEST_F(LinuxPlatformTest, ProgramPathIsTheExecutable) {
  char expected[4096];
  ssize_t n = readlink("/proc/self/exe", expected, sizeof expected);
  ASSERT_GT(n, 4);
  char buf[4096];
  size_t len = sys_.ProgramPath(buf, sizeof buf);
  EXPECT_EQ(std::string(expected, static_cast<size_t>(n)), std::string(buf, len));
  EXPECT_EQ('/', buf[0]);
  EXPECT_EQ(4u, sys_.ProgramPath(buf, 4));
  EXPECT_EQ(std::string(expected, 4), std::string(buf, 4));
}

}  // namespace
}  // namespace talvero
