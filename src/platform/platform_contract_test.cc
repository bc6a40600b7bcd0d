// What every Platform promises (platform.h), checked once against each
// implementation of the build: the system's own platform, and the test
// platform that wraps it and that every other unit test runs on. What only
// one system does (permission bits, links, attributes, devices) is tested
// beside that system's code.
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/dos_error.h"
#include "platform/native_platform.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Whether the file can be opened for writing by the running user: a
// read-only file cannot, unless the user may write any file (root).
bool Writable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

template <typename P>
class PlatformContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, mkdir(Path("Sub").c_str(), 0755));
    PutFile(Path("Sub/File.Txt"), "0123456789");
  }
  // A DOS-style name below the test's directory, as the program gives it.
  ShortString At(const std::string& name) const { return Name(dir_.path() + kSeparator + name); }
  // The same entry by the system's own path, for the test's own set-up.
  std::string Path(std::string name) const {
    for (char& c : name) {
      if (c == '/') c = kSeparator;
    }
    return dir_.Join(name);
  }
  // Opens by one of the three opens, for reading (0x40), for reading and
  // writing (0x42) or as text (0).
  DosError Open(const std::string& name, uint8_t mode, FileHandle* f) {
    return mode == 0 ? sys_.OpenText(At(name), f) : sys_.OpenExisting(At(name), mode, f);
  }
  std::string ReadAll(FileHandle f) {
    std::string bytes;
    char buf[7];
    for (size_t got = sizeof buf; got == sizeof buf;) {
      if (sys_.Read(f, buf, sizeof buf, &got) != kNoError) return "<read failed>";
      bytes.append(buf, got);
    }
    return bytes;
  }
  // Puts bytes in a new file through the platform.
  void Write(const ShortString& name, const std::string& bytes) {
    FileHandle f = kNoFile;
    ASSERT_EQ(kNoError, sys_.CreateNew(name, &f)) << name.view();
    size_t put = 0;
    ASSERT_EQ(kNoError, sys_.Write(f, bytes.data(), bytes.size(), &put));
    ASSERT_EQ(bytes.size(), put);
    ASSERT_EQ(kNoError, sys_.Close(f));
  }

  // The directory goes after the platform, which closes what it left open.
  TempDir dir_;
  P sys_;
};

// The implementations of this build, named in the tests' names.
using Implementations = ::testing::Types<NativePlatform, TestPlatform>;
struct ImplementationName {
  template <typename P>
  static std::string GetName(int) {
#ifdef _WIN32
    return std::is_same_v<P, TestPlatform> ? "TestPlatform" : "WindowsPlatform";
#else
    return std::is_same_v<P, TestPlatform> ? "TestPlatform" : "LinuxPlatform";
#endif
  }
};
TYPED_TEST_SUITE(PlatformContractTest, Implementations, ImplementationName);

// Letter case, either separator and the spaces that pad a component do not
// matter, to each of the opens.
TYPED_TEST(PlatformContractTest, OpensByDosStyleNames) {
  for (const char* name : {"SUB\\FILE.TXT", "sub/file.txt", "Sub  \\File.Txt  "}) {
    for (uint8_t mode : {uint8_t{0x40}, uint8_t{0x42}, uint8_t{0}}) {
      FileHandle f = kNoFile;
      ASSERT_EQ(kNoError, this->Open(name, mode, &f)) << name << " " << int(mode);
      EXPECT_EQ("0123456789", this->ReadAll(f)) << name << " " << int(mode);
      EXPECT_EQ(kNoError, this->sys_.Close(f)) << name;
    }
  }
}

TYPED_TEST(PlatformContractTest, OpenFailuresGiveTheirNumbers) {
  static const struct {
    const char* Name;
    DosError Error;
  } kCases[] = {
      {"Sub", kErrAccessDenied},  // a directory is not a file
      {"Sub/Nope.txt", kErrFileNotFound},
      {"MISSING.TXT", kErrFileNotFound},
      {"Nope/File.Txt", kErrPathNotFound},
      {"Sub/File.Txt/x", kErrPathNotFound},
      // Wildcards name no file.
      {"*.TXT", kErrFileNotFound},
      {"S?b\\File.Txt", kErrPathNotFound},
      {"NOSUCH\\*.TXT", kErrPathNotFound},
  };
  for (const auto& c : kCases) {
    for (uint8_t mode : {uint8_t{0x42}, uint8_t{0x40}, uint8_t{0}}) {
      FileHandle f = 123;
      EXPECT_EQ(c.Error, this->Open(c.Name, mode, &f)) << c.Name << " " << int(mode);
      EXPECT_EQ(kNoFile, f) << c.Name << " " << int(mode);
    }
  }
  // No name at all is no file.
  FileHandle f = 123;
  EXPECT_EQ(kErrFileNotFound, this->sys_.OpenExisting(Name(""), 0x40, &f));
  EXPECT_EQ(kNoFile, f);
  EXPECT_EQ(kErrFileNotFound, this->sys_.OpenText(Name(""), &f));
  EXPECT_EQ(kErrFileNotFound, this->sys_.OpenText(Name("  "), &f));
}

// Read gives fewer bytes than asked only at the end of the file; a read at
// an offset neither moves the position Read goes on from nor fails past
// the end.
TYPED_TEST(PlatformContractTest, ReadsStopShortOnlyAtTheEnd) {
  auto& sys = this->sys_;
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys.OpenExisting(this->At("Sub/File.Txt"), 0x40, &f));
  char buf[8];
  size_t got = 0;
  ASSERT_EQ(kNoError, sys.Read(f, buf, 4, &got));
  EXPECT_EQ("0123", std::string(buf, got));

  int64_t size = -1;
  EXPECT_EQ(kNoError, sys.SizeOfOpen(f, &size));
  EXPECT_EQ(10, size);
  ASSERT_EQ(kNoError, sys.ReadAt(f, 7, buf, sizeof buf, &got));
  EXPECT_EQ("789", std::string(buf, got));
  ASSERT_EQ(kNoError, sys.ReadAt(f, 10, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got);
  ASSERT_EQ(kNoError, sys.ReadAt(f, 5000, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got);
  EXPECT_EQ(kErrGeneralFailure, sys.ReadAt(f, -1, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got);

  ASSERT_EQ(kNoError, sys.Read(f, buf, sizeof buf, &got));
  EXPECT_EQ("456789", std::string(buf, got));
  ASSERT_EQ(kNoError, sys.Read(f, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got);
  ASSERT_EQ(kNoError, sys.ReadAt(f, 0, buf, 3, &got));
  EXPECT_EQ("012", std::string(buf, got));
  ASSERT_EQ(kNoError, sys.Read(f, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got) << "a read at an offset moved the position";
  EXPECT_EQ(kNoError, sys.Close(f));
}

// A handle names the file it was opened on; one that is not open, or no
// longer, is a general failure to every operation on it.
TYPED_TEST(PlatformContractTest, AHandleNamesItsFileUntilItIsClosed) {
  auto& sys = this->sys_;
  FileHandle a = kNoFile;
  FileHandle b = kNoFile;
  ASSERT_EQ(kNoError, sys.Create(this->At("A.TXT"), &a));
  ASSERT_EQ(kNoError, sys.Create(this->At("B.TXT"), &b));
  EXPECT_NE(a, b);
  size_t put = 0;
  ASSERT_EQ(kNoError, sys.Write(b, "bb", 2, &put));
  ASSERT_EQ(kNoError, sys.Write(a, "a", 1, &put));
  ASSERT_EQ(kNoError, sys.Close(a));
  ASSERT_EQ(kNoError, sys.Write(b, "b", 1, &put));
  ASSERT_EQ(kNoError, sys.Close(b));
  EXPECT_EQ("a", GetFile(this->Path("A.TXT")));
  EXPECT_EQ("bbb", GetFile(this->Path("B.TXT")));

  for (FileHandle gone : {a, FileHandle{9999}}) {
    char buf[4];
    size_t n = 99;
    EXPECT_EQ(kErrGeneralFailure, sys.Write(gone, "abc", 3, &n)) << gone;
    EXPECT_EQ(0u, n) << gone;
    n = 99;
    EXPECT_EQ(kErrGeneralFailure, sys.Read(gone, buf, sizeof buf, &n)) << gone;
    EXPECT_EQ(0u, n) << gone;
    EXPECT_EQ(kErrGeneralFailure, sys.Close(gone)) << gone;
  }
}

TYPED_TEST(PlatformContractTest, CreateMakesANewFileOfTheGivenSpelling) {
  auto& sys = this->sys_;
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys.Create(this->At("sub\\TODAYS.BAK"), &f));
  size_t put = 0;
  ASSERT_EQ(kNoError, sys.Write(f, "abc", 3, &put));
  EXPECT_EQ(3u, put);
  ASSERT_EQ(kNoError, sys.Close(f));
  EXPECT_EQ("File.Txt TODAYS.BAK", ListDir(this->Path("Sub")));
  EXPECT_EQ("abc", GetFile(this->Path("Sub/TODAYS.BAK")));
}

// An existing file is cut to nothing in place: it keeps its spelling.
TYPED_TEST(PlatformContractTest, CreateTruncatesACaseTwinKeepingItsSpelling) {
  auto& sys = this->sys_;
  PutFile(this->Path("todays.asc"), "an older and longer screen");
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys.Create(this->At("TODAYS.ASC"), &f));
  size_t put = 0;
  EXPECT_EQ(kNoError, sys.Write(f, "new", 3, &put));
  EXPECT_EQ(3u, put);
  EXPECT_EQ(kNoError, sys.Close(f));
  EXPECT_EQ("Sub todays.asc", ListDir(this->dir_.path()));
  EXPECT_EQ("new", GetFile(this->Path("todays.asc")));
}

TYPED_TEST(PlatformContractTest, CreateFailuresGiveTheirNumbers) {
  auto& sys = this->sys_;
  static const struct {
    const char* Name;
    DosError Error;
  } kCases[] = {
      {"Nope/X.ASC", kErrPathNotFound},
      {"NOSUCH\\NEW.TXT", kErrPathNotFound},
      {"SUB", kErrAccessDenied},
      {"Sub", kErrAccessDenied},
  };
  for (const auto& c : kCases) {
    FileHandle f = 123;
    EXPECT_EQ(c.Error, sys.Create(this->At(c.Name), &f)) << c.Name;
    EXPECT_EQ(kNoFile, f) << c.Name;
  }
  FileHandle f = 123;
  EXPECT_EQ(kErrFileNotFound, sys.Create(Name(""), &f));
  EXPECT_EQ(kNoFile, f);
  EXPECT_EQ("File.Txt", ListDir(this->Path("Sub")));
  EXPECT_EQ("Sub", ListDir(this->dir_.path()));
}

// A read-only file can be read, not written nor created over, until its
// attributes are cleared; then it can be erased. Where the running user may
// write any file (root), only the clearing is seen.
TYPED_TEST(PlatformContractTest, AReadOnlyFileIsWrittenOnlyOnceItsAttributesAreCleared) {
  auto& sys = this->sys_;
  const std::string path = this->Path("READONLY.TXT");
  PutFile(path, "keep");
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  if (!Writable(path)) {
    FileHandle f = kNoFile;
    EXPECT_EQ(kErrAccessDenied, sys.OpenExisting(this->At("readonly.txt"), 0x42, &f));
    EXPECT_EQ(kNoFile, f);
    EXPECT_EQ(kErrAccessDenied, sys.Create(this->At("READONLY.TXT"), &f));
    EXPECT_EQ(kNoFile, f);
    EXPECT_EQ("keep", GetFile(path));
    ASSERT_EQ(kNoError, sys.OpenExisting(this->At("READONLY.TXT"), 0x40, &f));
    EXPECT_EQ("keep", this->ReadAll(f));
    EXPECT_EQ(kNoError, sys.Close(f));
  }
  EXPECT_EQ(kNoError, sys.ClearAttributes(this->At("readonly.txt")));
  EXPECT_TRUE(Writable(path));
  EXPECT_EQ("keep", GetFile(path));
  EXPECT_EQ(kNoError, sys.Erase(this->At("READONLY.TXT")));
  EXPECT_EQ("Sub", ListDir(this->dir_.path()));

  // A directory's attributes are left alone: it is never erased.
  EXPECT_EQ(kErrAccessDenied, sys.ClearAttributes(this->At("SUB")));
  EXPECT_EQ(kErrFileNotFound, sys.ClearAttributes(this->At("nope")));
  EXPECT_EQ(kErrPathNotFound, sys.ClearAttributes(this->At("nope/nope")));
}

// Any kind of entry is found; a directory counts 0 bytes.
TYPED_TEST(PlatformContractTest, FindEntryGivesSizesAndFindsDirectories) {
  PutFile(this->Path("Empty.Txt"), "");
  static const struct {
    const char* Name;
    DosError Error;
    int32_t Size;
  } kCases[] = {
      {"sub\\file.txt", kNoError, 10},
      {"EMPTY.TXT", kNoError, 0},
      {"SUB", kNoError, 0},
      {"SUB\\", kNoError, 0},
      {"Sub/Nope", kErrFileNotFound, 0},
      {"MISSING.TXT", kErrFileNotFound, 0},
      {"Nope/File.Txt", kErrPathNotFound, 0},
      {"NOSUCH\\X", kErrPathNotFound, 0},
  };
  for (const auto& c : kCases) {
    int32_t size = -1;
    EXPECT_EQ(c.Error, this->sys_.FindEntry(this->At(c.Name), &size)) << c.Name;
    EXPECT_EQ(c.Size, size) << c.Name;
  }
  int32_t size;
  EXPECT_EQ(kErrFileNotFound, this->sys_.FindEntry(Name(""), &size));
}

// One look at a directory tells which names have an entry, of any kind,
// whatever the letter case of the name and of the entry; a name whose full
// name would pass 79 bytes, and a directory that is not there, fail.
TYPED_TEST(PlatformContractTest, FindNamesInTellsWhichNamesHaveAnEntry) {
  PutFile(this->Path("Sub/todays.bak"), "x");
  ASSERT_EQ(0, mkdir(this->Path("Sub/WELCOME1.NEW").c_str(), 0755));
  const char* const names[] = {"TODAYS.BAK", "WELCOME1.NEW", "file.txt", "YSTERDAY.NEW", "File"};
  for (const char* dir : {"Sub\\", "SUB/", "sub\\"}) {
    bool found[5] = {false, false, false, true, true};
    ASSERT_EQ(kNoError, this->sys_.FindNamesIn(this->At(dir), names, 5, found)) << dir;
    EXPECT_TRUE(found[0]) << dir;
    EXPECT_TRUE(found[1]) << dir;
    EXPECT_TRUE(found[2]) << dir;
    EXPECT_FALSE(found[3]) << dir;
    EXPECT_FALSE(found[4]) << dir;
  }
  bool found[5];
  EXPECT_EQ(kErrPathNotFound, this->sys_.FindNamesIn(this->At("Nope\\"), names, 5, found));
  const ShortString deep =
      this->At("Sub/" + std::string(79, 'D').substr(this->At("Sub/").length()));
  EXPECT_EQ(kErrPathNotFound, this->sys_.FindNamesIn(deep, names, 1, found));
}

TYPED_TEST(PlatformContractTest, EraseRemovesFilesNeverDirectories) {
  auto& sys = this->sys_;
  EXPECT_EQ(kNoError, sys.Erase(this->At("sub\\FILE.TXT")));
  EXPECT_FALSE(PathExists(this->Path("Sub/File.Txt")));
  EXPECT_EQ(kErrFileNotFound, sys.Erase(this->At("sub\\FILE.TXT")));
  EXPECT_EQ(kErrFileNotFound, sys.Erase(this->At("MISSING.TXT")));
  EXPECT_EQ(kErrPathNotFound, sys.Erase(this->At("nope\\FILE.TXT")));
  EXPECT_EQ(kErrAccessDenied, sys.Erase(this->At("SUB")));
  EXPECT_EQ(kErrAccessDenied, sys.Erase(this->At("SUB\\")));
  EXPECT_TRUE(PathExists(this->Path("Sub")));
}

TYPED_TEST(PlatformContractTest, RenameMovesTheEntryUnderTheNewSpelling) {
  PutFile(this->Path("Sub/TODAYS.BAK"), "new");
  EXPECT_EQ(kNoError, this->sys_.Rename(this->At("sub\\todays.bak"), this->At("SUB\\TODAYS.ASC")));
  EXPECT_EQ("File.Txt TODAYS.ASC", ListDir(this->Path("Sub")));
  EXPECT_EQ("new", GetFile(this->Path("Sub/TODAYS.ASC")));
}

TYPED_TEST(PlatformContractTest, RenameNeverReplaces) {
  PutFile(this->Path("Sub/TODAYS.BAK"), "new");
  PutFile(this->Path("Sub/todays.asc"), "old");
  PutFile(this->Path("Sub/X.ASC"), "x");
  static const struct {
    const char* To;
    DosError Error;
  } kCases[] = {
      {"Sub/todays.asc", kErrAccessDenied},
      {"Sub/TODAYS.ASC", kErrAccessDenied},  // a case twin is the same name
      {"SUB/x.asc", kErrAccessDenied},
      {"Sub", kErrAccessDenied},
      {"Nope/TODAYS.ASC", kErrPathNotFound},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Error, this->sys_.Rename(this->At("Sub/TODAYS.BAK"), this->At(c.To))) << c.To;
  }
  EXPECT_EQ("File.Txt TODAYS.BAK X.ASC todays.asc", ListDir(this->Path("Sub")));
  EXPECT_EQ("new", GetFile(this->Path("Sub/TODAYS.BAK")));
  EXPECT_EQ("old", GetFile(this->Path("Sub/todays.asc")));
}

TYPED_TEST(PlatformContractTest, RenameOfAMissingSource) {
  auto& sys = this->sys_;
  EXPECT_EQ(kErrFileNotFound, sys.Rename(this->At("Sub/Nope"), this->At("Sub/New")));
  EXPECT_EQ(kErrPathNotFound, sys.Rename(this->At("Nope/Nope"), this->At("Sub/New")));
  EXPECT_EQ(kErrFileNotFound, sys.Rename(Name(""), this->At("Sub/New")));
  EXPECT_EQ("File.Txt", ListDir(this->Path("Sub")));
}

// A screen file is made only where no entry of its name is.
TYPED_TEST(PlatformContractTest, CreateNewNeverReplaces) {
  auto& sys = this->sys_;
  PutFile(this->Path("old"), "keep");
  static const struct {
    const char* Name;
    DosError Error;
  } kCases[] = {
      {"OLD", kErrAccessDenied},
      {"old", kErrAccessDenied},
      {"sub", kErrAccessDenied},
      {"none/x", kErrPathNotFound},
  };
  for (const auto& c : kCases) {
    FileHandle f = 123;
    EXPECT_EQ(c.Error, sys.CreateNew(this->At(c.Name), &f)) << c.Name;
    EXPECT_EQ(kNoFile, f) << c.Name;
  }
  EXPECT_EQ("keep", GetFile(this->Path("old")));
  this->Write(this->At("new"), "made");
  FileHandle f = kNoFile;
  EXPECT_EQ(kErrAccessDenied, sys.CreateNew(this->At("NEW"), &f));
  EXPECT_EQ("Sub new old", ListDir(this->dir_.path()));
  EXPECT_EQ("made", GetFile(this->Path("new")));
}

// The new screen takes the old one's place in one step, under the old
// spelling; onto no entry it takes the name as given; onto a directory it
// never goes.
TYPED_TEST(PlatformContractTest, ReplaceTakesTheOldEntrysPlaceAndSpelling) {
  auto& sys = this->sys_;
  PutFile(this->Path("todays.asc"), "old screen, a longer one");
  this->Write(this->At("TODAYS.BAK"), "new screen");
  EXPECT_EQ(kNoError, sys.Flush(this->At("TODAYS.BAK"), true));
  EXPECT_EQ(kNoError, sys.Flush(this->At("TODAYS.BAK"), false));
  EXPECT_EQ(kNoError, sys.Replace(this->At("TODAYS.BAK"), this->At("TODAYS.ASC")));
  EXPECT_EQ("Sub todays.asc", ListDir(this->dir_.path()));
  EXPECT_EQ("new screen", GetFile(this->Path("todays.asc")));

  this->Write(this->At("W.NEW"), "w");
  EXPECT_EQ(kNoError, sys.Replace(this->At("W.NEW"), this->At("WELCOME1.ASC")));
  EXPECT_EQ("w", GetFile(this->Path("WELCOME1.ASC")));
  this->Write(this->At("X.NEW"), "x");
  EXPECT_EQ(kErrAccessDenied, sys.Replace(this->At("X.NEW"), this->At("sub")));
  EXPECT_EQ(kErrFileNotFound, sys.Replace(this->At("missing"), this->At("dir2")));
  EXPECT_EQ("Sub WELCOME1.ASC X.NEW todays.asc", ListDir(this->dir_.path()));
  EXPECT_EQ("0123456789", GetFile(this->Path("Sub/File.Txt")));
}

// What a directory search tells of a file and a directory; a file this
// run put in place is dated today.
TYPED_TEST(PlatformContractTest, InspectTellsKindSizeAndDate) {
  auto& sys = this->sys_;
  this->Write(this->At("TODAYS.BAK"), "new screen");
  ASSERT_EQ(kNoError, sys.Replace(this->At("TODAYS.BAK"), this->At("TODAYS.ASC")));
  EntryInfo info;
  ASSERT_EQ(kNoError, sys.Inspect(this->At("TODAYS.ASC"), &info));
  EXPECT_EQ(EntryKind::kFile, info.Kind);
  EXPECT_EQ(10, info.Size);
  EXPECT_FALSE(info.IsLink);
  EXPECT_FALSE(info.Dangling);
  EXPECT_FALSE(info.ForeignLink);
  EXPECT_TRUE(info.Writable);
  EXPECT_EQ(sys.Today(), info.Modified);
  info = EntryInfo{};
  ASSERT_EQ(kNoError, sys.Inspect(this->At("sub"), &info));
  EXPECT_EQ(EntryKind::kDirectory, info.Kind);
  EXPECT_EQ(0, info.Size);
  EXPECT_FALSE(info.IsLink);
  EXPECT_EQ(kErrFileNotFound, sys.Inspect(this->At("MISSING"), &info));
  EXPECT_EQ(kErrPathNotFound, sys.Inspect(this->At("NOSUCH\\MISSING"), &info));
}

// The local time is of today (a run at midnight may see the next day), on
// the clock, and its offset from UTC one that some place on earth has.
TYPED_TEST(PlatformContractTest, NowIsALocalTimeOfTodayWithItsOffset) {
  auto& sys = this->sys_;
  const LocalDate before = sys.Today();
  const LocalTime now = sys.Now();
  const LocalDate after = sys.Today();
  EXPECT_TRUE(now.Date == before || now.Date == after);
  EXPECT_TRUE(now.Hour >= 0 && now.Hour <= 23) << now.Hour;
  EXPECT_TRUE(now.Minute >= 0 && now.Minute <= 59) << now.Minute;
  EXPECT_TRUE(now.Second >= 0 && now.Second <= 60) << now.Second;
  EXPECT_TRUE(now.UtcOffsetMinutes >= -12 * 60 && now.UtcOffsetMinutes <= 14 * 60)
      << now.UtcOffsetMinutes;
}

// The old screen is opened as a screen; a directory is not one, nor a link
// where the system lets the test make one.
TYPED_TEST(PlatformContractTest, OpenScreenOpensOnlyAFileOfItsOwn) {
  auto& sys = this->sys_;
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys.OpenScreen(this->At("SUB\\file.txt"), &f));
  EXPECT_EQ("0123456789", this->ReadAll(f));
  EXPECT_EQ(kNoError, sys.Close(f));
  f = 123;
  EXPECT_EQ(kErrAccessDenied, sys.OpenScreen(this->At("sub"), &f));
  EXPECT_EQ(kNoFile, f);
  f = 123;
  EXPECT_EQ(kErrFileNotFound, sys.OpenScreen(this->At("Sub/Nope"), &f));
  EXPECT_EQ(kNoFile, f);
  EXPECT_EQ(kErrPathNotFound, sys.OpenScreen(this->At("Nope/Nope"), &f));
  if (symlink("Sub/File.Txt", this->Path("Link").c_str()) != 0) {
    GTEST_SKIP() << "no symbolic link can be made here";
  }
  f = 123;
  EXPECT_EQ(kErrAccessDenied, sys.OpenScreen(this->At("LINK"), &f));
  EXPECT_EQ(kNoFile, f);
}

// A second name for the old screen is made from the open file, never over
// an entry; a file of two names is neither linked again nor dated.
TYPED_TEST(PlatformContractTest, HardLinkAndMarkWrittenThroughTheOpenFile) {
  auto& sys = this->sys_;
  PutFile(this->Path("todays.asc"), "old screen!");
  FileHandle old = kNoFile;
  ASSERT_EQ(kNoError, sys.OpenScreen(this->At("TODAYS.ASC"), &old));
  EXPECT_EQ(kNoError, sys.MarkWritten(old));
  EXPECT_EQ(kErrAccessDenied, sys.HardLink(old, this->At("SUB\\FILE.TXT")));
  EXPECT_EQ(kNoError, sys.HardLink(old, this->At("YSTERDAY.NEW")));
  EXPECT_EQ(kErrAccessDenied, sys.HardLink(old, this->At("ysterday.new")));
  EXPECT_EQ(kErrAccessDenied, sys.HardLink(old, this->At("OTHER.NEW")));
  EXPECT_EQ(kErrAccessDenied, sys.MarkWritten(old));
  EXPECT_EQ(kNoError, sys.Close(old));
  EXPECT_EQ(kNoError, sys.Replace(this->At("YSTERDAY.NEW"), this->At("YSTERDAY.ASC")));
  EXPECT_EQ("Sub YSTERDAY.ASC todays.asc", ListDir(this->dir_.path()));
  EXPECT_EQ("old screen!", GetFile(this->Path("YSTERDAY.ASC")));
  EXPECT_EQ("old screen!", GetFile(this->Path("todays.asc")));
  EXPECT_EQ("0123456789", GetFile(this->Path("Sub/File.Txt")));
}

// One run's lock on a directory shuts out a second run until the first
// gives it up or ends, whatever the spelling of the directory; a lock
// leaves nothing behind.
TYPED_TEST(PlatformContractTest, TheLockShutsOutASecondRunAndLeavesNothing) {
  const ShortString dir = Name(this->dir_.path() + kSeparator);
  EXPECT_EQ(LockResult::kTaken, this->sys_.TryLockDirectory(dir));
  // The same directory under another spelling is the lock already held.
  EXPECT_EQ(LockResult::kHeld, this->sys_.TryLockDirectory(Name(this->dir_.path())));
  EXPECT_EQ(LockResult::kHeld, this->sys_.TryLockDirectory(this->At("sub\\..")));
  {
    TypeParam other_run;
    EXPECT_EQ(LockResult::kBusy, other_run.TryLockDirectory(dir));
    EXPECT_EQ(LockResult::kBusy, other_run.TryLockDirectory(this->At(".")));
    EXPECT_EQ(LockResult::kTaken, other_run.TryLockDirectory(this->At("SUB")));
    // Given up, it is free at once for a third run.
    other_run.UnlockDirectory();
    {
      TypeParam third_run;
      EXPECT_EQ(LockResult::kTaken, third_run.TryLockDirectory(this->At("SUB")));
    }
    EXPECT_EQ(LockResult::kNoDirectory, other_run.TryLockDirectory(this->At("NOSUCH")));
    // A byte no Windows name may hold: no such directory on either system.
    EXPECT_EQ(LockResult::kNoDirectory, other_run.TryLockDirectory(this->At("TXT\n")));
  }
  // The other run has ended: its lock is free, and no lock file is left.
  EXPECT_EQ("File.Txt", ListDir(this->Path("Sub")));
  EXPECT_FALSE(PathExists(this->Path("Sub/TALVERO.LCK")));
  {
    TypeParam next_run;
    EXPECT_EQ(LockResult::kTaken, next_run.TryLockDirectory(this->At("sub")));
    EXPECT_EQ(LockResult::kBusy, next_run.TryLockDirectory(dir));
  }
}

}  // namespace
}  // namespace talvero
