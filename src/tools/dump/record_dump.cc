/*
 * Turns raw call records and log sessions into one readable line each, and counts what became of
 * them. The describing functions decode a record, ask its judge for a verdict and pass an accepted
 * one through TakenVerdict, which applies the limit of the call table. The dump functions walk the
 * input in order and hand their running count of taken calls back in as calls_before. That makes a
 * verdict depend on the records before it, so the count must be updated after each line and before
 * the next.
 */
#include "tools/dump/record_dump.h"

#include "calls/clock_time.h"
#include "sources/binkd_log_reader.h"
#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "text/text_tools.h"
#include "tools/common/tool_console.h"
#include "tools/common/visible_text.h"

namespace talvero::dump {

namespace {

using tools::QuoteField;

// The length is passed along with the data, so the text isn't measured by a terminating zero.
template <int N>
std::string Quoted(const BoundedString<N>& text) {
  return QuoteField(text.data(), text.length());
}

// A clock text as it stands when it is plain ASCII without spaces, quoted
// otherwise, so that a damaged time shows for what it is.
template <int N>
std::string TimeText(const BoundedString<N>& text) {
  // An empty text starts as not plain, so it shows as a visible pair of quotes and not as a gap in
  // the line.
  bool plain = !text.empty();
  // Positions in a BoundedString count from 1, so the loop includes length() itself.
  for (int i = 1; i <= text.length(); ++i) {
    uint8_t b = text.at(i);
    // A quote or backslash also forces quoting, since QuoteField escapes both and a bare one could
    // be mistaken for an escape.
    if (b <= 0x20 || b >= 0x7F || b == '"' || b == '\\') plain = false;
  }
  return plain ? std::string(text.view()) : Quoted(text);
}

constexpr const char* kDamagedNote = ", with a damaged length byte cut to its field's room";

// The verdict for a record the judge takes.
std::string TakenVerdict(uint32_t calls_before, bool* taken) {
  // calls_before leaves out the record at hand: with 799 taken before it this one fills the last
  // of 800 places, with 800 it is refused.
  if (calls_before >= static_cast<uint32_t>(kCallTableSize)) {
    *taken = false;
    return "skipped, the call table is full (" + std::to_string(kCallTableSize) + " calls)";
  }
  *taken = true;
  return "taken";
}

// Repeats fread until n bytes are there, because one call may deliver fewer. A result below n
// means the end of the file or a read error, and the caller tells them apart with ferror.
size_t ReadFully(std::FILE* in, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    size_t step = std::fread(buf + got, 1, n - got, in);
    if (step == 0) break;
    got += step;
  }
  return got;
}

}  // namespace

// Expects a day that isn't negative. The leading zero matters because the mailer judge compares
// the day as text.
BoundedString<2> TwoDigitDay(int day) {
  // Day 5 gives '0' and '5', day 31 gives '3' and '1'. The % 10 on the tens keeps that place a
  // single digit.
  char text[3] = {static_cast<char>('0' + day / 10 % 10), static_cast<char>('0' + day % 10), 0};
  return BoundedString<2>(text);
}

// bytes must hold a whole record, as no length is passed to check against. *taken is written on
// either verdict.
std::string DescribeLastCallRecord(uint32_t number, const uint8_t* bytes, uint32_t calls_before,
                                   bool* taken) {
  LastCallRecord r = DecodeLastCallRecord(bytes);
  std::string s = "record " + std::to_string(number) + ": line " + std::to_string(r.LineNumber) +
                  ", logon " + TimeText(r.LogonTime) + ", logoff " + TimeText(r.LogoffTime) +
                  ", speed " + std::to_string(r.Speed) + ", name " + Quoted(r.CallerName) +
                  ", city " + Quoted(r.CallerCity) + ": ";
  // The judge comes first and the table limit second, so a record the judge refuses gives that
  // reason even when the table is full.
  switch (JudgeLastCall(r)) {
    case LastCallVerdict::kTaken:
      s += TakenVerdict(calls_before, taken);
      break;
    case LastCallVerdict::kLogoffBeforeLogon:
      *taken = false;
      s += "skipped, logoff before logon";
      break;
  }
  // Damage is a remark added after the verdict and doesn't change it or *taken.
  if (r.Damaged) s += kDamagedNote;
  return s;
}

std::string DescribeMailerRecord(uint32_t number, const uint8_t* bytes,
                                 const BoundedString<2>& today, uint32_t calls_before,
                                 bool* taken) {
  MailerHistoryRecord r = DecodeMailerHistoryRecord(bytes);
  // The end is worked out here for display only, such as 10:05 plus 6 minutes giving 10:11. The
  // judge below gets the record, not this text.
  ShortString end = AddMinutes(r.ConnectTime, r.Duration);
  std::string s = "record " + std::to_string(number) + ": connect " + TimeText(r.ConnectTime) +
                  ", " + std::to_string(r.Duration) + " min (to " + TimeText(end) + "), speed " +
                  std::to_string(r.Speed) + ", node " + Quoted(r.NodeText) + ", names " +
                  Quoted(r.NamePart1) + " " + Quoted(r.NamePart2) + ", date " + Quoted(r.DateText) +
                  ": ";
  switch (JudgeMailerRecord(r, today)) {
    case MailerVerdict::kTaken:
      s += TakenVerdict(calls_before, taken);
      break;
    case MailerVerdict::kOtherDay:
      *taken = false;
      // Only the first word of the date is shown, "23" from "23 Dec 26". It is quoted because it
      // comes from the file and may hold odd bytes.
      s += "skipped, another day of the month (" + Quoted(ExtractWords(1, 1, r.DateText)) +
           ", today is " + std::string(today.view()) + ")";
      break;
    case MailerVerdict::kEndsAfterMidnight:
      *taken = false;
      s += "skipped, ends after midnight";
      break;
  }
  if (r.Damaged) s += kDamagedNote;
  return s;
}

std::string DescribeBinkdSession(uint32_t number, const BinkdSession& session, BinkdOutcome outcome,
                                 uint32_t calls_before, bool* taken) {
  // A session without an end time shows a bare ?, where TimeText would give an empty pair of
  // quotes.
  std::string s = "session " + std::to_string(number) + ": id " + Quoted(session.Id) + ", " +
                  TimeText(session.StartTime) + "-" +
                  (session.EndTime.empty() ? std::string("?") : TimeText(session.EndTime)) + ", ";
  *taken = false;
  // A session that counts returns from here with the caller as the table entry would hold it. The
  // other outcomes keep the *taken = false set above.
  if (outcome == BinkdOutcome::kCounts) {
    CallEntry entry;
    FillEntryFromBinkd(session, 0, &entry);
    s += "caller " + Quoted(entry.Caller) + ", speed IP: " + TakenVerdict(calls_before, taken);
    return s;
  }
  // The Has flags keep a value that never came, shown as none, apart from one that came empty,
  // shown as "".
  s += "host " + Quoted(session.Host) + ", SYS " +
       (session.HasSystem ? Quoted(session.System) : std::string("none")) + ", ZYZ " +
       (session.HasSysop ? Quoted(session.Sysop) : std::string("none")) + ", address " +
       (session.HasAddress ? Quoted(session.Tag) : std::string("none")) + ": skipped, ";
  switch (outcome) {
    case BinkdOutcome::kFailed:
      s += "failed";
      break;
    case BinkdOutcome::kUnfinished:
      s += "unfinished (no done line)";
      break;
    case BinkdOutcome::kNoAddress:
      s += "no address";
      break;
    // Already returned above; the case is listed so that the switch names each outcome.
    case BinkdOutcome::kCounts:
      break;
  }
  return s;
}

namespace {

// Receives the sessions one by one from ReadTodaysSessions, prints each and keeps the totals. The
// output stream is borrowed and stays open.
class BinkdListing final : public BinkdSessionSink {
 public:
  explicit BinkdListing(std::FILE* out) : out_(out) {}
  void Session(const BinkdSession& session, BinkdOutcome outcome) override {
    bool taken = false;
    // number_ rises for skipped sessions too, while summary.Taken still holds the count before
    // this session, as calls_before requires.
    std::string line = DescribeBinkdSession(++number_, session, outcome, summary.Taken, &taken);
    talvero::tools::Print(out_, "%s\n", line.c_str());
    switch (outcome) {
      case BinkdOutcome::kCounts:
        // A session that counts can only be refused for a full table, so not taken means TableFull
        // here.
        ++(taken ? summary.Taken : summary.TableFull);
        break;
      case BinkdOutcome::kFailed:
        ++summary.Failed;
        break;
      case BinkdOutcome::kUnfinished:
        ++summary.Unfinished;
        break;
      case BinkdOutcome::kNoAddress:
        ++summary.NoAddress;
        break;
    }
  }
  BinkdDumpSummary summary;

 private:
  std::FILE* out_;
  uint32_t number_ = 0;
};

}  // namespace

BinkdDumpSummary DumpBinkdLog(const OpenFile& f, int day, int month, std::FILE* out) {
  BinkdListing listing(out);
  (void)ReadTodaysSessions(f, static_cast<uint8_t>(day), static_cast<uint8_t>(month), &listing);
  const BinkdDumpSummary& s = listing.summary;
  // The temporary string behind c_str() lives until the end of this whole statement, so the
  // pointer holds during the call.
  talvero::tools::Print(
      out, "%u taken; skipped: %u failed, %u unfinished, %u without an address%s\n", s.Taken,
      s.Failed, s.Unfinished, s.NoAddress,
      s.TableFull > 0 ? (", " + std::to_string(s.TableFull) + " for a full call table").c_str()
                      : "");
  return s;
}

DumpSummary DumpRecords(RecordKind kind, std::FILE* in, const BoundedString<2>& today,
                        std::FILE* out) {
  const size_t size =
      kind == RecordKind::kLastCall ? kLastCallRecordSize : kMailerHistoryRecordSize;
  // Sized for the larger of the two record kinds, so one buffer serves both.
  uint8_t record[kMailerHistoryRecordSize > kLastCallRecordSize ? kMailerHistoryRecordSize
                                                                : kLastCallRecordSize];
  DumpSummary summary;
  while (true) {
    size_t got = ReadFully(in, record, size);
    if (got == size) {
      // Counted before the line is built, so the first record is number 1. A partial record at the
      // end is never counted and shows as Records + 1.
      ++summary.Records;
      bool taken = false;
      std::string line =
          kind == RecordKind::kLastCall
              ? DescribeLastCallRecord(summary.Records, record, summary.Taken, &taken)
              : DescribeMailerRecord(summary.Records, record, today, summary.Taken, &taken);
      ++(taken ? summary.Taken : summary.Skipped);
      talvero::tools::Print(out, "%s\n", line.c_str());
      continue;
    }
    // Checked before the partial case, so bytes that came in ahead of a read error aren't reported
    // as a partial record.
    if (std::ferror(in)) {
      summary.ReadError = true;
      break;
    }
    // A file that ends exactly on a record boundary gives 0 bytes here and no partial line.
    if (got > 0) {
      summary.PartialBytes = got;
      talvero::tools::Print(
          out, "record %u: partial, %zu of %zu bytes: a run stops here with error 100\n",
          summary.Records + 1, got, size);
    }
    break;
  }
  talvero::tools::Print(out, "%u record%s: %u taken, %u skipped%s\n", summary.Records,
                        summary.Records == 1 ? "" : "s", summary.Taken, summary.Skipped,
                        summary.PartialBytes > 0 ? ", then a partial record" : "");
  return summary;
}

}  // namespace talvero::dump
