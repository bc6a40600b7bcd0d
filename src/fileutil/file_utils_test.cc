/*
 * Runs the whole-file operations on real files in a temporary directory, with TestPlatform behind
 * Sys() to record the operations and to fail chosen ones. PutFile, GetFile and ListDir leave no
 * entry in that record, so the expected counts and lists are those of the function under test
 * alone. A failure has to be set before the call it is meant for, and the record is read after it.
 * FileMode is state shared by all tests: those in which DuplicateFile gets as far as opening its
 * source set it first, so that no result hangs on what an earlier test left there.
 */
#include "fileutil/file_utils.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// Bytes that differ from block to block, so a block copied twice or left out
// shows.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // Without the i / 8192 the blocks would be equal, as 7 * 8192 = 57344 is a multiple of 256. With
  // it each block's bytes are one higher than the block's before: byte 0 is 0, byte 8192 is 1. A
  // byte depends on its position alone, so a shorter pattern is the beginning of a longer one.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 8192) & 0xFF);
  return s;
}

TEST(FileExistsTest, AnyKindOfEntryCountsAndItsSizeIsTold) {
  TestPlatform sys;
  TempDir dir;
  PutFile(dir.Join("PLAIN.TXT"), "12345");
  PutFile(dir.Join("EMPTY.TXT"), "");
  PutFile(dir.Join(".hidden"), "abc");
  PutFile(dir.Join("READONLY.TXT"), "1234567");
  chmod(dir.Join("READONLY.TXT").c_str(), 0444);
  PutFile(dir.Join("lower.asc"), "xy");
  mkdir(dir.Join("SUBDIR").c_str(), 0755);

  // Existence and size are told apart here because a size of 0 stands for three things: an empty
  // file, a directory and a missing entry. LOWER.ASC is on disk as lower.asc, so the search has to
  // find names whatever their letter case.
  static const struct {
    const char* Name;
    bool Exists;
    int32_t Size;
  } cases[] = {
      {"PLAIN.TXT", true, 5},    {"EMPTY.TXT", true, 0},        {".hidden", true, 3},
      {"READONLY.TXT", true, 7}, {"LOWER.ASC", true, 2},        {"SUBDIR", true, 0},
      {"MISSING.TXT", false, 0}, {"NODIR/PLAIN.TXT", false, 0},
  };
  for (const auto& c : cases) {
    const ShortString name = Name(dir.Join(c.Name));
    EXPECT_EQ(FileExists(name), c.Exists) << c.Name;
    EXPECT_EQ(FileSizeOf(name), c.Size) << c.Name;
  }
  EXPECT_FALSE(FileExists(""));
  EXPECT_EQ(FileSizeOf(""), 0);
}

TEST(FileExistsTest, AFailedSearchIsAnAnswerNotTheEndOfTheRun) {
  TestPlatform sys;
  TempDir dir;
  PutFile(dir.Join("PLAIN.TXT"), "12345");
  sys.FailKind("FindEntry", "", kErrGeneralFailure);

  // FileExists turns any error of the search into false, so a search that failed looks the same to
  // its caller as a missing file.
  EXPECT_FALSE(FileExists(Name(dir.Join("PLAIN.TXT"))));
  EXPECT_EQ(FileSizeOf(Name(dir.Join("PLAIN.TXT"))), 0);
  EXPECT_EQ(sys.standard_output(), "");
}

TEST(EraseFileTest, MissingFileGivesFalseAndTouchesNothing) {
  TestPlatform sys;
  TempDir dir;

  EXPECT_FALSE(EraseFile(Name(dir.Join("MISSING.TXT"))));
  // The search is the one operation: EraseFile returns before it clears attributes or deletes when
  // no entry is found.
  EXPECT_EQ(sys.operations(), std::vector<std::string>{"FindEntry " + dir.Join("MISSING.TXT")});
}

TEST(EraseFileTest, ReadOnlyFileIsDeletedLikeAnyOther) {
  TestPlatform sys;
  TempDir dir;
  PutFile(dir.Join("todays.asc"), "old");
  chmod(dir.Join("todays.asc").c_str(), 0444);

  EXPECT_TRUE(EraseFile(Name(dir.Join("TODAYS.ASC"))));
  EXPECT_EQ(ListDir(dir.path()), "");
  // POSIX lets a 0444 file be unlinked when its directory can be written, so the deletion alone
  // need not show that the attributes were cleared first; this count does.
  EXPECT_EQ(sys.OperationsOf("ClearAttributes"), 1);
}

TEST(EraseFileTest, DirectoryIsNotDeleted) {
  TestPlatform sys;
  TempDir dir;
  mkdir(dir.Join("TODAYS.ASC").c_str(), 0755);

  // FileExists is true for a directory, so EraseFile goes on to the deletion; the false comes from
  // Erase refusing it.
  EXPECT_FALSE(EraseFile(Name(dir.Join("TODAYS.ASC"))));
  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC");
}

// A failed clearing of the attributes is ignored; a failed deletion gives
// false and leaves the file. Neither ends the run.
TEST(EraseFileTest, AFailedStepIsAnAnswerNotTheEndOfTheRun) {
  // The two steps weigh differently: EraseFile drops the result of ClearAttributes and returns
  // that of Erase, so the first failure still ends in true and an empty directory.
  static const struct {
    const char* Kind;
    bool Erased;
    const char* Left;  // the directory's listing afterwards
  } cases[] = {
      {"ClearAttributes", true, ""},
      {"Erase", false, "A.TXT"},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    PutFile(dir.Join("A.TXT"), "a");
    sys.FailKind(c.Kind, "", kErrAccessDenied);

    EXPECT_EQ(EraseFile(Name(dir.Join("A.TXT"))), c.Erased) << c.Kind;
    EXPECT_EQ(ListDir(dir.path()), c.Left) << c.Kind;
    if (!c.Erased) {
      EXPECT_EQ(GetFile(dir.Join("A.TXT")), "a") << c.Kind;
    }
    EXPECT_EQ(sys.standard_output(), "") << c.Kind;
  }
}

// Every read but the last fills the buffer or ends at the end of the file;
// the last read gives 0 bytes and nothing is written for it.
TEST(DuplicateFileTest, CopiesFilesOfEverySizeWhole) {
  // Reads are one more than writes, as the end is known only by a read of 0 bytes. For 8193 bytes
  // the reads give 8192, 1 and 0, and the first two are written; for 8192 they give 8192 and 0,
  // with one write.
  static const struct {
    size_t Size;
    int Reads;
    int Writes;
  } cases[] = {
      {0, 1, 0},    {1, 2, 1},        {8191, 2, 1},         {8192, 2, 1},
      {8193, 3, 2}, {2 * 8192, 3, 2}, {3 * 8192 + 5, 5, 4},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    FileMode = kOpenReadOnly;
    const std::string bytes = Pattern(c.Size);
    PutFile(dir.Join("TODAYS.ASC"), bytes);

    EXPECT_EQ(DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join("YSTERDAY.ASC"))),
              DuplicateResult::kCopied)
        << c.Size;

    EXPECT_EQ(GetFile(dir.Join("YSTERDAY.ASC")), bytes) << c.Size;
    EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), bytes) << c.Size;
    EXPECT_EQ(sys.OperationsOf("Read"), c.Reads) << c.Size;
    EXPECT_EQ(sys.OperationsOf("Write"), c.Writes) << c.Size;
    EXPECT_EQ(sys.OperationsOf("Close"), 2) << c.Size;
  }
}

TEST(DuplicateFileTest, ExistingDestinationIsReplacedNotAppendedTo) {
  TestPlatform sys;
  TempDir dir;
  FileMode = kOpenReadOnly;
  PutFile(dir.Join("TODAYS.ASC"), "short");
  // The earlier copy is in lower case and longer (26 bytes against 5), so a second entry beside it
  // would show in the listing, and a file not emptied first would show in the old text left behind
  // the new.
  PutFile(dir.Join("ysterday.asc"), "a much longer earlier copy");

  EXPECT_EQ(DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join("YSTERDAY.ASC"))),
            DuplicateResult::kCopied);

  EXPECT_EQ(ListDir(dir.path()), "TODAYS.ASC ysterday.asc");
  EXPECT_EQ(GetFile(dir.Join("ysterday.asc")), "short");
}

TEST(DuplicateFileTest, EqualNamesGive1AndDoNothing) {
  TestPlatform sys;
  TempDir dir;
  // FileMode need not be set here, as the names are compared before anything is opened. Going on
  // would be costly: Create empties an existing file, and here that would be the source itself.
  PutFile(dir.Join("TODAYS.ASC"), "keep me");

  EXPECT_EQ(DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join("TODAYS.ASC"))),
            DuplicateResult::kSameName);

  EXPECT_TRUE(sys.operations().empty());
  EXPECT_EQ(GetFile(dir.Join("TODAYS.ASC")), "keep me");
}

TEST(DuplicateFileTest, SourceThatCannotBeOpenedGives2AndDoesNothing) {
  static const char* const kSources[] = {"MISSING.ASC", "SUBDIR", "NODIR/TODAYS.ASC"};
  for (const char* source : kSources) {
    TestPlatform sys;
    TempDir dir;
    FileMode = kOpenReadOnly;
    mkdir(dir.Join("SUBDIR").c_str(), 0755);

    EXPECT_EQ(DuplicateFile(Name(dir.Join(source)), Name(dir.Join("YSTERDAY.ASC"))),
              DuplicateResult::kSourceNotOpened)
        << source;

    EXPECT_EQ(ListDir(dir.path()), "SUBDIR") << source;
    // The one operation is the open that failed. The destination must not be created before the
    // source is open, or an earlier copy would be lost with nothing to replace it.
    EXPECT_EQ(sys.operations().size(), 1u) << source;
  }
}

TEST(DuplicateFileTest, DestinationThatCannotBeCreatedGives3AfterClosingTheSource) {
  static const char* const kDests[] = {"NODIR/YSTERDAY.ASC", "SUBDIR"};
  for (const char* dest : kDests) {
    TestPlatform sys;
    TempDir dir;
    FileMode = kOpenReadOnly;
    PutFile(dir.Join("TODAYS.ASC"), "old screen");
    mkdir(dir.Join("SUBDIR").c_str(), 0755);

    EXPECT_EQ(DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join(dest))),
              DuplicateResult::kDestNotCreated)
        << dest;

    // The failed Create is recorded but has no Close of its own, as it gave no handle; the source
    // was open by then and has to be closed.
    const std::vector<std::string> want = {
        "OpenExisting " + dir.Join("TODAYS.ASC"),
        "Create " + dir.Join(dest),
        "Close " + dir.Join("TODAYS.ASC"),
    };
    EXPECT_EQ(sys.operations(), want) << dest;
    EXPECT_EQ(ListDir(dir.path()), "SUBDIR TODAYS.ASC") << dest;
  }
}

// A full disk takes half of the failing write (see TestPlatform); the copy
// stops there, both files are closed, and the shortened copy stays.
TEST(DuplicateFileTest, WriteOnAFullDiskGives4AndLeavesTheShortenedCopy) {
  // The 16389 bytes go out as writes of 8192, 8192 and 5. Half of the failing one lands, rounded
  // down: 4096 for the first, 8192 + 4096 for the second, 16384 + 2 for the third. Operations
  // count from 1, with open and create as 1 and 2, so the n-th write is operation 2 + 2n: 4, 6 or
  // 8.
  static const struct {
    int FailingWrite;  // the n-th write of the copy
    size_t Copied;
  } cases[] = {{1, 4096}, {2, 8192 + 4096}, {3, 2 * 8192 + 2}};
  const std::string bytes = Pattern(2 * 8192 + 5);
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    FileMode = kOpenReadOnly;
    PutFile(dir.Join("TODAYS.ASC"), bytes);
    // Operations: open, create, then a read and a write per block.
    sys.FailOperation(2 + 2 * c.FailingWrite, kErrDiskFull);

    EXPECT_EQ(DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join("YSTERDAY.ASC"))),
              DuplicateResult::kShortCopy)
        << c.FailingWrite;

    EXPECT_EQ(GetFile(dir.Join("YSTERDAY.ASC")), bytes.substr(0, c.Copied)) << c.FailingWrite;
    const std::vector<std::string>& ops = sys.operations();
    // Stops the test when the record is too short, since size() - 3 is unsigned and would wrap to
    // a huge index.
    ASSERT_GE(ops.size(), 3u);
    // The failed write followed directly by both closes shows that no further block was read after
    // it.
    EXPECT_EQ(ops[ops.size() - 3], "Write " + dir.Join("YSTERDAY.ASC")) << c.FailingWrite;
    EXPECT_EQ(ops[ops.size() - 2], "Close " + dir.Join("TODAYS.ASC")) << c.FailingWrite;
    EXPECT_EQ(ops[ops.size() - 1], "Close " + dir.Join("YSTERDAY.ASC")) << c.FailingWrite;
    EXPECT_EQ(sys.standard_output(), "") << c.FailingWrite;
  }
}

TEST(DuplicateFileTest, AnyOtherReadWriteOrCloseFailureEndsTheRun) {
  static const struct {
    const char* Kind;
    // Picks the file whose operation fails: for Close, TODAYS is the source and YSTERDAY the
    // destination. Both closes come after the last block was written, and each must still end the
    // run.
    const char* NamePart;
    DosError Error;
    const char* Context;  // what the context line names, before the file
    const char* File;
    const char* Reason;
  } cases[] = {
      {"Write", "", kErrGeneralFailure, "writing", "YSTERDAY.ASC", "general failure"},
      {"Write", "", kErrWriteProtected, "writing", "YSTERDAY.ASC", "write-protected"},
      {"Read", "", kErrGeneralFailure, "reading", "TODAYS.ASC", "general failure"},
      {"Read", "", kErrReadPastEnd, "reading", "TODAYS.ASC", "file ends inside a record"},
      {"Close", "TODAYS", kErrGeneralFailure, "closing", "TODAYS.ASC", "general failure"},
      {"Close", "YSTERDAY", kErrGeneralFailure, "closing", "YSTERDAY.ASC", "general failure"},
  };
  for (const auto& c : cases) {
    TestPlatform sys;
    TempDir dir;
    FileMode = kOpenReadOnly;
    PutFile(dir.Join("TODAYS.ASC"), "old screen");
    sys.FailKind(c.Kind, c.NamePart, c.Error);

    // Stays -1 when DuplicateFile returns normally, which then fails the comparison with the error
    // number. Under TestPlatform the end of the run arrives as the exception ExitCalled, so the
    // test can go on to look at the output.
    int code = -1;
    try {
      (void)DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join("YSTERDAY.ASC")));
    } catch (const ExitCalled& e) {
      code = e.Code;
    }
    const std::string what =
        std::string(c.Kind) + " " + c.NamePart + " " + std::to_string(c.Error.number());
    EXPECT_EQ(code, c.Error.number()) << what;
    char prefix[32];
    // 0701 is the kUnitId of file_utils.cc. With a three-digit number the text up to the colon is
    // 18 characters, the length cut from the output below; what follows the colon is not compared.
    std::snprintf(prefix, sizeof prefix, "Error %03d at 0701:", c.Error.number());
    EXPECT_EQ(sys.standard_output().substr(0, 18), prefix) << what;
    EXPECT_EQ(sys.context_lines(),
              std::vector<std::string>{std::string("\xFE ERROR ") + c.Context + " " +
                                       dir.Join(c.File) + ": " + c.Reason})
        << what;
  }
}

TEST(DuplicateFileTest, OpensTheSourceWithTheOpenModeInForce) {
  // Two modes are tried because a mode fixed inside DuplicateFile would pass with one of them.
  static const uint8_t kModes[] = {kOpenReadWrite, kOpenReadOnly};
  for (uint8_t mode : kModes) {
    TestPlatform sys;
    TempDir dir;
    FileMode = mode;
    PutFile(dir.Join("TODAYS.ASC"), "old screen");

    EXPECT_EQ(DuplicateFile(Name(dir.Join("TODAYS.ASC")), Name(dir.Join("YSTERDAY.ASC"))),
              DuplicateResult::kCopied);

    EXPECT_EQ(sys.open_modes(), std::vector<uint8_t>{mode});
  }
}

// Two files are the same only when every byte and the length agree; a
// difference in the last byte of a block, a file that is a prefix of the
// other, or one that cannot be read is "not the same".
TEST(SameContentsTest, EveryByteAndTheLengthMustAgree) {
  TestPlatform sys;
  TempDir dir;
  const std::string block = Pattern(8192);
  // SameBlocks compares 32768 bytes at a time, so the cases lie on and around that size as well as
  // the copy's 8192. Two equal files of exactly 32768 bytes need a second read, of 0 bytes, to be
  // seen to end. For 65536 against 98304 the first two blocks agree and the third read gives 0
  // against 32768, which makes them differ. The "\x01" put last is a real change: the pattern has
  // 252 at byte 32767 and 249 at byte 8191.
  static const struct {
    const char* label;
    std::string a, b;
    bool same;
  } cases[] = {
      {"both empty", "", "", true},
      {"a short screen", "\r\n Calls\r\n", "\r\n Calls\r\n", true},
      {"one copy block", block, block, true},
      {"a block and one byte", block + "x", block + "x", true},
      {"three blocks", Pattern(3 * 8192 + 5), Pattern(3 * 8192 + 5), true},
      {"a compare block", Pattern(32768), Pattern(32768), true},
      {"past a compare block", Pattern(3 * 32768 + 1), Pattern(3 * 32768 + 1), true},
      {"last byte of a compare block", Pattern(32768), Pattern(32767) + "\x01", false},
      {"a compare block longer", Pattern(65536), Pattern(98304), false},
      {"first byte", "a" + block, "b" + block, false},
      {"last byte of a block", block, block.substr(0, 8191) + "\x01", false},
      {"first byte of the second block", block + "x", block + "y", false},
      {"a prefix", block, block + "x", false},
      {"the longer first", block + "x", block, false},
      {"one empty", "", "x", false},
  };
  for (const auto& c : cases) {
    PutFile(dir.Join("A.ASC"), c.a);
    PutFile(dir.Join("B.ASC"), c.b);
    EXPECT_EQ(SameContents(Name(dir.Join("A.ASC")), Name(dir.Join("B.ASC"))), c.same) << c.label;
    // The other order too, as the end is judged by the first file's read: each length difference
    // is met once with the shorter file first and once with the longer.
    EXPECT_EQ(SameContents(Name(dir.Join("B.ASC")), Name(dir.Join("A.ASC"))), c.same) << c.label;
  }
  // Nothing stays open.
  EXPECT_EQ(sys.OperationsOf("OpenExisting"), sys.OperationsOf("Close"));
}

TEST(SameContentsTest, AFileThatCannotBeReadIsNotTheSame) {
  TempDir dir;
  PutFile(dir.Join("A.ASC"), "same");
  PutFile(dir.Join("B.ASC"), "same");
  static const struct {
    const char* kind;
    const char* name_part;
  } cases[] = {
      {"OpenExisting", "A.ASC"}, {"OpenExisting", "B.ASC"}, {"Read", "A.ASC"},
      {"Read", "B.ASC"},         {"Close", "A.ASC"},        {"Close", "B.ASC"},
  };
  // SameContents only reads, so the two files serve all cases, while a new TestPlatform for each
  // keeps one case's failure and counts out of the next.
  for (const auto& c : cases) {
    TestPlatform sys;
    sys.FailKind(c.kind, c.name_part, kErrGeneralFailure);
    EXPECT_FALSE(SameContents(Name(dir.Join("A.ASC")), Name(dir.Join("B.ASC"))))
        << c.kind << " " << c.name_part;
    // An open that failed has nothing to close, so it is taken off the count: with B.ASC failing
    // to open, 2 opens less 1 leave 1 close, that of A.ASC. When a close fails, the other file's
    // close must still be tried, giving 2 and 2.
    EXPECT_EQ(sys.OperationsOf("OpenExisting") - (std::string(c.kind) == "OpenExisting"),
              sys.OperationsOf("Close"))
        << c.kind << " " << c.name_part << ": a file was left open";
  }
  TestPlatform sys;
  EXPECT_FALSE(SameContents(Name(dir.Join("A.ASC")), Name(dir.Join("MISSING.ASC"))));
  // With no failure set the same two files do compare equal, so each false in the loop came from
  // the failure and not from the contents.
  EXPECT_TRUE(SameContents(Name(dir.Join("A.ASC")), Name(dir.Join("B.ASC"))));
}

}  // namespace
}  // namespace talvero
