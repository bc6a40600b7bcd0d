/*
 * Pins down the exact wording of the listing and the counts behind it. Fixtures build records as
 * raw bytes, some are then damaged by hand, and the bytes go either to one describing function or,
 * as a whole file in memory, through DumpRecords. The case tables compare only the verdict at the
 * end of a line, while the other tests compare whole lines or search for parts of them. Mailer
 * records are judged against day 24 except where a test passes its own day.
 */
#include "tools/dump/record_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "testing/record_fixtures.h"

namespace talvero::dump {
namespace {

// A mailer record of one node at 28800; when and how long vary.
MailerHistoryRecord Mailer(const char* connect, uint16_t minutes, const char* date) {
  // The fixture takes the date first and the connect time second, the other way round from this
  // helper.
  return MailerRecord(date, connect, minutes, 28800, "2:201/329.0", "Kestrel Point", "Rune");
}

// What follows the fields: the verdict.
std::string Verdict(const std::string& line) {
  // Both kinds of record line end their fields with a quoted text, so the last quote, colon and
  // space mark where the verdict begins; + 3 steps over them. A line without that mark comes back
  // whole and fails the comparison visibly.
  size_t colon = line.rfind("\": ");
  return colon == std::string::npos ? line : line.substr(colon + 3);
}

// A record's bytes, whether the dump takes it, and the verdict its line
// ends with.
struct VerdictCase {
  const char* Name;
  // A std::string keeps its own length, so zero bytes inside a record survive.
  std::string Bytes;
  bool Taken;
  std::string Verdict;
};

// Each case's record described by describe(bytes, &taken): the verdict of
// its line and whether it is taken.
template <size_t N, typename Describe>
void ExpectVerdicts(const VerdictCase (&cases)[N], Describe describe) {
  for (const auto& c : cases) {
    // Starts as the opposite of what is expected, so a describing function that forgets to set it
    // fails the case.
    bool taken = !c.Taken;
    std::string line = describe(reinterpret_cast<const uint8_t*>(c.Bytes.data()), &taken);
    EXPECT_EQ(Verdict(line), c.Verdict) << c.Name << ": " << line;
    EXPECT_EQ(taken, c.Taken) << c.Name;
  }
}

// DumpRecords over the bytes, its lines as one text.
std::string Dump(RecordKind kind, const std::string& file, DumpSummary* summary = nullptr) {
  // A copy, because fmemopen takes a pointer to writable memory and file is const.
  std::string input = file;
  // fmemopen may refuse a size of 0, so an empty temporary file stands for empty input.
  std::FILE* in = input.empty() ? std::tmpfile() : fmemopen(input.data(), input.size(), "rb");
  char* buf = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buf, &size);
  DumpSummary s = DumpRecords(kind, in, "24", out);
  // Must come before buf and size are read: open_memstream only brings them up to date on a flush
  // or close.
  std::fclose(out);
  std::fclose(in);
  std::string text(buf, size);
  // The buffer was allocated by open_memstream and belongs to the caller once the stream is
  // closed.
  free(buf);
  if (summary) *summary = s;
  return text;
}

TEST(RecordDumpTest, LastCallRecordLine) {
  bool taken = false;
  std::string bytes = RecordBytes(
      LastCall(2, "J\x94rg \"JJ\" M\x81ller", "D\x81sseldorf", 33600, "09:03", "09:17"));
  EXPECT_EQ(DescribeLastCallRecord(7, reinterpret_cast<const uint8_t*>(bytes.data()), 0, &taken),
            "record 7: line 2, logon 09:03, logoff 09:17, speed 33600, name \"Jörg \\\"JJ\\\" "
            "Müller\", city \"Düsseldorf\": taken");
  EXPECT_TRUE(taken);
}

TEST(RecordDumpTest, MailerRecordLine) {
  bool taken = false;
  // 10:05 plus 6 minutes gives the 10:11 in the expected line, a time the record itself doesn't
  // hold.
  std::string bytes = RecordBytes(Mailer("10:05", 6, "24 Dec 26"));
  EXPECT_EQ(
      DescribeMailerRecord(1, reinterpret_cast<const uint8_t*>(bytes.data()), "24", 0, &taken),
      "record 1: connect 10:05, 6 min (to 10:11), speed 28800, node \"2:201/329.0\", names "
      "\"Kestrel Point\" \"Rune\", date \"24 Dec 26\": taken");
  EXPECT_TRUE(taken);
}

TEST(RecordDumpTest, ReasonsForEachKindOfLastCallRecord) {
  LastCallRecord damaged = LastCall(1, "Anna", "Lund", 2400, "08:00", "08:10");
  std::string damaged_bytes = RecordBytes(damaged);
  damaged_bytes[1] = static_cast<char>(200);  // the name's length byte, above its 35 bytes
  // Equal times pass and only an earlier logoff is refused: 00:03 sorts before 23:58. The damaged
  // record has sound times, so it is still taken and just gains the note.
  const VerdictCase cases[] = {
      {"plain call", RecordBytes(LastCall(1, "Anna", "Lund", 2400, "08:00", "08:10")), true,
       "taken"},
      {"logoff equal to logon", RecordBytes(LastCall(1, "Anna", "Lund", 2400, "08:00", "08:00")),
       true, "taken"},
      {"call past midnight", RecordBytes(LastCall(1, "Anna", "Lund", 2400, "23:58", "00:03")),
       false, "skipped, logoff before logon"},
      {"damaged length byte", damaged_bytes, true,
       "taken, with a damaged length byte cut to its field's room"},
  };
  ExpectVerdicts(cases, [](const uint8_t* bytes, bool* taken) {
    return DescribeLastCallRecord(1, bytes, 0, taken);
  });
}

TEST(RecordDumpTest, ReasonsForEachKindOfMailerRecord) {
  std::string damaged = RecordBytes(Mailer("10:00", 5, "24 Dec 26"));
  // 41 is the smallest length that no longer fits, so this checks the very edge of the range.
  damaged[55] = static_cast<char>(41);  // NodeText's length byte, above its 40 bytes
  // Only the day counts, so 24 Jan 19 is taken when today is 24. From 23:50, 9 minutes reach 23:59
  // and still fit, while 20 run to 00:10 of the next day.
  const VerdictCase cases[] = {
      {"today", RecordBytes(Mailer("10:00", 5, "24 Dec 26")), true, "taken"},
      {"today in another month", RecordBytes(Mailer("10:00", 5, "24 Jan 19")), true, "taken"},
      {"another day", RecordBytes(Mailer("10:00", 5, "23 Dec 26")), false,
       "skipped, another day of the month (\"23\", today is 24)"},
      {"ends after midnight", RecordBytes(Mailer("23:50", 20, "24 Dec 26")), false,
       "skipped, ends after midnight"},
      {"ends at 23:59", RecordBytes(Mailer("23:50", 9, "24 Dec 26")), true, "taken"},
      {"damaged length byte", damaged, true,
       "taken, with a damaged length byte cut to its field's room"},
  };
  // No calls come before any case, so a full table can't be the reason for a refusal.
  ExpectVerdicts(cases, [](const uint8_t* bytes, bool* taken) {
    return DescribeMailerRecord(1, bytes, "24", 0, taken);
  });
  // The day is compared by its exact bytes: 7 is not 07.
  bool taken = true;
  std::string seven = RecordBytes(Mailer("10:00", 5, "7 Dec 26"));
  EXPECT_EQ(Verdict(DescribeMailerRecord(1, reinterpret_cast<const uint8_t*>(seven.data()), "07", 0,
                                         &taken)),
            "skipped, another day of the month (\"7\", today is 07)");
  // taken was set to true above, so false here shows that the call wrote it.
  EXPECT_FALSE(taken);
}

TEST(RecordDumpTest, ControlBytesInFieldsAreShownEscaped) {
  // The logon text below is split into two literals because a \x escape swallows all hex digits
  // that follow, and the 0 would become part of it.
  bool taken = false;
  // clang-format off
  std::string bytes = RecordBytes(LastCall(1, "A\x0b[0C\x1b", "\\", 2400, "08:\x01" "0", "08:10"));
  // clang-format on
  std::string line =
      DescribeLastCallRecord(1, reinterpret_cast<const uint8_t*>(bytes.data()), 0, &taken);
  // The control byte makes the time unfit to stand bare, so it is quoted: byte 0x01 shows as \x01,
  // followed by the ordinary digit 0.
  EXPECT_NE(line.find("logon \"08:\\x010\""), std::string::npos) << line;
  EXPECT_NE(line.find("name \"A\\x0B[0C\\x1B\""), std::string::npos) << line;
  // A single backslash in the record comes out doubled.
  EXPECT_NE(line.find("city \"\\\\\""), std::string::npos) << line;
}

TEST(RecordDumpTest, WholeFileWithPartialRecordAtTheEnd) {
  // Two records of 118 bytes and 50 bytes more: the third read comes up short and ends the
  // listing.
  std::string file = RecordBytes(LastCall(1, "Anna", "Lund", 2400, "08:00", "08:10")) +
                     RecordBytes(LastCall(2, "Per", "Ek", 9600, "23:58", "00:03")) +
                     std::string(50, 'x');
  DumpSummary summary;
  std::string text = Dump(RecordKind::kLastCall, file, &summary);
  EXPECT_EQ(text,
            "record 1: line 1, logon 08:00, logoff 08:10, speed 2400, name \"Anna\", city "
            "\"Lund\": taken\n"
            "record 2: line 2, logon 23:58, logoff 00:03, speed 9600, name \"Per\", city \"Ek\": "
            "skipped, logoff before logon\n"
            "record 3: partial, 50 of 118 bytes: a run stops here with error 100\n"
            "2 records: 1 taken, 1 skipped, then a partial record\n");
  // The partial record is numbered 3 in its line but isn't among the whole records.
  EXPECT_EQ(summary.Records, 2u);
  EXPECT_EQ(summary.PartialBytes, 50u);
}

TEST(RecordDumpTest, HistoryFileAndEmptyFile) {
  std::string file =
      RecordBytes(Mailer("10:00", 5, "24 Dec 26")) + RecordBytes(Mailer("10:00", 5, "02 Dec 26"));
  std::string text = Dump(RecordKind::kHistory, file);
  // Cuts the text down to its summary line, since the verdicts themselves are tested above.
  EXPECT_EQ(text.substr(text.rfind("2 records")), "2 records: 1 taken, 1 skipped\n");
  // One byte short of a record is already partial, even as the only thing in the file.
  EXPECT_EQ(Dump(RecordKind::kHistory, RecordBytes(Mailer("10:00", 5, "24")).substr(0, 201)),
            "record 1: partial, 201 of 202 bytes: a run stops here with error 100\n"
            "0 records: 0 taken, 0 skipped, then a partial record\n");
  // Without any bytes there is neither a record line nor a partial one, just the summary.
  EXPECT_EQ(Dump(RecordKind::kLastCall, ""), "0 records: 0 taken, 0 skipped\n");
}

TEST(RecordDumpTest, CallsBeyondTheTableAreLeftOutAsARunLeavesThem) {
  std::string file;
  // One call more than the table holds. Record 800 sees 799 calls before it and is taken; record
  // 801 sees 800 and is not.
  for (int i = 0; i < 801; ++i)
    file += RecordBytes(LastCall(1, "Anna", "Lund", 2400, "08:00", "08:10"));
  // Comes when the table is already full, yet fails the judge, which is asked before the limit is
  // looked at.
  file += RecordBytes(LastCall(1, "Per", "Ek", 2400, "23:58", "00:03"));
  DumpSummary summary;
  std::string text = Dump(RecordKind::kLastCall, file, &summary);
  EXPECT_EQ(summary.Taken, 800u);
  // Record 801 for the full table and record 802 for its times.
  EXPECT_EQ(summary.Skipped, 2u);
  EXPECT_NE(text.find("record 800: line 1, logon 08:00, logoff 08:10, speed 2400, name \"Anna\", "
                      "city \"Lund\": taken\n"),
            std::string::npos);
  EXPECT_NE(text.find("record 801: line 1, logon 08:00, logoff 08:10, speed 2400, name \"Anna\", "
                      "city \"Lund\": skipped, the call table is full (800 calls)\n"),
            std::string::npos);
  // A record the judge leaves out keeps its own reason.
  EXPECT_NE(text.find("record 802: line 1, logon 23:58, logoff 00:03, speed 2400, name \"Per\", "
                      "city \"Ek\": skipped, logoff before logon\n"),
            std::string::npos);
}

TEST(RecordDumpTest, TwoDigitDay) {
  // Covers a day that needs the leading zero, one that ends in zero and the highest day of a
  // month.
  EXPECT_EQ(std::string(TwoDigitDay(5).view()), "05");
  EXPECT_EQ(std::string(TwoDigitDay(10).view()), "10");
  EXPECT_EQ(std::string(TwoDigitDay(31).view()), "31");
}

}  // namespace
}  // namespace talvero::dump
