#include "platform/native_platform.h"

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
  NativePlatform sys_;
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

// A link to a directory is no more a file than the directory is.
TEST_F(LinuxPlatformTest, OpenOfALinkToADirectoryIsAccessDenied) {
  ASSERT_EQ(0, symlink("Sub", dir_.Join("DirLink").c_str()));
  for (uint8_t mode : {uint8_t{0x42}, uint8_t{0x40}}) {
    FileHandle f = 123;
    EXPECT_EQ(kErrAccessDenied, sys_.OpenExisting(At("dirlink"), mode, &f)) << int(mode);
    EXPECT_EQ(kNoFile, f);
  }
  FileHandle f = 123;
  EXPECT_EQ(kErrAccessDenied, sys_.OpenText(At("dirlink"), &f));
  EXPECT_EQ(kNoFile, f);
}

// A created file may be read and written by everyone the umask lets.
TEST_F(LinuxPlatformTest, CreateGivesTheUsualPermissions) {
  FileHandle f;
  ASSERT_EQ(kNoError, sys_.Create(At("sub\\TODAYS.BAK"), &f));
  ASSERT_EQ(kNoError, sys_.Close(f));
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(0666u & ~mask, ModeOf(dir_.Join("Sub/TODAYS.BAK")));
}

// Root may write any file: a read-only file is tried as an ordinary user
// (which the platform contract test is run as where it is not root).
TEST_F(LinuxPlatformTest, CreateOfReadOnlyFileIsAccessDeniedToAnOrdinaryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "PlatformContractTest tries it as this user";
  PutFile(dir_.Join("ro.asc"), "keep");
  ASSERT_EQ(0, chmod(dir_.Join("ro.asc").c_str(), 0444));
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
  const DosError error = DosError(static_cast<uint8_t>(WEXITSTATUS(status)));
  if (error == DosError(97)) GTEST_SKIP() << "cannot change to another user here";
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

// Links are entries too, whatever they lead to, and so are devices.
TEST_F(LinuxPlatformTest, FindEntryAcceptsLinksAndDevices) {
  ASSERT_EQ(0, symlink("gone", dir_.Join("Dangling").c_str()));
  ASSERT_EQ(0, symlink("Loop", dir_.Join("Loop").c_str()));
  ASSERT_EQ(0, symlink("Sub/File.Txt/x", dir_.Join("Through").c_str()));
  static const struct {
    const char* Name;
    DosError Error;
    int32_t Size;
  } kCases[] = {
      {"dangling", kNoError, 0},
      {"loop", kNoError, 0},     // a link to itself
      {"through", kNoError, 0},  // a link through a plain file
  };
  for (const auto& c : kCases) {
    int32_t size = -1;
    EXPECT_EQ(c.Error, sys_.FindEntry(At(c.Name), &size)) << c.Name;
    EXPECT_EQ(c.Size, size) << c.Name;
  }
  int32_t size;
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

// Onto its own name a rename is refused like any other; Windows takes it
// for a move that changes nothing.
TEST_F(LinuxPlatformTest, RenameOntoItsOwnNameIsRefused) {
  PutFile(dir_.Join("Sub/TODAYS.BAK"), "new");
  EXPECT_EQ(kErrAccessDenied, sys_.Rename(At("Sub/TODAYS.BAK"), At("Sub/TODAYS.BAK")));
  EXPECT_EQ("File.Txt TODAYS.BAK", ListDir(dir_.Join("Sub")));
  EXPECT_EQ("new", GetFile(dir_.Join("Sub/TODAYS.BAK")));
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
