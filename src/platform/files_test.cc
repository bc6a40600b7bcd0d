/*
 * Drives the file helpers through injected failures and real ones, and compares exit code, console
 * context line and failure line with fixed text. A typical test makes files in a TempDir, arms one
 * kind of operation with FailKind on a TestPlatform, and runs the helpers inside ExitCodeOf, which
 * turns the end of the run into a number. The list of unfinished files and the registered clean-up
 * behind CreateNewOrDie are process-wide and outlive each TestPlatform, so a file made by it here
 * is either closed or left for a failure to delete.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// A fixed location instead of TALVERO_HERE, so that the expected "0899:0010" does not move when
// lines are added to this file.
constexpr Location kAt{0x0899, 0x0010};

TEST(WriteOrDie, FailuresEndTheRunWithTheirNumber) {
  static const struct {
    DosError Injected;
    int ExitCode;
  } kCases[] = {
      {kErrDiskFull, 101},
      {kErrGeneralFailure, 162},
      {kErrAccessDenied, 5},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    // A new platform for each case, because the comparison below is with the whole standard
    // output, which must hold one failure line.
    TestPlatform sys;
    OpenFile f = CreateOrDie(Name(dir.Join("x.asc")), kAt);
    // Armed only after the file exists, so the write is the operation that meets the error.
    sys.FailKind("Write", "", c.Injected);
    EXPECT_EQ(c.ExitCode, ExitCodeOf([&] { WriteOrDie(f, "some line", 9, kAt); })) << c.Injected;
    char line[32];
    std::snprintf(line, sizeof line, "Error %03d at 0899:0010.\r\n", c.ExitCode);
    EXPECT_EQ(line, sys.standard_output());
  }
}

// A platform whose writes store one byte less than asked without an error.
class ShortWrites : public PlatformWrapper {
 public:
  explicit ShortWrites(Platform* p) : PlatformWrapper(p) {}
  DosError Write(FileHandle f, const void* buf, size_t n, size_t* put) override {
    // Asked for 3 bytes, the target stores 2 and reports 2 with no error; WriteOrDie sees 2 < 3
    // and makes it kErrDiskFull, exit code 101. The count must be at least 1, as n is unsigned.
    return target()->Write(f, buf, n - 1, put);
  }
};

TEST(WriteOrDie, ShortWriteIsDiskFull) {
  TempDir dir;
  TestPlatform sys;
  OpenFile f = CreateOrDie(Name(dir.Join("x.asc")), kAt);
  ShortWrites short_writes(&sys);
  {
    // The helpers reach the platform through Sys(), so the wrapper has to be the current one while
    // they run; the output still arrives in sys.
    ScopedPlatform scope(&short_writes);
    EXPECT_EQ(101, ExitCodeOf([&] { WriteOrDie(f, "abc", 3, kAt); }));
  }
  EXPECT_EQ("Error 101 at 0899:0010.\r\n", sys.standard_output());
}

TEST(FilesOrDie, OtherOperationsEndTheRunOnFailure) {
  TempDir dir;
  TestPlatform sys;
  EXPECT_EQ(3, ExitCodeOf([&] { (void)CreateOrDie(Name(dir.Join("nope/x.asc")), kAt); }));
  EXPECT_EQ(2, ExitCodeOf([&] { RenameOrDie(Name(dir.Join("a")), Name(dir.Join("b")), kAt); }));
  PutFile(dir.Join("a"), "");
  // The existing name differs from the rename's target only in case, and the rename is still
  // refused with 5: "B" counts as an entry in the way of "b".
  PutFile(dir.Join("B"), "");
  EXPECT_EQ(5, ExitCodeOf([&] { RenameOrDie(Name(dir.Join("a")), Name(dir.Join("b")), kAt); }));
  sys.FailKind("Close", "", kErrGeneralFailure);
  OpenFile f = CreateOrDie(Name(dir.Join("c")), kAt);
  EXPECT_EQ(162, ExitCodeOf([&] { CloseOrDie(f, kAt); }));
}

// Each fatal failure of a file operation names what was being done, the
// file and the reason on the console, right before the failure line.
TEST(FilesOrDie, AFailureNamesItsFileBeforeTheFailureLine) {
  TempDir dir;
  const std::string d = dir.path();
  static const struct {
    const char* Kind;  // the operation made to fail, "" for none
    DosError Error;
    const char* Context;  // $D stands for the directory
  } kCases[] = {
      {"", kNoError, "\xFE ERROR creating $D/nope/x.asc: path not found"},
      {"Write", kErrDiskFull, "\xFE ERROR writing $D/x.asc: disk full"},
      {"Write", kErrWriteProtected, "\xFE ERROR writing $D/x.asc: write-protected"},
      {"Close", kErrGeneralFailure, "\xFE ERROR closing $D/x.asc: general failure"},
      {"Rename", kErrAccessDenied, "\xFE ERROR renaming $D/x.asc to $D/y.asc: access denied"},
  };
  for (const auto& c : kCases) {
    TestPlatform sys;
    const std::string kind = c.Kind;
    int code = ExitCodeOf([&] {
      // The missing directory ends the run here, so the steps below belong to the other cases.
      if (kind.empty()) (void)CreateOrDie(Name(dir.Join("nope/x.asc")), kAt);
      OpenFile f = CreateOrDie(Name(dir.Join("x.asc")), kAt);
      sys.FailKind(kind, "", c.Error);
      // The rename gets a closed file and fails, which keeps this case from reaching the write
      // below with a closed handle.
      if (kind == "Rename") {
        CloseOrDie(f, kAt);
        RenameOrDie(Name(dir.Join("x.asc")), Name(dir.Join("y.asc")), kAt);
      }
      WriteOrDie(f, "line", 4, kAt);
      CloseOrDie(f, kAt);
    });
    std::string want = c.Context;
    for (size_t at = want.find("$D"); at != std::string::npos; at = want.find("$D")) {
      want.replace(at, 2, d);
    }
    EXPECT_NE(code, -1) << c.Context;
    // On Windows the test directory's name holds "\\" where "/" is written.
    std::vector<std::string> got = sys.context_lines();
    // With no context line there is no got[0] to refer to, so want is listed twice; normalising it
    // again changes nothing, and the comparison then reports the missing line.
    for (std::string* line : {&want, got.empty() ? &want : &got[0]}) {
      for (char& ch : *line) {
        if (ch == '\\') ch = '/';
      }
    }
    EXPECT_EQ(got, std::vector<std::string>{want});
    // The failure line itself is unchanged, and nothing comes after it.
    char line[32];
    // The table gives no exit codes, so the number the run ended with is used: 3 for the missing
    // directory gives "Error 003".
    std::snprintf(line, sizeof line, "Error %03d at 0899:0010.\r\n", code);
    EXPECT_EQ(sys.standard_output(), line) << c.Context;
  }
}

TEST(FilesOrDie, AShortWriteNamesItsFileAsDiskFull) {
  TempDir dir;
  TestPlatform sys;
  ShortWrites short_writes(&sys);
  {
    ScopedPlatform scope(&short_writes);
    OpenFile f = CreateOrDie(Name(dir.Join("TODAYS.BAK")), kAt);
    EXPECT_EQ(101, ExitCodeOf([&] { WriteOrDie(f, "abc", 3, kAt); }));
    // ExitCodeOf has returned and the run goes on in the test, so the file is still open and is
    // closed here.
    CloseOrDie(f, kAt);
  }
  EXPECT_EQ(sys.context_lines(), std::vector<std::string>{"\xFE ERROR writing " +
                                                          dir.Join("TODAYS.BAK") + ": disk full"});
}

// Each helper names its own operation and file: the reads of an open file
// by the name it was opened by, whatever other files were opened since.
TEST(FilesOrDie, EachHelperNamesItsOperationAndFile) {
  TempDir dir;
  const std::string d = dir.path();
  PutFile(dir.Join("in"), "some bytes");
  PutFile(dir.Join("old"), "");
  static const struct {
    const char* Kind;     // the operation made to fail
    const char* Context;  // $D stands for the directory
  } kCases[] = {
      {"OpenExisting", "\xFE ERROR opening $D/in: access denied"},
      {"Read", "\xFE ERROR reading $D/in: access denied"},
      {"ReadAt", "\xFE ERROR reading $D/in: access denied"},
      {"SizeOfOpen", "\xFE ERROR reading $D/in: access denied"},
      {"CreateNew", "\xFE ERROR creating $D/new: access denied"},
      {"Replace", "\xFE ERROR replacing $D/old with $D/new: access denied"},
  };
  for (const auto& c : kCases) {
    TestPlatform sys;
    const std::string kind = c.Kind;
    uint8_t buf[4];
    int code = ExitCodeOf([&] {
      // Armed before the first step: the steps run in order until the one of this kind fails. For
      // "ReadAt" the open, the creation and the plain read must all succeed first.
      sys.FailKind(kind, "", kErrAccessDenied);
      const OpenFile in = OpenExistingOrDie(Name(dir.Join("in")), kOpenReadOnly, kAt);
      // Another file open meanwhile, under another name.
      const OpenFile made = CreateNewOrDie(Name(dir.Join("new")), kAt);
      EXPECT_EQ(ReadOrDie(in, buf, sizeof buf, kAt), sizeof buf);
      // The file holds the 10 bytes "some bytes", so 4 bytes from offset 5 end before byte 9 and
      // the read is a full one.
      EXPECT_EQ(ReadAtOrDie(in, 5, buf, sizeof buf, kAt), sizeof buf);
      EXPECT_EQ(SizeOfOpenOrDie(in, kAt), 10);
      // Closing takes the new file off the unfinished list, so the failing replace leaves it on
      // disk. When a read fails, it is still listed and the clean-up deletes it, which lets the
      // next case create the name again.
      CloseOrDie(made, kAt);
      CloseOrDie(in, kAt);
      ReplaceOrDie(Name(dir.Join("new")), Name(dir.Join("old")), kAt);
    });
    EXPECT_EQ(code, kErrAccessDenied.number()) << c.Kind;
    std::string want = c.Context;
    for (size_t at = want.find("$D"); at != std::string::npos; at = want.find("$D")) {
      want.replace(at, 2, d);
    }
    std::vector<std::string> got = sys.context_lines();
    for (std::string* line : {&want, got.empty() ? &want : &got[0]}) {
      for (char& ch : *line) {
        if (ch == '\\') ch = '/';
      }
    }
    EXPECT_EQ(got, std::vector<std::string>{want}) << c.Kind;
    EXPECT_EQ(sys.standard_output(), "Error 005 at 0899:0010.\r\n") << c.Kind;
    (void)Sys().Erase(Name(dir.Join("new")));
  }
}

// A run that ends on a failure deletes the new files not yet closed whole,
// and only those, before the failure line.
TEST(FilesOrDie, AFailureDeletesTheNewFilesNotYetClosed) {
  TempDir dir;
  TestPlatform sys;
  const OpenFile done = CreateNewOrDie(Name(dir.Join("done")), kAt);
  WriteOrDie(done, "whole", 5, kAt);
  CloseOrDie(done, kAt);
  const OpenFile cut = CreateNewOrDie(Name(dir.Join("cut")), kAt);
  WriteOrDie(cut, "part", 4, kAt);
  // CreateOrDie does not put its file on the unfinished list, so this one stays on disk although
  // it is open and its own write fails.
  const OpenFile other = CreateOrDie(Name(dir.Join("other")), kAt);
  sys.FailKind("Write", "", kErrGeneralFailure);
  // The failing write is on another file than the one deleted: the clean-up goes through the whole
  // list, whichever operation ended the run.
  EXPECT_EQ(162, ExitCodeOf([&] { WriteOrDie(other, "x", 1, kAt); }));
  EXPECT_EQ(GetFile(dir.Join("done")), "whole");
  EXPECT_FALSE(std::filesystem::exists(dir.Join("cut")));
  EXPECT_TRUE(std::filesystem::exists(dir.Join("other")));
  (void)Sys().Close(other.Handle);
}

}  // namespace
}  // namespace talvero
