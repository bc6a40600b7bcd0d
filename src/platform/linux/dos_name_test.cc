#include "platform/linux/dos_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

std::string Translated(const std::string& s) {
  char out[kDosNameMax + 1];
  size_t n = TranslateDosName(Name(s), out);
  EXPECT_EQ('\0', out[n]) << s;
  return std::string(out, n);
}

TEST(TranslateDosName, CutsEndsAndSeparates) {
  const std::string a78(78, 'a');
  static const struct {
    std::string Name;
    std::string LinuxName;
  } kCases[] = {
      {"A\\B\\C.TXT", "A/B/C.TXT"},
      {"a/b\\c", "a/b/c"},
      {"data.bbs ", "data.bbs"},
      {"a b  \\c d  ", "a b/c d"},
      {" lead", " lead"},
      {"\\root", "/root"},
      {"a\\\\b", "a//b"},
      {"a\\.\\..\\b", "a/./../b"},
      {"dir\\", "dir/"},
      // A directory of spaces alone does not make a relative name absolute.
      {"  \\x", "x"},
      {"a\\   \\b", "a/b"},
      {"", ""},
      {"   ", ""},
      {std::string("\0abc", 4), ""},
      {std::string("x.txt\0.bak", 10), "x.txt"},
      {"*.?", "*.?"},
      // The cut comes first: byte 80 on is never part of the name.
      {a78 + "bc", a78 + "b"},
      {a78 + " c", a78},
      {std::string(100, 'z'), std::string(79, 'z')},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.LinuxName, Translated(c.Name)) << "name [" << c.Name << "]";
  }
}

class ResolveDosNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.Join("Sub").c_str(), 0755);
    PutFile(dir_.Join("Sub/File.Txt"), "f");
    PutFile(dir_.Join("ABC"), "1");
    PutFile(dir_.Join("Abc"), "2");
    PutFile(dir_.Join("abc"), "3");
    PutFile(dir_.Join("a*b?"), "4");
    PutFile(dir_.Join("\xE9t\xE9"), "5");
  }

  TempDir dir_;
};

TEST_F(ResolveDosNameTest, FindsEachComponent) {
  static const struct {
    const char* Name;
    const char* LinuxName;
    NameLookup Lookup;
  } kCases[] = {
      {"Sub/File.Txt", "Sub/File.Txt", NameLookup::kFound},
      {"sub\\file.txt", "Sub/File.Txt", NameLookup::kFound},
      {"SUB /FILE.TXT  ", "Sub/File.Txt", NameLookup::kFound},
      {"SUB", "Sub", NameLookup::kFound},
      {"sub\\", "Sub/", NameLookup::kFound},
      {"sub\\..\\SUB\\.\\file.TXT", "Sub/../Sub/./File.Txt", NameLookup::kFound},
      // The exact spelling wins; else the first twin in byte order.
      {"abc", "abc", NameLookup::kFound},
      {"Abc", "Abc", NameLookup::kFound},
      {"aBc", "ABC", NameLookup::kFound},
      {"abC", "ABC", NameLookup::kFound},
      // "*" and "?" are bytes of the name, not patterns.
      {"A*B?", "a*b?", NameLookup::kFound},
      {"a*", "a*", NameLookup::kLastMissing},
      {"?", "?", NameLookup::kLastMissing},
      // Only a..z are folded.
      {"\xE9T\xE9", "\xE9t\xE9", NameLookup::kFound},
      {"\xC9t\xC9", "\xC9t\xC9", NameLookup::kLastMissing},
      {"Sub/Nope.txt", "Sub/Nope.txt", NameLookup::kLastMissing},
      {"nope\\file.txt", "nope/file.txt", NameLookup::kDirectoryMissing},
      {"nope\\deeper\\FILE.TXT", "nope/deeper/FILE.TXT", NameLookup::kDirectoryMissing},
      {"nope\\..\\abc", "nope/../abc", NameLookup::kDirectoryMissing},
  };
  for (const auto& c : kCases) {
    LinuxName n;
    ASSERT_EQ(kNoError, ResolveDosName(Name(dir_.path() + "/" + c.Name), &n)) << c.Name;
    EXPECT_EQ(dir_.path() + "/" + c.LinuxName, std::string(n.Path, n.Length)) << c.Name;
    EXPECT_EQ(n.Length, std::string(n.Path).size()) << c.Name;
    EXPECT_EQ(c.Lookup, n.Lookup) << c.Name;
  }
}

// The lookup hands on the lstat of what it found, so the operation that
// follows need not ask again: it must be the entry of the resolved name
// (a link's own, not its target's), whichever way the name was found.
TEST_F(ResolveDosNameTest, FoundNameCarriesItsOwnEntry) {
  ASSERT_EQ(0, symlink("Sub/File.Txt", dir_.Join("Link").c_str()));
  static const char* const kNames[] = {
      "Sub/File.Txt",   // every component as spelled
      "sub\\file.txt",  // twins on the way
      "Sub/FILE.TXT",   // the last component a twin
      "Link",           // a link itself
      "LINK",
      "sub\\",  // a directory named with its "/"
      "sub\\..\\Sub\\file.txt",
  };
  for (const char* name : kNames) {
    LinuxName n;
    ASSERT_EQ(kNoError, ResolveDosName(Name(dir_.path() + "/" + name), &n)) << name;
    ASSERT_EQ(NameLookup::kFound, n.Lookup) << name;
    struct stat want, got;
    ASSERT_EQ(0, lstat(n.Path, &want)) << name;
    ASSERT_EQ(0, LstatOf(n, &got)) << name;
    EXPECT_EQ(want.st_ino, got.st_ino) << name;
    EXPECT_EQ(want.st_mode, got.st_mode) << name;
  }
}

// Names at the top of the tree: the directory of the last component is "/".
TEST_F(ResolveDosNameTest, LastComponentInTheRootDirectory) {
  LinuxName n;
  ASSERT_EQ(kNoError, ResolveDosName(Name("/no-such-entry-of-talvero"), &n));
  EXPECT_EQ(NameLookup::kLastMissing, n.Lookup);
  ASSERT_EQ(kNoError, ResolveDosName(Name("/TMP"), &n));
  struct stat root_tmp;
  if (lstat("/TMP", &root_tmp) != 0) {
    // Only /tmp there: the twin is found.
    EXPECT_EQ(NameLookup::kFound, n.Lookup);
    EXPECT_EQ("/tmp", std::string(n.Path, n.Length));
  }
}

TEST_F(ResolveDosNameTest, MissingFileAndMissingDirectoryGiveTheirNumbers) {
  LinuxName n;
  ASSERT_EQ(kNoError, ResolveDosName(Name(dir_.path() + "/sub/nope.txt"), &n));
  EXPECT_EQ(kErrFileNotFound, NameError(ENOENT, n));
  ASSERT_EQ(kNoError, ResolveDosName(Name(dir_.path() + "/nope/file.txt"), &n));
  EXPECT_EQ(kErrPathNotFound, NameError(ENOENT, n));
  EXPECT_EQ(kErrAccessDenied, NameError(EACCES, n));
}

TEST_F(ResolveDosNameTest, FileUsedAsDirectoryIsPathNotFound) {
  LinuxName n;
  EXPECT_EQ(kErrPathNotFound, ResolveDosName(Name(dir_.path() + "/Sub/File.Txt/x"), &n));
}

TEST_F(ResolveDosNameTest, DanglingDirectoryLinkIsAMissingDirectory) {
  ASSERT_EQ(0, symlink("gone", dir_.Join("Link").c_str()));
  LinuxName n;
  ASSERT_EQ(kNoError, ResolveDosName(Name(dir_.path() + "/link/x"), &n));
  EXPECT_EQ(NameLookup::kDirectoryMissing, n.Lookup);
}

TEST_F(ResolveDosNameTest, EmptyNameIsNoFile) {
  static const std::string kEmpty[] = {"", "   ", std::string("\0x", 2)};
  for (const auto& name : kEmpty) {
    LinuxName n;
    EXPECT_EQ(kErrFileNotFound, ResolveDosName(Name(name), &n)) << "[" << name << "]";
  }
}

TEST_F(ResolveDosNameTest, NameIsCutAt79Bytes) {
  // The directory takes 14 bytes with its "/", the file the other 65.
  ASSERT_EQ(13u, dir_.path().size());
  const std::string file(65, 'f');
  PutFile(dir_.Join(file), "x");
  LinuxName n;
  ASSERT_EQ(kNoError, ResolveDosName(Name(dir_.path() + "/" + std::string(65, 'F') + ".BAK"), &n));
  EXPECT_EQ(dir_.Join(file), std::string(n.Path, n.Length));
  EXPECT_EQ(NameLookup::kFound, n.Lookup);
}

TEST_F(ResolveDosNameTest, RelativeNamesStartInTheCurrentDirectory) {
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(dir_.path().c_str()));
  LinuxName n;
  DosError e = ResolveDosName(Name("  \\SUB\\file.txt"), &n);
  std::string resolved(n.Path, n.Length);
  ASSERT_EQ(0, chdir(cwd));
  EXPECT_EQ(kNoError, e);
  EXPECT_EQ("Sub/File.Txt", resolved);
  EXPECT_EQ(NameLookup::kFound, n.Lookup);
}

}  // namespace
}  // namespace talvero
