#include "platform/windows/windows_platform.h"

#include <gtest/gtest.h>

#include <string>

#include "config/control_check.h"
#include "config/control_file.h"
#include "platform/dos_error.h"
#include "platform/windows/internal.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

class WindowsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryA(dir_.Join("Sub").c_str(), nullptr));
    PutFile(dir_.Join("Sub\\File.Txt"), "0123456789");
  }
  ShortString At(const std::string& name) const { return Name(dir_.path() + "\\" + name); }

  TempDir dir_;
  WindowsPlatform sys_;
};

TEST_F(WindowsPlatformTest, OpensByDosStyleNames) {
  // Letter case, either separator, and the spaces that pad a component.
  for (const char* name : {"SUB\\FILE.TXT", "sub/file.txt", "Sub  \\File.Txt  "}) {
    FileHandle f = kNoFile;
    ASSERT_EQ(kNoError, sys_.OpenExisting(At(name), 0x40, &f)) << name;
    char buf[16];
    size_t got = 0;
    EXPECT_EQ(kNoError, sys_.Read(f, buf, sizeof buf, &got)) << name;
    EXPECT_EQ("0123456789", std::string(buf, got)) << name;
    EXPECT_EQ(kNoError, sys_.Close(f)) << name;
  }
}

TEST_F(WindowsPlatformTest, FailuresGiveTheirNumbers) {
  PutFile(dir_.Join("READONLY.TXT"), "r");
  ASSERT_TRUE(SetFileAttributesA(dir_.Join("READONLY.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  static const struct {
    const char* What;
    const char* Name;
    DosError Error;
  } kCases[] = {
      {"open", "MISSING.TXT", kErrFileNotFound},
      {"open", "NOSUCH\\FILE.TXT", kErrPathNotFound},
      {"open", "Sub", kErrAccessDenied},
      {"open", "*.TXT", kErrFileNotFound},
      {"open", "S?b\\File.Txt", kErrPathNotFound},
      {"open", "NOSUCH\\*.TXT", kErrPathNotFound},
      {"open read-write", "READONLY.TXT", kErrAccessDenied},
      {"create", "READONLY.TXT", kErrAccessDenied},
      {"create", "Sub", kErrAccessDenied},
      {"create", "NOSUCH\\NEW.TXT", kErrPathNotFound},
      {"erase", "Sub", kErrAccessDenied},
      {"erase", "MISSING.TXT", kErrFileNotFound},
      {"find", "MISSING.TXT", kErrFileNotFound},
      {"find", "NOSUCH\\X", kErrPathNotFound},
  };
  // Where the read-only attribute does not keep the process from writing
  // (wine run by root), the cases that rely on it say nothing.
  HANDLE probe = CreateFileA(dir_.Join("READONLY.TXT").c_str(), GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  const bool read_only_holds = probe == INVALID_HANDLE_VALUE;
  if (!read_only_holds) CloseHandle(probe);
  for (const auto& c : kCases) {
    FileHandle f = kNoFile;
    int32_t size = 0;
    std::string what = c.What;
    if (!read_only_holds && std::string(c.Name) == "READONLY.TXT") continue;
    DosError e = what == "open"              ? sys_.OpenExisting(At(c.Name), 0x40, &f)
                 : what == "open read-write" ? sys_.OpenExisting(At(c.Name), 0x42, &f)
                 : what == "create"          ? sys_.Create(At(c.Name), &f)
                 : what == "erase"           ? sys_.Erase(At(c.Name))
                                             : sys_.FindEntry(At(c.Name), &size);
    EXPECT_EQ(c.Error, e) << c.What << " " << c.Name;
    EXPECT_EQ(kNoFile, f) << c.What << " " << c.Name;
  }
  FileHandle f = kNoFile;
  EXPECT_EQ(kErrFileNotFound, sys_.OpenText(Name(""), &f));
  // A device is not a file of records.
  EXPECT_EQ(kErrAccessDenied, sys_.OpenExisting(Name("NUL"), 0x40, &f));
}

TEST_F(WindowsPlatformTest, CreateTruncatesInPlaceKeepingTheSpelling) {
  PutFile(dir_.Join("todays.asc"), "an older and longer screen");
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys_.Create(At("TODAYS.ASC"), &f));
  size_t put = 0;
  EXPECT_EQ(kNoError, sys_.Write(f, "new", 3, &put));
  EXPECT_EQ(3u, put);
  EXPECT_EQ(kNoError, sys_.Close(f));
  EXPECT_EQ("Sub todays.asc", ListDir(dir_.path()));
  EXPECT_EQ("new", GetFile(dir_.Join("todays.asc")));
}

TEST_F(WindowsPlatformTest, FindEntryGivesSizes) {
  int32_t size = -1;
  EXPECT_EQ(kNoError, sys_.FindEntry(At("sub\\file.txt"), &size));
  EXPECT_EQ(10, size);
  EXPECT_EQ(kNoError, sys_.FindEntry(At("SUB"), &size));
  EXPECT_EQ(0, size);
}

TEST_F(WindowsPlatformTest, RenameNeverReplaces) {
  PutFile(dir_.Join("A.TXT"), "a");
  PutFile(dir_.Join("B.TXT"), "b");
  EXPECT_EQ(kErrAccessDenied, sys_.Rename(At("A.TXT"), At("b.txt")));
  EXPECT_EQ(kErrFileNotFound, sys_.Rename(At("MISSING"), At("C.TXT")));
  EXPECT_EQ(kErrPathNotFound, sys_.Rename(At("A.TXT"), At("NOSUCH\\C.TXT")));
  EXPECT_EQ(kNoError, sys_.Rename(At("a.txt"), At("C.TXT")));
  EXPECT_EQ("B.TXT C.TXT Sub", ListDir(dir_.path()));
}

TEST_F(WindowsPlatformTest, ClearAttributesMakesAFileErasable) {
  PutFile(dir_.Join("RO.TXT"), "r");
  ASSERT_TRUE(SetFileAttributesA(dir_.Join("RO.TXT").c_str(),
                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(kErrAccessDenied, sys_.ClearAttributes(At("SUB")));
  EXPECT_EQ(kNoError, sys_.ClearAttributes(At("ro.txt")));
  EXPECT_EQ(0u,
            AttributesOf(dir_.Join("RO.TXT")) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(kNoError, sys_.Erase(At("RO.TXT")));
  EXPECT_EQ("Sub", ListDir(dir_.path()));
}

TEST_F(WindowsPlatformTest, ScreenFilesArePutInPlaceWhole) {
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys_.CreateNew(At("TODAYS.BAK"), &f));
  size_t put = 0;
  EXPECT_EQ(kNoError, sys_.Write(f, "new screen", 10, &put));
  EXPECT_EQ(kNoError, sys_.Close(f));
  FileHandle again = kNoFile;
  EXPECT_EQ(kErrAccessDenied, sys_.CreateNew(At("todays.bak"), &again));
  EXPECT_EQ(kErrPathNotFound, sys_.CreateNew(At("NOSUCH\\TODAYS.BAK"), &again));

  // The old screen is read-only and spelt in lower case: the new one takes
  // its place, its spelling and its attributes.
  PutFile(dir_.Join("todays.asc"), "old screen!");
  ASSERT_TRUE(SetFileAttributesA(dir_.Join("todays.asc").c_str(), FILE_ATTRIBUTE_READONLY));
  FileHandle old = kNoFile;
  ASSERT_EQ(kNoError, sys_.OpenScreen(At("TODAYS.ASC"), &old));
  EXPECT_EQ(kNoError, sys_.HardLink(old, At("YSTERDAY.NEW")));
  EXPECT_EQ(kErrAccessDenied, sys_.HardLink(old, At("ysterday.new")));
  // Of two names now: not dated.
  EXPECT_EQ(kErrAccessDenied, sys_.MarkWritten(old));
  EXPECT_EQ(kNoError, sys_.Close(old));
  EXPECT_EQ(kNoError, sys_.Flush(At("TODAYS.BAK"), true));
  EXPECT_EQ(kNoError, sys_.Replace(At("YSTERDAY.NEW"), At("YSTERDAY.ASC")));
  EXPECT_EQ(kNoError, sys_.Replace(At("TODAYS.BAK"), At("TODAYS.ASC")));
  EXPECT_EQ("Sub YSTERDAY.ASC todays.asc", ListDir(dir_.path()));
  EXPECT_EQ("new screen", GetFile(dir_.Join("todays.asc")));
  EXPECT_EQ("old screen!", GetFile(dir_.Join("YSTERDAY.ASC")));
  EXPECT_NE(0u, AttributesOf(dir_.Join("todays.asc")) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(kErrAccessDenied, sys_.Replace(At("YSTERDAY.ASC"), At("SUB")));

  EntryInfo info;
  ASSERT_EQ(kNoError, sys_.Inspect(At("TODAYS.ASC"), &info));
  EXPECT_EQ(EntryKind::kFile, info.Kind);
  EXPECT_EQ(10, info.Size);
  EXPECT_FALSE(info.IsLink);
  EXPECT_EQ(sys_.Today(), info.Modified);
  ASSERT_EQ(kNoError, sys_.Inspect(At("sub"), &info));
  EXPECT_EQ(EntryKind::kDirectory, info.Kind);
  EXPECT_EQ(kErrFileNotFound, sys_.Inspect(At("MISSING"), &info));
  EXPECT_EQ(kErrPathNotFound, sys_.Inspect(At("NOSUCH\\MISSING"), &info));
}

TEST_F(WindowsPlatformTest, TheLockShutsOutASecondRunAndLeavesNothing) {
  const ShortString dir = Name(dir_.path() + "\\");
  EXPECT_EQ(LockResult::kTaken, sys_.TryLockDirectory(dir));
  // The same directory under another spelling is the lock already held.
  EXPECT_EQ(LockResult::kTaken, sys_.TryLockDirectory(Name(dir_.path() + "\\sub\\..")));
  {
    WindowsPlatform other_run;
    EXPECT_EQ(LockResult::kBusy, other_run.TryLockDirectory(dir));
    EXPECT_EQ(LockResult::kTaken, other_run.TryLockDirectory(At("SUB")));
    EXPECT_EQ(LockResult::kNoDirectory, other_run.TryLockDirectory(At("NOSUCH")));
    // A byte no Windows name may hold: no such directory, as on Linux.
    EXPECT_EQ(LockResult::kNoDirectory, other_run.TryLockDirectory(At("TXT\n")));
  }
  // The other run has ended: its lock file in Sub is gone.
  EXPECT_EQ("", ListDir(dir_.Join("Sub")).find(kWindowsLockName) == std::string::npos
                    ? ""
                    : "lock file left");
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, AttributesOf(dir_.Join("Sub\\TALVERO.LCK")));
}

TEST_F(WindowsPlatformTest, ProgramPathIsTheModulesOwn) {
  char buf[512];
  size_t n = sys_.ProgramPath(buf, sizeof buf);
  ASSERT_GT(n, 4u);
  EXPECT_EQ(".exe", std::string(buf + n - 4, 4));
  EXPECT_EQ(3u, sys_.ProgramPath(buf, 3));
}

// The program directory ends at the last "\" or ":", within 67 bytes.
TEST(WindowsProgramDirectory, EndsAtBackslashOrColon) {
  const std::string d60 = "C:\\" + std::string(57, 'D') + "\\";  // 61 bytes
  static const struct {
    std::string Path;
    std::string Dir;
  } kCases[] = {
      {"C:\\BBS\\TALVERO.EXE", "C:\\BBS\\"},
      {"C:TALVERO.EXE", "C:"},
      {"C:\\BBS/TALVERO.EXE", "C:\\"},
      {"TALVERO.EXE", ""},
      {"", ""},
      {d60 + "ABCDEFGHIJ\\T.EXE", (d60 + "ABCDEFGHIJ").substr(0, 67)},
  };
  for (const auto& c : kCases) {
    TestPlatform sys;
    sys.set_program_path(c.Path);
    EXPECT_EQ(c.Dir, std::string(ProgramDirectory().view())) << c.Path;
  }
}

// talvero --check shows Windows paths with "\\" alone, whichever separator
// TALVERO.CTL wrote them with.
TEST(WindowsCheckReport, PathsUseBackslashesOnly) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryA(dir.Join("txt").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(dir.Join("ra").c_str(), nullptr));
  PutFile(dir.Join("ra\\LC.BBS"), "");
  std::string slashed = dir.path();
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  static const struct {
    std::string Line;      // of TALVERO.CTL
    std::string Reported;  // line 2 of the control file, as reported
  } kCases[] = {
      {"TEXTPATH " + dir.Join("txt"), "TEXTPATH " + dir.Join("txt\\")},
      {"TEXTPATH " + dir.Join("txt\\"), "TEXTPATH " + dir.Join("txt\\")},
      {"TEXTPATH " + slashed + "/txt/", "TEXTPATH " + dir.Join("txt\\")},
      {"TEXTPATH " + slashed + "/txt", "TEXTPATH " + dir.Join("txt\\")},
      {"LASTCALL " + slashed + "/ra/LC.BBS", "LASTCALL " + dir.Join("ra\\LC.BBS")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Line);
    TestPlatform sys;
    sys.set_program_path(dir.Join("talvero.exe"));
    PutFile(dir.Join("TALVERO.CTL"), "; check\r\n" + c.Line + "\r\n");
    (void)CheckControlFile();
    const std::string report = sys.standard_output();
    EXPECT_EQ(report.find('/'), std::string::npos) << report;
    EXPECT_NE(report.find("control file: " + dir.Join("TALVERO.CTL") + "\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("line 2: " + c.Reported), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace talvero
