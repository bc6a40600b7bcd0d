/*
 * Writes call files into a temporary directory, reads them with the last-callers and mailer
 * history readers, and checks the call table, the two counters, the console lines and the exit
 * code. The table, the counters, TodayDay and FileMode are globals, so a test that needs a clean
 * start builds another TestPlatform and sets the day after it. Within one platform the reads add
 * up, which the tests of appending and of a full table rely on. Faults are either injected through
 * the platform or made with real files: missing paths, cut records and too many calls.
 */
#include "sources/call_sources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "platform/buffered_reader.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// The readers take a ShortString, while the tests build paths and expected lines as std::string.
ShortString S(const std::string& s) { return ShortString::FromBytes(s.data(), s.size()); }

// An entry as one comparable text.
std::string EntryText(const CallEntry& e) {
  // The caller text goes in unchanged, padding included, so a comparison also fixes the column
  // where a mailer entry's node ends.
  return std::string(e.StartTime.view()) + "-" + std::string(e.EndTime.view()) + " " +
         std::to_string(e.Baud) + " L" + std::to_string(e.Line) + " " +
         std::string(e.Caller.view());
}

std::vector<std::string> Entries() {
  std::vector<std::string> out;
  // Table places count from 1 to CallCount, and the entries come out in the order they were added.
  for (int i = 1; i <= CallCount; ++i) out.push_back(EntryText(CallAt(i)));
  return out;
}

// The space after FE ends the hex escape; a letter E directly behind it would be read as one more
// hex digit.
const std::string kOpening = "\xFE ERROR opening ";

class CallSourcesTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the day is set after platform_ exists. The
  // history records dated "07" count as today's through it.
  CallSourcesTest() { TodayDay = "07"; }

  // Writes a file into the test's directory and gives its path.
  std::string Put(const std::string& name, const std::string& bytes) {
    PutFile(dir_.Join(name), bytes);
    return dir_.Join(name);
  }

  TempDir dir_;
  TestPlatform platform_;
};

// The entries keep the order of the file, not of the times: 14:05 stays before 10:00. The skipped
// second record raises neither counter, and equal times, as in the third, are enough for a call.
TEST_F(CallSourcesTest, LastCallsTakesEveryRecordButALogoffBeforeTheLogon) {
  std::string path = Put("LASTCALL.BBS", RecordFile(std::vector<LastCallRecord>{
                                             LastCall(2, "Ann", "Kiel", 14400, "14:05", "14:20"),
                                             LastCall(1, "Bo", "Rome", 2400, "23:58", "00:03"),
                                             LastCall(3, "Cy", "Oslo", 57600, "10:00", "10:00"),
                                             LastCall(1, "Di", "Bern", 9600, "09:59", "10:00"),
                                         }));
  ReadLastCalls(S(path));
  EXPECT_EQ(platform_.lines(), std::vector<std::string>{"Reading " + path});
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "14:05-14:20 14400 L2 Ann, Kiel",
                           "10:00-10:00 57600 L3 Cy, Oslo",
                           "09:59-10:00 9600 L1 Di, Bern",
                       }));
  EXPECT_EQ(BbsCallCount, 3);
  EXPECT_EQ(platform_.open_modes(), std::vector<uint8_t>{kOpenReadOnly});
  EXPECT_EQ(FileMode, kOpenReadOnly);
}

// A file of no bytes opens normally and holds no partial record, so the path line is all that
// either reader prints.
TEST_F(CallSourcesTest, EmptyFilesAddNothing) {
  std::string path = Put("EMPTY", "");
  ReadLastCalls(S(path));
  ReadMailerHistory(1, S(path));
  EXPECT_EQ(platform_.lines(), (std::vector<std::string>{"Reading " + path, "Reading " + path}));
  EXPECT_EQ(CallCount, 0);
  EXPECT_EQ(BbsCallCount, 0);
}

TEST_F(CallSourcesTest, MailerTakesTodaysConnectionsThatEndBeforeMidnight) {
  // Just the first two characters of the date are compared, so a record of 07 Nov 2025 is taken
  // and "7 Dec" is not. The end is start plus minutes: 23:50 and 20 pass midnight, 23:50 and 9 end
  // at 23:59 and stay.
  std::vector<MailerHistoryRecord> records = {
      MailerRecord("07 Dec 2026", "10:00", 15, 33600, "2:280/1.0", "Ann", "Hub"),
      MailerRecord("06 Dec 2026", "11:00", 5, 33600, "n", "Other", "day"),
      MailerRecord("7 Dec 2026", "11:00", 5, 33600, "n", "No", "zero"),
      MailerRecord("07 Nov 2025", "12:00", 5, 2400, "n", "Last", "year"),
      MailerRecord("07 Dec 2026", "23:50", 20, 9600, "n", "Past", "midnight"),
      MailerRecord("07 Dec 2026", "23:50", 9, 9600, "n", "Before", "it"),
      MailerRecord("07 Dec 2026", "07:05", 0, 300, "", "No", "time"),
  };
  std::string path = Put("HISTORY.DAT", RecordFile(records));
  // An entry keeps the low byte of the line number: 258 is 256 + 2, hence the L2 in the expected
  // texts.
  ReadMailerHistory(258, S(path));
  // Records of other days leave no trace on the console.
  EXPECT_EQ(platform_.lines(), std::vector<std::string>{"Reading " + path});
  // The bracketed node ends at column 55 of the caller text: "Ann, Hub" has 8 characters, then
  // come 37 spaces, one more space and the 9 of "[2:280/1]". An empty node still gets its
  // brackets, and the ".0" of "2:280/1.0" is dropped.
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{
                "10:00-10:15 33600 L2 Ann, Hub" + std::string(52 - 7 - 8, ' ') + " [2:280/1]",
                "12:00-12:05 2400 L2 Last, year" + std::string(51 - 10, ' ') + " [n]",
                "23:50-23:59 9600 L2 Before, it" + std::string(51 - 10, ' ') + " [n]",
                "07:05-07:05 300 L2 No, time" + std::string(52 - 8, ' ') + " []",
            }));
  EXPECT_EQ(BbsCallCount, 0);
  EXPECT_EQ(platform_.open_modes(), std::vector<uint8_t>{kOpenReadOnly});
}

// The start times run 12:00, 08:00, 12:00, 01:00, so a reader that sorted or overwrote entries
// would fail here.
TEST_F(CallSourcesTest, EachFileAppendsAfterTheEntriesBefore) {
  std::string a =
      Put("A.BBS",
          RecordFile(std::vector<LastCallRecord>{LastCall(1, "A1", "x", 1, "12:00", "12:01"),
                                                 LastCall(1, "A2", "x", 1, "08:00", "08:01")}));
  std::string h = Put("H.DAT", RecordFile(std::vector<MailerHistoryRecord>{
                                   MailerRecord("07", "12:00", 1, 1, "", "H1", "")}));
  std::string b =
      Put("B.BBS",
          RecordFile(std::vector<LastCallRecord>{LastCall(1, "B1", "x", 1, "01:00", "01:01")}));
  ReadLastCalls(S(a));
  ReadMailerHistory(4, S(h));
  ReadLastCalls(S(b));
  // Stops the test here if entries are missing, since the lines below reach for places 1 to 4.
  ASSERT_EQ(CallCount, 4);
  EXPECT_EQ(std::string(CallAt(1).Caller.view()), "A1, x");
  EXPECT_EQ(std::string(CallAt(2).Caller.view()), "A2, x");
  // Padding and the node follow the name in a mailer entry, so only its start is compared.
  EXPECT_EQ(std::string(CallAt(3).Caller.view()).substr(0, 4), "H1, ");
  EXPECT_EQ(std::string(CallAt(4).Caller.view()), "B1, x");
  // Only the BBS files' calls count as BBS calls.
  EXPECT_EQ(BbsCallCount, 3);
}

TEST_F(CallSourcesTest, AFileThatCannotBeOpenedIsReportedAndLeavesTheTableAlone) {
  // Read before each failing path, so that there is one entry and one BBS call which the failure
  // must leave as they are.
  std::string good = Put("GOOD.BBS", RecordBytes(LastCall(1, "A", "B", 1, "10:00", "10:05")));
  PutFile(dir_.Join("plain"), "x");
  ::mkdir(dir_.Join("ADIR").c_str(), 0700);
  const std::string kPaths[] = {
      dir_.Join("MISSING.BBS"),
      dir_.Join("NODIR/MISSING.BBS"),
      dir_.Join("ADIR"),         // a directory is not a file
      dir_.Join("plain/below"),  // a file is not a directory
      "",                        // the empty name names no file
  };
  for (bool mailer : {false, true}) {
    for (const std::string& path : kPaths) {
      SCOPED_TRACE((mailer ? "mailer " : "bbs ") + path);
      TestPlatform platform;
      TodayDay = "01";
      ReadLastCalls(S(good));
      // The good read has left the read-only mode behind; without this change the check of
      // FileMode below would pass even if the failing read never set it.
      FileMode = kOpenReadWrite;
      if (mailer) {
        ReadMailerHistory(1, S(path));
      } else {
        ReadLastCalls(S(path));
      }
      // The path is announced before the open is tried, so a failed file gives two lines: the
      // announcement and the error.
      EXPECT_EQ(platform.lines(),
                (std::vector<std::string>{"Reading " + good, "Reading " + path, kOpening + path}));
      EXPECT_EQ(CallCount, 1);
      EXPECT_EQ(BbsCallCount, 1);
      // The read-only mode stays in force after the failed open as well.
      EXPECT_EQ(FileMode, kOpenReadOnly);
      EXPECT_EQ(platform.open_modes().back(), kOpenReadOnly);
    }
  }
}

// The whole records are entered before the partial one is met, so their entries stay in the table
// when the run ends.
TEST_F(CallSourcesTest, APartialLastRecordEndsTheRunWith100AfterTheWholeRecords) {
  std::string bbs =
      Put("LASTCALL.BBS",
          RecordFile(std::vector<LastCallRecord>{LastCall(1, "A", "B", 1, "10:00", "10:05"),
                                                 LastCall(1, "C", "D", 1, "11:00", "11:05")}) +
              std::string(50, 'z'));
  EXPECT_EQ(ExitCodeOf([&] { ReadLastCalls(S(bbs)); }), 100);
  EXPECT_EQ(CallCount, 2);
  EXPECT_EQ(BbsCallCount, 2);
  // Compares the start only; the rest of the location would change with the code.
  EXPECT_EQ(platform_.standard_output().substr(0, 14), "Error 100 at 0");

  std::string hist =
      Put("HISTORY.DAT",
          RecordBytes(MailerRecord("07", "12:00", 1, 1, "", "H", "")) + std::string(201, '\0'));
  EXPECT_EQ(ExitCodeOf([&] { ReadMailerHistory(1, S(hist)); }), 100);
  // Still the same platform: the 2 calls of the first file plus the one whole history record.
  EXPECT_EQ(CallCount, 3);
}

TEST_F(CallSourcesTest, FailedFileAndConsoleOperationsEndTheRun) {
  std::string bbs = Put("LASTCALL.BBS", RecordBytes(LastCall(1, "A", "B", 1, "10:00", "10:05")));
  std::string hist =
      Put("HISTORY.DAT", RecordBytes(MailerRecord("07", "12:00", 1, 1, "", "H", "")));
  static const struct {
    const char* Kind;
    // Narrows the fault to operations whose text holds this part; "Reading" picks the line that
    // announces the path.
    const char* NamePart;
    DosError Error;
  } kFaults[] = {
      {"Read", "", kErrGeneralFailure},
      {"Close", "", kErrGeneralFailure},
      {"ConsoleLine", "Reading", kErrDriveNotReady},
  };
  for (bool mailer : {false, true}) {
    for (const auto& f : kFaults) {
      SCOPED_TRACE(std::string(mailer ? "mailer " : "bbs ") + f.Kind);
      // A new platform for each round, so that a fault set in one does not act in the next.
      TestPlatform platform;
      platform.FailKind(f.Kind, f.NamePart, f.Error);
      EXPECT_EQ(ExitCodeOf([&] {
                  if (mailer) {
                    ReadMailerHistory(1, S(hist));
                  } else {
                    ReadLastCalls(S(bbs));
                  }
                }),
                f.Error.number());
      // "Error " and a three-digit number make the nine characters compared.
      EXPECT_EQ(platform.standard_output().substr(0, 9),
                "Error " + std::to_string(f.Error.number()));
    }
  }
  // The error line after a failed open is fatal too.
  TestPlatform platform;
  // The text picks the second console line; the "Reading" line before it must still succeed.
  platform.FailKind("ConsoleLine", "ERROR opening", kErrGeneralFailure);
  EXPECT_EQ(ExitCodeOf([&] { ReadLastCalls(S(dir_.Join("MISSING"))); }),
            kErrGeneralFailure.number());
}

TEST_F(CallSourcesTest, AHistoryIsReadInBufferSizedPieces) {
  // Mostly other days, as in a history of many months.
  std::string bytes;
  // i = 0, 30, ..., 4980 are of today, which makes 4980 / 30 + 1 = 167 calls.
  for (int i = 0; i < 5000; ++i) {
    const char* date = i % 30 == 0 ? "07 Dec" : "06 Dec";
    bytes += RecordBytes(MailerRecord(date, "10:00", 5, 1, "", "A", ""));
  }
  std::string path = Put("HISTORY.DAT", bytes);
  ReadMailerHistory(1, S(path));
  EXPECT_EQ(CallCount, 167);
  int reads = 0;
  // rfind at position 0 tests for a prefix, and its result adds 1 for a read and 0 for another
  // operation.
  for (const std::string& op : platform_.operations()) reads += op.rfind("Read ", 0) == 0;
  // One read per buffer, and the one that finds the end.
  EXPECT_LE(reads, static_cast<int>(bytes.size() / BufferedReader::kBufferSize) + 2);
}

// Names are numbered from 1, so a caller text tells which record of the batch it came from.
std::string ManyLastCalls(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) {
    std::string name = "Caller " + std::to_string(i);
    bytes += RecordBytes(LastCall(1, name.c_str(), "x", 1, "10:00", "10:05"));
  }
  return bytes;
}

// The midnight records stand once before and once after the table fills up. Neither may take a
// place or be counted: the second would turn the 3 skipped calls into 4 if room were looked for
// before the decision.
TEST_F(CallSourcesTest, CallsBeyondTheTablesRoomAreCountedAndReported) {
  // 803 calls to take, with two to skip among them.
  std::string bytes =
      ManyLastCalls(400) + RecordBytes(LastCall(1, "Midnight", "x", 1, "23:59", "00:01")) +
      ManyLastCalls(403) + RecordBytes(LastCall(1, "Midnight", "x", 1, "23:59", "00:01"));
  std::string bbs = Put("LASTCALL.BBS", bytes);
  ReadLastCalls(S(bbs));
  EXPECT_EQ(CallCount, kCallTableSize);
  EXPECT_EQ(BbsCallCount, kCallTableSize);
  // The first batch fills places 1 to 400, so place 800 is number 400 of the second batch, and 803
  // - 800 = 3 calls are left over.
  EXPECT_EQ(std::string(CallAt(800).Caller.view()), "Caller 400, x");
  EXPECT_EQ(platform_.lines(), (std::vector<std::string>{
                                   "Reading " + bbs,
                                   "\xFE ERROR call table full, 3 calls skipped in " + bbs,
                               }));

  // A later file finds no room at all; skipped records are not counted.
  std::string hist =
      Put("HISTORY.DAT", RecordFile(std::vector<MailerHistoryRecord>{
                             MailerRecord("07", "12:00", 1, 1, "", "H1", ""),
                             MailerRecord("08", "12:00", 1, 1, "", "other day", ""),
                             MailerRecord("07", "23:59", 5, 1, "", "past midnight", ""),
                             MailerRecord("07", "13:00", 1, 1, "", "H2", "")}));
  // Of the four records only H1 and H2 would be taken, so the line says 2.
  ReadMailerHistory(1, S(hist));
  EXPECT_EQ(CallCount, kCallTableSize);
  EXPECT_EQ(BbsCallCount, kCallTableSize);
  EXPECT_EQ(platform_.lines().back(), "\xFE ERROR call table full, 2 calls skipped in " + hist);

  // A file whose calls all fit says nothing more.
  TestPlatform fresh;
  // Exactly as many calls as places: the last one still fits, and no call is left to report.
  ReadLastCalls(S(Put("FULL.BBS", ManyLastCalls(kCallTableSize))));
  EXPECT_EQ(fresh.lines().size(), 1u);
  EXPECT_EQ(CallCount, kCallTableSize);
}

TEST_F(CallSourcesTest, AFullTableStillReadsToTheEndAndMeetsAPartialRecord) {
  std::string bbs = Put("LASTCALL.BBS", ManyLastCalls(801) + "partial");
  EXPECT_EQ(ExitCodeOf([&] { ReadLastCalls(S(bbs)); }), 100);
  EXPECT_EQ(CallCount, kCallTableSize);
  // The run ended at the partial record, before the table-full line.
  EXPECT_EQ(platform_.lines(), std::vector<std::string>{"Reading " + bbs});
}

// A record file cut at every length: the whole records before the cut give
// exactly the entries they give in the whole file, a partial record ends the
// run with 100, and nothing else ever appears in the table.
template <typename Record, typename Read>
void CheckEveryTruncation(const TempDir& dir, const std::vector<Record>& records, size_t size,
                          Read read) {
  std::string whole = RecordFile(records);
  std::string path = dir.Join("CUT");
  std::vector<std::string> full;
  {
    // The block ends this platform before the loop builds its own.
    TestPlatform platform;
    TodayDay = "07";
    PutFile(path, whole);
    read(S(path));
    full = Entries();
  }
  // With no entries in the full list the comparisons below would prove nothing. A failed ASSERT
  // leaves only this function, not the test that called it.
  ASSERT_FALSE(full.empty());
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    TestPlatform platform;
    TodayDay = "07";
    PutFile(path, whole.substr(0, cut));
    int code = ExitCodeOf([&] { read(S(path)); });
    // ExitCodeOf gives -1 when the run was not ended. A cut of 0 belongs here too: an empty file
    // is no error.
    EXPECT_EQ(code, cut % size == 0 ? -1 : 100);
    // The entries taken are a beginning of the whole file's entries, and
    // exactly those of the whole records before the cut.
    std::vector<std::string> got = Entries();
    // Must stop on failure, as the next line would otherwise step past the end of full.
    ASSERT_LE(got.size(), full.size());
    EXPECT_EQ(got, std::vector<std::string>(full.begin(), full.begin() + got.size()));
    // Starts an empty table again; got is a copy and keeps the entries of the cut file.
    TestPlatform expected_platform;
    TodayDay = "07";
    // Rounds down to whole records: with a size of 100, a cut at 250 leaves 200 bytes.
    PutFile(path, whole.substr(0, cut - cut % size));
    read(S(path));
    // The check against full would also accept a lost entry; this one demands the exact list.
    EXPECT_EQ(got, Entries());
  }
}

// The middle record passes midnight, so a cut behind two whole records must give one entry, not
// two.
TEST_F(CallSourcesTest, ATruncatedLastCallsFileNeverInventsAnEntry) {
  CheckEveryTruncation(dir_,
                       std::vector<LastCallRecord>{
                           LastCall(1, "Ann", "Kiel", 2400, "10:00", "10:05"),
                           LastCall(2, "Bo", "Rome", 9600, "23:58", "00:03"),
                           LastCall(3, "Cy", "Oslo", 14400, "11:00", "11:30"),
                       },
                       kLastCallRecordSize, [](const ShortString& p) { ReadLastCalls(p); });
}

// Only the first and last records are taken. Cuts behind the second and third must therefore still
// give a single entry, for another day and for a call past midnight.
TEST_F(CallSourcesTest, ATruncatedHistoryFileNeverInventsAnEntry) {
  CheckEveryTruncation(dir_,
                       std::vector<MailerHistoryRecord>{
                           MailerRecord("07 Dec", "10:00", 5, 2400, "1.1", "Ann", "Hub"),
                           MailerRecord("08 Dec", "10:00", 5, 2400, "1.1", "Bo", "Hub"),
                           MailerRecord("07 Dec", "23:58", 5, 2400, "1.1", "Cy", "Hub"),
                           MailerRecord("07 Dec", "11:00", 30, 9600, "1.1", "Di", "Hub"),
                       },
                       kMailerHistoryRecordSize,
                       [](const ShortString& p) { ReadMailerHistory(3, p); });
}

}  // namespace
}  // namespace talvero
