#include "platform/native_platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "config/control_check.h"
#include "config/control_file.h"
#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "platform/windows/system_message.h"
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
  NativePlatform sys_;
};

// A device is not a file of records.
TEST_F(WindowsPlatformTest, ADeviceIsNotAFile) {
  FileHandle f = kNoFile;
  EXPECT_EQ(kErrAccessDenied, sys_.OpenExisting(Name("NUL"), 0x40, &f));
  EXPECT_EQ(kNoFile, f);
}

// The last failed file call's Windows code gives Windows' words for it,
// for the error it was given as; a failure the platform found itself
// gives none; a call that works after it leaves it.
TEST_F(WindowsPlatformTest, TheSystemsWordsAreTheLastFailedCallsOwn) {
  const auto words = [](unsigned long code) {
    char text[255];
    return std::string(text, windows::SystemMessage437(code, text, sizeof text));
  };
  ASSERT_NE("", words(ERROR_FILE_NOT_FOUND));
  ASSERT_NE("", words(ERROR_PATH_NOT_FOUND));
  ASSERT_NE("", words(ERROR_ACCESS_DENIED));
  EXPECT_EQ(std::string::npos, words(ERROR_FILE_NOT_FOUND).find_first_of("\r\n"));

  FileHandle f = kNoFile;
  EXPECT_EQ(kErrFileNotFound, sys_.OpenExisting(At("NONE.DAT"), 0x40, &f));
  EXPECT_EQ(words(ERROR_FILE_NOT_FOUND), sys_.SystemReason(kErrFileNotFound).view());
  EXPECT_EQ("", sys_.SystemReason(kErrAccessDenied).view());
  int32_t size = 0;
  EXPECT_EQ(kNoError, sys_.FindEntry(At("Sub\\File.Txt"), &size));
  EXPECT_EQ(words(ERROR_FILE_NOT_FOUND), sys_.SystemReason(kErrFileNotFound).view());

  EXPECT_EQ(kErrPathNotFound, sys_.OpenExisting(At("NoDir\\X.DAT"), 0x40, &f));
  EXPECT_EQ(words(ERROR_PATH_NOT_FOUND), sys_.SystemReason(kErrPathNotFound).view());
  EXPECT_EQ("", sys_.SystemReason(kErrFileNotFound).view());
  // Windows refuses to open a directory as a file.
  EXPECT_EQ(kErrAccessDenied, sys_.OpenText(At("Sub"), &f));
  EXPECT_EQ(words(ERROR_ACCESS_DENIED), sys_.SystemReason(kErrAccessDenied).view());

  // A device is refused by the platform's own rule, not by Windows.
  EXPECT_EQ(kErrAccessDenied, sys_.OpenExisting(Name("NUL"), 0x40, &f));
  EXPECT_EQ("", sys_.SystemReason(kErrAccessDenied).view());
}

// The context line of a failure tells Windows' words for it.
TEST_F(WindowsPlatformTest, TheContextLineGivesWindowsWords) {
  char text[255];
  const std::string words(text, windows::SystemMessage437(ERROR_PATH_NOT_FOUND, text, sizeof text));
  ASSERT_NE("", words);
  const ScopedPlatform scope(&sys_);
  FileHandle f = kNoFile;
  const ShortString name = At("NoDir\\TODAYS.BAK");
  EXPECT_EQ(kErrPathNotFound, Sys().Create(name, &f));
  EXPECT_EQ(FailureContextLine(kErrPathNotFound, "creating", name).view(),
            "\xFE ERROR creating " + std::string(name.view()) + ": " + words);
  // A full disk keeps the program's words.
  EXPECT_EQ(FailureContextLine(kErrDiskFull, "writing", name).view(),
            "\xFE ERROR writing " + std::string(name.view()) + ": disk full");
}

// The attributes a DOS program could set go, so that the file can be
// erased.
TEST_F(WindowsPlatformTest, ClearAttributesTakesAwayReadOnlyAndHidden) {
  PutFile(dir_.Join("RO.TXT"), "r");
  ASSERT_TRUE(SetFileAttributesA(dir_.Join("RO.TXT").c_str(),
                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(kNoError, sys_.ClearAttributes(At("ro.txt")));
  EXPECT_EQ(0u,
            AttributesOf(dir_.Join("RO.TXT")) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(kNoError, sys_.Erase(At("RO.TXT")));
  EXPECT_EQ("Sub", ListDir(dir_.path()));
}

// The old screen is read-only and spelt in lower case: it still gets its
// second name, and the new one takes its place, its spelling and its
// attributes.
TEST_F(WindowsPlatformTest, AReplacedScreenHandsOnItsAttributes) {
  FileHandle f = kNoFile;
  ASSERT_EQ(kNoError, sys_.CreateNew(At("TODAYS.BAK"), &f));
  size_t put = 0;
  EXPECT_EQ(kNoError, sys_.Write(f, "new screen", 10, &put));
  EXPECT_EQ(kNoError, sys_.Close(f));
  PutFile(dir_.Join("todays.asc"), "old screen!");
  ASSERT_TRUE(SetFileAttributesA(dir_.Join("todays.asc").c_str(), FILE_ATTRIBUTE_READONLY));
  FileHandle old = kNoFile;
  ASSERT_EQ(kNoError, sys_.OpenScreen(At("TODAYS.ASC"), &old));
  EXPECT_EQ(kNoError, sys_.HardLink(old, At("YSTERDAY.NEW")));
  EXPECT_EQ(kNoError, sys_.Close(old));
  EXPECT_EQ(kNoError, sys_.Flush(At("TODAYS.BAK"), true));
  EXPECT_EQ(kNoError, sys_.Replace(At("YSTERDAY.NEW"), At("YSTERDAY.ASC")));
  EXPECT_EQ(kNoError, sys_.Replace(At("TODAYS.BAK"), At("TODAYS.ASC")));
  EXPECT_EQ("Sub YSTERDAY.ASC todays.asc", ListDir(dir_.path()));
  EXPECT_EQ("new screen", GetFile(dir_.Join("todays.asc")));
  EXPECT_EQ("old screen!", GetFile(dir_.Join("YSTERDAY.ASC")));
  EXPECT_NE(0u, AttributesOf(dir_.Join("todays.asc")) & FILE_ATTRIBUTE_READONLY);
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
