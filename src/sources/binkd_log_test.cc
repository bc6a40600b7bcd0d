/*
 * Writes binkd logs to a temporary directory and checks what comes out at three depths: the line
 * parser alone, the backward scan's offsets, and the whole way from file to call table through
 * ReadBinkdLog. Sessions that do not count never reach the table, so a second read with a
 * collecting sink tells why they were left out. ReadBinkdLog appends to the one global call table;
 * tests that read several logs therefore make a TestPlatform for each read, and set its date
 * again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "calls/call_table.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "sources/binkd_log_line.h"
#include "sources/binkd_log_reader.h"
#include "sources/binkd_log_scan.h"
#include "sources/call_sources.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// Where the test's own opens and closes would fail.
constexpr Location kAt{0x0599, 0x0001};

// An entry as one text: the times, the names (the caller text before its
// tag, its padding taken off) and the tag.
std::string EntryText(const CallEntry& e) {
  // The tag is split off at the last " [", so a bracket within a name would stay with the name.
  // Taking the padding off also takes the space after a comma with no sysop name behind it, which
  // is why such an entry is expected as "Some BBS," with nothing after the comma.
  std::string caller = Text(e.Caller);
  size_t bracket = caller.rfind(" [");
  std::string names = caller.substr(0, bracket);
  while (!names.empty() && names.back() == ' ') names.pop_back();
  return Text(e.StartTime) + "-" + Text(e.EndTime) + " " + names + " " + caller.substr(bracket + 1);
}

// The table counts from 1, and its order is kept, so a comparison with this list also checks the
// order in which sessions were entered.
std::vector<std::string> Entries() {
  std::vector<std::string> out;
  for (int i = 1; i <= CallCount; ++i) out.push_back(EntryText(CallAt(i)));
  return out;
}

// The sessions the reader tells of that do not count, as "id reason".
class LeftOut final : public BinkdSessionSink {
 public:
  void Session(const BinkdSession& s, BinkdOutcome outcome) override {
    // Indexed by the outcome's number, so the texts must stand in the order of BinkdOutcome's
    // values. The first is there only to keep the places right, as sessions that count are checked
    // through the call table.
    static const char* const kWhy[] = {"counts", "failed", "unfinished", "no address"};
    if (outcome != BinkdOutcome::kCounts) {
      text.push_back(Text(s.Id) + " " + kWhy[static_cast<int>(outcome)]);
    }
  }
  std::vector<std::string> text;
};

std::string L(const std::string& date, const std::string& time, const std::string& id,
              const std::string& message) {
  return BinkdLogLine(date, time, id, message);
}

// Sets only the id and the times. The rest keeps the fixture's defaults, which the expected
// entries below rely on: today's date, an incoming session that ends OK, "Some BBS" and "Jo
// Sysop".
BinkdSessionLog Session(const std::string& id, const std::string& start, const std::string& end) {
  BinkdSessionLog s;
  s.Id = id;
  s.Start = start;
  s.End = end;
  return s;
}

// Puts a CR before each LF and leaves all else alone, so it is meant for logs that have no CR yet.
std::string CrLf(const std::string& log) {
  std::string out;
  for (char c : log) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Holds the directory for the logs and a platform whose date is 24 December, the day the log lines
// call today. The year plays no part in finding lines, as binkd does not write it. A TestPlatform
// made within a test starts without this date and has to be given it.
class BinkdLogTest : public ::testing::Test {
 protected:
  BinkdLogTest() { platform_.set_today(LocalDate{2026, 12, 24}); }

  // The name is the same at each call, so a new log takes the place of the one before, and a path
  // from an earlier call then leads to the new bytes.
  std::string Put(const std::string& bytes) {
    PutFile(dir_.Join("binkd.log"), bytes);
    return dir_.Join("binkd.log");
  }
  // The reasons of the sessions left out, read as --check reads them.
  std::vector<std::string> LeftOutOf(const std::string& path) {
    // Goes around ReadBinkdLog: the sink only collects text, so the call table stays as the read
    // before left it. The day and month are passed outright, and the platform's date is not asked.
    const OpenFile f = OpenExistingOrDie(Name(path), kOpenReadOnly, kAt);
    LeftOut sink;
    (void)ReadTodaysSessions(f, 24, 12, &sink);
    CloseOrDie(f, kAt);
    return sink.text;
  }

  TempDir dir_;
  TestPlatform platform_;
};

TEST_F(BinkdLogTest, TodaysCompletedSessionsBecomeEntries) {
  BinkdSessionLog plain = Session("1001", "10:00:01", "10:02:30");
  BinkdSessionLog no_sys = Session("1002", "11:00:00", "11:00:05");
  no_sys.Sys = "";
  BinkdSessionLog no_zyz = Session("1003", "11:10:00", "11:10:05");
  no_zyz.Zyz = "";
  BinkdSessionLog no_names = Session("1004", "11:20:00", "11:20:05");
  no_names.Sys = no_names.Zyz = "";
  BinkdSessionLog outgoing = Session("1005", "11:30:00", "11:31:00");
  outgoing.Incoming = false;
  outgoing.Sys = outgoing.Zyz = "";
  // The port is there to be dropped: the parser ends the host at the first ":" or space. With both
  // names empty, that host is what the entry shows.
  outgoing.Host = "127.0.0.1:24554";
  BinkdSessionLog point = Session("1006", "12:00:00", "12:00:01");
  // The parser ends the address at the space, which drops the note, and the tag then ends at the
  // first ".", so the point number and the domain go too. The entry looks like that of the node
  // itself.
  point.Address = "2:280/464.1@fidonet (primary)";
  BinkdSessionLog failed = Session("1007", "12:10:00", "12:10:01");
  failed.Ok = false;
  BinkdSessionLog no_address = Session("1008", "12:20:00", "12:20:01");
  no_address.Address = "";
  BinkdSessionLog yesterday = Session("999", "23:50:00", "23:55:00");
  yesterday.Date = "23 Dec";
  // Keeps today's day and month, since a log line cannot say that it is a year old. Only lines of
  // another date between it and today's lines can keep it out.
  BinkdSessionLog last_year = Session("998", "09:00:00", "09:01:00");
  const std::string long_name(50, 'n');
  // Both limits at once. The tag is cut from 45 bytes to 40, which leaves 52 - 40 = 12 bytes for
  // the names, so of the joined names only twelve letters of the first remain. With " [" and "]"
  // that is 12 + 2 + 40 + 1 = 55 bytes.
  BinkdSessionLog long_names = Session("1009", "13:00:00", "13:00:01");
  long_names.Sys = long_name;
  long_names.Zyz = long_name;
  long_names.Address = std::string(45, '9') + "@fidonet";
  const std::string k = " [2:280/464]";

  // A start with no done line, used wherever a case needs a session left open. The done line below
  // is for the same id.
  const std::string start_2001 = L("24 Dec", "09:00:00", "2001", "incoming session with a.example");
  const std::string done_2001 =
      L("24 Dec", "09:00:30", "2001", "done (from 2:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))");
  // Each case is a log, the entries it must give in table order, and the sessions it must leave
  // out with their reasons. Sessions of other days are in neither list: their lines lie before the
  // span that is read, so the sink is never told of them.
  static const struct {
    const char* What;
    std::string Log;
    std::vector<std::string> Entries;
    std::vector<std::string> LeftOut;
  } cases[] = {
      // clang-format off
      {"one session", plain.Lines(), {"10:00-10:02 Some BBS, Jo Sysop" + k}, {}},
      {"missing SYS, ZYZ or both; an outgoing session", no_sys.Lines() + no_zyz.Lines() +
       no_names.Lines() + outgoing.Lines(),
       {"11:00-11:00 , Jo Sysop" + k, "11:10-11:10 Some BBS," + k,
        "11:20-11:20 node.example.org" + k, "11:30-11:31 127.0.0.1" + k},
       {}},
      {"the older start line",
       L("24 Dec", "08:00:00", "7", "session with old.example [192.0.2.1]") +
           L("24 Dec", "08:00:01", "7", "addr: 1:2/3@fidonet") +
           L("24 Dec", "08:01:00", "7", "done (from 1:2/3@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
       {"08:00-08:01 old.example [1:2/3]"},
       {}},
      {"empty SYS and ZYZ names count as missing: the host stands for them",
       L("24 Dec", "08:00:00", "7", "incoming session with h.example [192.0.2.1]") +
           L("24 Dec", "08:00:00", "7", "SYS") + L("24 Dec", "08:00:00", "7", "ZYZ ") +
           L("24 Dec", "08:00:01", "7", "addr: 1:2/3@fidonet") +
           L("24 Dec", "08:01:00", "7", "done (from 1:2/3@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
       {"08:00-08:01 h.example [1:2/3]"},
       {}},
      {"a point's address and a note: the tag is cut before the first \".\"", point.Lines(),
       {"12:00-12:00 Some BBS, Jo Sysop" + k}, {}},
      {"the first address counts, not the done line's",
       L("24 Dec", "08:00:00", "7", "incoming session with h") +
           L("24 Dec", "08:00:01", "7", "addr: 2:5020/52@fidonet") +
           L("24 Dec", "08:00:01", "7", "addr: 2:5020/53@fidonet") +
           L("24 Dec", "08:01:00", "7", "done (from 9:9/9@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
       {"08:00-08:01 h [2:5020/52]"},
       {}},
      {"failed, unfinished and address-less sessions are left out",
       failed.Lines() + no_address.Lines() + start_2001,
       {},
       {"1007 failed", "1008 no address", "2001 unfinished"}},
      {"interleaved ids: entries in the order of the done lines",
       L("24 Dec", "09:00:00", "1", "incoming session with one") +
           L("24 Dec", "09:00:00", "2", "outgoing session with two:24554") +
           L("24 Dec", "09:00:01", "2", "addr: 2:2/2@fidonet") +
           L("24 Dec", "09:00:01", "1", "addr: 1:1/1@fidonet") +
           L("24 Dec", "09:00:02", "2", "SYS Two") +
           L("24 Dec", "09:03:00", "2", "done (to 2:2/2@fidonet, OK, S/R: 0/0 (0/0 bytes))") +
           L("24 Dec", "09:04:00", "1", "done (from 1:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))"),
       {"09:00-09:03 Two, [2:2/2]", "09:00-09:04 one [1:1/1]"},
       {}},
      {"a restart's empty line: the session open then never ends",
       start_2001 + "\n" + L("24 Dec", "09:05:00", "3000", "BEGIN, binkd/1.1a-115/Linux") +
           Session("3001", "09:06:00", "09:07:00").Lines(),
       {"09:06-09:07 Some BBS, Jo Sysop" + k},
       {"2001 unfinished"}},
      {"an id reused: a new start ends what the id had open",
       start_2001 + Session("2001", "09:10:00", "09:11:00").Lines(),
       {"09:10-09:11 Some BBS, Jo Sysop" + k},
       {"2001 unfinished"}},
      {"a session over midnight does not count",
       L("23 Dec", "23:59:50", "5", "incoming session with late") +
           L("23 Dec", "23:59:51", "5", "addr: 2:2/2@fidonet") +
           L("24 Dec", "00:00:10", "5", "done (from 2:2/2@fidonet, OK, S/R: 0/0 (0/0 bytes))") +
           plain.Lines(),
       {"10:00-10:02 Some BBS, Jo Sysop" + k},
       {}},
      {"yesterday's sessions do not count", yesterday.Lines() + plain.Lines(),
       {"10:00-10:02 Some BBS, Jo Sysop" + k}, {}},
      {"last year's same day is behind yesterday's lines",
       last_year.Lines() + yesterday.Lines() + plain.Lines(),
       {"10:00-10:02 Some BBS, Jo Sysop" + k}, {}},
      {"a log that jumps from last year's same day to today reads as one day",
       last_year.Lines() + plain.Lines(),
       {"09:00-09:01 Some BBS, Jo Sysop" + k, "10:00-10:02 Some BBS, Jo Sysop" + k}, {}},
      {"today in another month does not count",
       [] {
         // Only the month differs from today's date, so a scan that compared the day alone would
         // let this session in.
         BinkdSessionLog s = Session("4", "10:00:00", "10:01:00");
         s.Date = "24 Nov";
         return s.Lines();
       }(),
       {}, {}},
      {"a last line without its line end is being written",
       [&] {
         // Without its LF the done line lies past the span's End and is not read, so the session
         // that its earlier lines opened is still open when the reading finishes.
         std::string log = plain.Lines();
         return log.substr(0, log.size() - 1);
       }(),
       {},
       {"1001 unfinished"}},
      {"CR LF line ends", CrLf(plain.Lines() + failed.Lines()),
       {"10:00-10:02 Some BBS, Jo Sysop" + k}, {"1007 failed"}},
      {"lines not of binkd's form are skipped, and do not end today's part",
       "garbage\n" + L("24 Foo", "09:00:00", "5", "incoming session with x") +
           L("2x Dec", "09:00:00", "5", "incoming session with x") +
           L("24 Dec", "09:0x:00", "5", "incoming session with x") +
           "+ 23 Dec 09:00:00 5 incoming session with x\n" +
           "* 23 Dec 09:00:00 [5] incoming session with x\n" +
           "+ 23 Dec 09:00:00 [] incoming session with x\n" + plain.Lines() +
           "+ 23 Dec 09:00:00 [" + std::string(40, '1') + "] incoming session with x\n" +
           "+  3 Dec 09:00:00 [5] incoming session with x\n",
       {"10:00-10:02 Some BBS, Jo Sysop" + k}, {}},
      {"SYS, ZYZ and the tag are taken at most 40 bytes, the names kept 12",
       long_names.Lines(), {"13:00-13:00 nnnnnnnnnnnn [" + std::string(40, '9') + "]"}, {}},
      {"an empty log", "", {}, {}},
      {"only an empty line", "\n", {}, {}},
      // clang-format on
  };
  for (const auto& c : cases) {
    // A fresh platform for each case, as the entries are compared with the whole table and those
    // of the case before must not be in it.
    TestPlatform sys;
    sys.set_today(LocalDate{2026, 12, 24});
    const std::string path = Put(c.Log);
    ReadBinkdLog(258, Name(path));
    // The one line of output is compared in full, so logs that are empty or hold garbage must be
    // read without a complaint.
    EXPECT_EQ(sys.lines(), std::vector<std::string>{"Reading " + path}) << c.What;
    EXPECT_EQ(Entries(), c.Entries) << c.What;
    for (int i = 1; i <= CallCount; ++i) {
      // The length holds for every case, however long or short the names and the tag are, because
      // padding and cutting both aim at 52 bytes less the tag.
      EXPECT_EQ(CallAt(i).Caller.length(), 55) << c.What;
      EXPECT_EQ(CallAt(i).Line, 2) << c.What;
      EXPECT_TRUE(CallAt(i).OverIp) << c.What;
    }
    // Mailer sessions fill the call table but must leave the count of BBS callers alone.
    EXPECT_EQ(BbsCallCount, 0) << c.What;
    EXPECT_EQ(LeftOutOf(path), c.LeftOut) << c.What;
  }
}

// The names and the tag in the mailer reader's 55-byte layout.
TEST_F(BinkdLogTest, CallerTextIsLaidOutAsTheMailerReaderLaysItOut) {
  // The session is built by hand, without a log, so that the padding can be checked byte for byte;
  // EntryText would take it off.
  BinkdSession s;
  s.StartTime = "10:00";
  s.EndTime = "10:05";
  s.System = "Nordlys BBS";
  s.Sysop = "Anna Berg";
  s.HasSystem = s.HasSysop = true;
  s.Tag = "2:280/17";
  CallEntry e;
  FillEntryFromBinkd(s, 3, &e);
  // The tag has 8 bytes, so the names get 52 - 8 = 44; they have 22 themselves and 22 spaces fill
  // the rest.
  EXPECT_EQ(Text(e.Caller), "Nordlys BBS, Anna Berg" + std::string(22, ' ') + " [2:280/17]");
  EXPECT_EQ(Text(e.StartTime), "10:00");
  EXPECT_EQ(Text(e.EndTime), "10:05");
  EXPECT_EQ(e.Line, 3);
  EXPECT_TRUE(e.OverIp);
  // An empty tag gives its room to the padding: 52 - 22 = 30 spaces, and the brackets stay, so the
  // length is 55 again.
  s.Tag = "";
  FillEntryFromBinkd(s, 3, &e);
  EXPECT_EQ(Text(e.Caller), "Nordlys BBS, Anna Berg" + std::string(30, ' ') + " []");
}

// A long history before today: the scan stops at the last line of another
// date, however far back the log goes, and the lines of today straddle the
// blocks it reads.
TEST_F(BinkdLogTest, LongHistoryGivesWhatTodaysLinesAloneGive) {
  std::string today;
  // One session a minute from 00:00 to 06:39, each with its own id. Every seventh fails, beginning
  // with the first, so that leaving sessions out is also tried across the block borders.
  for (int i = 0; i < 400; ++i) {
    char at[9];
    std::snprintf(at, sizeof at, "%02d:%02d:00", i / 60 % 24, i % 60);
    BinkdSessionLog s = Session(std::to_string(5000 + i), at, at);
    s.Ok = i % 7 != 0;
    today += s.Lines();
  }
  ASSERT_GT(today.size(), kBinkdBlockSize);
  std::string history;
  // Each round ends with lines dated 24 Dec, which the scan cannot tell from today's. The line of
  // 23 Dec added after the loop is what stops it. Were that line missed, the sessions of the last
  // round would be counted too.
  while (history.size() < 3 * kBinkdBlockSize) {
    BinkdSessionLog old = Session("77", "08:00:00", "08:01:00");
    old.Date = "23 Dec";
    history += old.Lines();
    old.Date = "24 Dec";  // a year ago
    history += old.Lines();
  }
  // A line longer than a block, of another day, just before today's.
  history += L("23 Dec", "23:59:59", "77", "SYS " + std::string(kBinkdBlockSize + 10, 'x'));

  std::vector<std::string> alone;
  {
    // The scope ends this platform before the one for the second read is made; only the entries,
    // copied as text, are carried over.
    TestPlatform sys;
    sys.set_today(LocalDate{2026, 12, 24});
    ReadBinkdLog(1, Name(Put(today)));
    alone = Entries();
  }
  // The sessions that fail are i = 0, 7, ..., 399, which is 399 / 7 + 1 = 58 of them.
  ASSERT_EQ(alone.size(), 400u - 58u);
  TestPlatform sys;
  sys.set_today(LocalDate{2026, 12, 24});
  const std::string path = Put(history + today);
  ReadBinkdLog(1, Name(path));
  EXPECT_EQ(Entries(), alone);

  const OpenFile f = OpenExistingOrDie(Name(path), kOpenReadOnly, kAt);
  BinkdLogSpan span = FindTodaysLines(f, 24, 12);
  CloseOrDie(f, kAt);
  // Begin must be exact, not just early enough: it is the byte after the LF of the overlong line.
  // That line has no LF within a whole block, so the scan has to go on to earlier blocks to find
  // where it begins and read its date there.
  EXPECT_EQ(span.Begin, static_cast<int64_t>(history.size()));
  EXPECT_EQ(span.End, static_cast<int64_t>((history + today).size()));
  EXPECT_TRUE(span.FormInLastBlock);
}

// The lines of several days, found from the end: where each day's lines
// begin and end, where the scan stops, and the date the span begins with.
TEST_F(BinkdLogTest, LinesOfSeveralDaysAreFoundFromTheEnd) {
  struct Case {
    const char* What;
    std::vector<std::string> Dates;  // the log's days, in order
    // The same number for each day in Dates, so the size of a log follows from the case alone.
    int Lines;                       // lines of each day
  };
  const std::vector<Case> cases = {
      {"days before those sought", {"19 Dec", "20 Dec", "22 Dec", "23 Dec", "24 Dec"}, 3},
      {"a log that begins on a day sought", {"23 Dec", "24 Dec"}, 2},
      {"days longer than a block", {"21 Dec", "22 Dec", "24 Dec"}, 1400},
  };
  // The 22nd to the 24th are sought in every case. Each log lacks one of them or has older days
  // before them, so both the stop at a foreign date and the stop at the file's start are met.
  const uint8_t days[3][2] = {{22, 12}, {23, 12}, {24, 12}};
  for (const Case& c : cases) {
    std::string log;
    std::vector<std::pair<int64_t, int64_t>> spans;  // per day of the log
    for (const std::string& date : c.Dates) {
      const int64_t begin = static_cast<int64_t>(log.size());
      for (int i = 0; i < c.Lines; ++i) {
        // The message is one the parser files under kOther. The scan goes by a line's form and
        // date alone, so such lines mark out a day as well as session lines do. The seconds start
        // over after ten lines, which does not matter, as the scan compares no times.
        log += L(date, "10:00:0" + std::to_string(i % 10), std::to_string(i), "LOC Somewhere");
      }
      spans.emplace_back(begin, static_cast<int64_t>(log.size()));
    }
    const std::string path = Put(log);
    const OpenFile f = OpenExistingOrDie(Name(path), kOpenReadOnly, kAt);
    const BinkdDaysSpan span = FindLinesOfDays(f, days, 3);
    CloseOrDie(f, kAt);
    // What the scan should find, worked out from the log's days: begin ends up just past the last
    // day before the 22nd, or stays 0 when there is none, and first becomes the earliest day that
    // is sought. For the first case these are the end of 20 Dec and "22 Dec".
    int64_t begin = 0;
    std::string first;
    for (size_t i = 0; i < c.Dates.size(); ++i) {
      const int day = std::stoi(c.Dates[i].substr(0, 2));
      if (day < 22) begin = spans[i].second;
      if (day >= 22 && first.empty()) first = c.Dates[i];
    }
    EXPECT_EQ(span.Span.Begin, begin) << c.What;
    EXPECT_EQ(span.Span.End, static_cast<int64_t>(log.size())) << c.What;
    EXPECT_EQ(std::to_string(span.FirstDay) + " Dec", first) << c.What;
    for (int d = 0; d < 3; ++d) {
      // A day the log does not hold keeps -1 for both ends, as the 23rd does in the log that goes
      // from 22 Dec to 24 Dec.
      int64_t want_begin = -1, want_end = -1;
      for (size_t i = 0; i < c.Dates.size(); ++i) {
        if (std::stoi(c.Dates[i].substr(0, 2)) == days[d][0]) {
          want_begin = spans[i].first;
          want_end = spans[i].second;
        }
      }
      EXPECT_EQ(span.DayBegin[d], want_begin) << c.What << " day " << int{days[d][0]};
      EXPECT_EQ(span.DayEnd[d], want_end) << c.What << " day " << int{days[d][0]};
    }
  }
}

// A log with holes (binkd going on at its old offset after the log was cut
// by copytruncate): the lines are found past the holes as in the same
// bytes written out whole, whether the system tells of holes or not.
TEST_F(BinkdLogTest, HolesInTheLogGiveWhatTheSameBytesWrittenOutGive) {
  // Forty sessions, one a minute from 08:00 to 08:39, with the ids 100 to 139.
  std::string today;
  for (int i = 0; i < 40; ++i) {
    char at[9];
    std::snprintf(at, sizeof at, "%02d:%02d:00", 8 + i / 60, i % 60);
    today += Session(std::to_string(100 + i), at, at).Lines();
  }
  BinkdSessionLog old = Session("77", "08:00:00", "08:01:00");
  old.Date = "23 Dec";
  const std::string history = old.Lines() + old.Lines();
  // A line of another day that the hole cuts: it holds the NUL bytes.
  const std::string cut = L("23 Dec", "23:59:59", "78", "SYS Cut BBS");
  // Each log as its pieces: bytes, or a hole of that many bytes.
  struct Piece {
    // A piece is one or the other: with Hole above 0 its Bytes are not written.
    std::string Bytes;
    int64_t Hole;
  };
  const int64_t kMiB = 1 << 20;
  static const struct {
    const char* What;
    int Shape;
  } cases[] = {
      {"a hole, then today's lines", 0},
      {"earlier days, a hole, today's lines", 1},
      {"a line of another day cut by the hole", 2},
      {"a hole among today's sessions", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Kept outside the loop over the hole sizes, since the small hole sets it and the large one is
    // compared with it. The small size must therefore come first.
    std::vector<std::string> want;
    // 3 MiB, which is many blocks long yet can still be written out, and 5 GiB, which puts today's
    // lines at offsets that do not fit in 32 bits.
    for (int64_t hole : {3 * kMiB, 5 * 1024 * kMiB}) {
      SCOPED_TRACE(hole);
      std::vector<Piece> pieces;
      // Just past an LF, so today's part is split between two whole lines. The split may fall
      // within a session, whose remaining lines must then still be matched to it after the hole.
      const size_t half = today.find("\n", today.size() / 2) + 1;
      switch (c.Shape) {
        case 0:
          // No LF stands between the hole and the text, so the NUL bytes and today's first line
          // make one line that is not of binkd's form. What that line said is lost, and must be
          // lost in the same way in the file written out.
          pieces = {{"", hole}, {today, 0}};
          break;
        case 1:
          // The LF in front ends the line of NUL bytes that the hole makes, so the first line
          // after it is whole again.
          pieces = {{history, 0}, {"", hole}, {"\n" + today, 0}};
          break;
        case 2:
          // Twenty bytes are the fixed head and the first digit of the id. NUL bytes follow where
          // "]" should come, so the line is not of binkd's form although its date can be read, and
          // the scan goes on back to the history before it.
          pieces = {{history + cut.substr(0, 20), 0}, {"", hole}, {"\n" + today, 0}};
          break;
        default:
          pieces = {{today.substr(0, half), 0}, {"", hole}, {"\n" + today.substr(half), 0}};
      }
      // The sparse file: each hole left by a seek past the end.
      const std::string sparse = dir_.Join("sparse.log");
      FILE* out = std::fopen(sparse.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::string dense;
      for (const Piece& p : pieces) {
        if (p.Hole > 0) {
          // Seeking past the end writes nothing; the write of the next piece leaves the gap. Each
          // list of pieces ends with text, so the hole is always within the file.
          ASSERT_EQ(0, fseeko(out, p.Hole, SEEK_CUR));
          // The copy in memory gets real NUL bytes only for the small hole. For the large one it
          // lacks them, and it is not used then.
          if (p.Hole <= 3 * kMiB) dense += std::string(static_cast<size_t>(p.Hole), '\0');
        } else {
          ASSERT_EQ(p.Bytes.size(), std::fwrite(p.Bytes.data(), 1, p.Bytes.size(), out));
          dense += p.Bytes;
        }
      }
      ASSERT_EQ(0, std::fclose(out));

      // A hole as large as no test writes out gives what the smaller one
      // gave written out.
      if (hole <= 3 * kMiB) {
        // The yardstick: the same bytes in a plain file, read the ordinary way.
        TestPlatform sys;
        sys.set_today(LocalDate{2026, 12, 24});
        ReadBinkdLog(1, Name(Put(dense)));
        want = Entries();
      }
      // Without this, two empty lists would agree and the comparison below would prove nothing.
      ASSERT_FALSE(want.empty());
      for (bool told : {true, false}) {
        SCOPED_TRACE(told ? "holes told" : "no holes told");
        TestPlatform sys;
        sys.set_today(LocalDate{2026, 12, 24});
        // With the question about data and holes failing, the NUL bytes have to be read like any
        // others, forwards and backwards, and the entries must not change.
        if (!told) sys.FailKind("DataRange", "", kErrGeneralFailure);
        // Read whole, a log of gigabytes would take seconds.
        if (!told && hole > 3 * kMiB) continue;
        ReadBinkdLog(1, Name(sparse));
        EXPECT_EQ(Entries(), want);
      }
      (void)std::remove(sparse.c_str());
    }
  }
}

// The log cut at every size, as when binkd is writing it: a session counts
// exactly when its done line is whole, and nothing else appears.
TEST_F(BinkdLogTest, LogCutAtEverySizeCountsTheSessionsWhoseDoneLineIsWhole) {
  std::string log = Session("1", "10:00:00", "10:01:00").Lines() + "\n" +
                    Session("2", "11:00:00", "11:02:00").Lines();
  // Just past the LF that ends the first session's done line, found by its id and message so that
  // it holds whatever other lines a session has.
  const size_t first_done = log.find('\n', log.find("[1] done")) + 1;
  for (size_t size = log.size(); size-- > 0;) {
    TestPlatform sys;
    sys.set_today(LocalDate{2026, 12, 24});
    ReadBinkdLog(1, Name(Put(log.substr(0, size))));
    // At first_done bytes the LF is the last byte there, and the first session counts. One byte
    // less leaves the done line without its end, and the session is unfinished.
    const int want = size == log.size() ? 2 : size >= first_done ? 1 : 0;
    ASSERT_EQ(CallCount, want) << size;
    if (want > 0) {
      // The first entry must stay the same while more and more of the second session's lines
      // appear behind it.
      EXPECT_EQ(EntryText(CallAt(1)), "10:00-10:01 Some BBS, Jo Sysop [2:280/464]");
    }
  }
}

// A log that cannot be opened does not end the run, unlike one that fails while it is read: the
// call returns after one error line and adds nothing to the table.
TEST_F(BinkdLogTest, FileThatCannotBeOpenedIsReportedAndSkipped) {
  const std::string path = dir_.Join("missing.log");
  ReadBinkdLog(1, Name(path));
  EXPECT_EQ(platform_.lines(),
            (std::vector<std::string>{"Reading " + path, "\xFE ERROR opening " + path}));
  EXPECT_EQ(CallCount, 0);
  EXPECT_EQ(FileMode, kOpenReadOnly);
}

// The two calls fail at different depths: the scan asks for the size before it reads anything,
// then reads its first block. Both must end the run with the same exit code and message. The log
// must not be empty, or no block would be read and the second failure would never come up.
TEST_F(BinkdLogTest, ReadFailuresEndTheRunNamingTheFile) {
  for (const char* kind : {"SizeOfOpen", "ReadAt"}) {
    TestPlatform sys;
    sys.set_today(LocalDate{2026, 12, 24});
    const std::string path = Put(Session("1", "10:00:00", "10:01:00").Lines());
    sys.FailKind(kind, "", kErrGeneralFailure);
    EXPECT_EQ(ExitCodeOf([&] { ReadBinkdLog(1, Name(path)); }), 162) << kind;
    EXPECT_EQ(sys.context_lines(),
              std::vector<std::string>{"\xFE ERROR reading " + path + ": general failure"})
        << kind;
  }
}

TEST_F(BinkdLogTest, FullTableLeavesSessionsOutAndSaysHowMany) {
  // Leaves one row free. Of the three sessions in the log the first takes it, and the other two
  // are the "2 calls skipped".
  for (int i = 0; i < kCallTableSize - 1; ++i) ASSERT_NE(AddCall(), nullptr);
  const std::string path = Put(Session("1", "10:00:00", "10:01:00").Lines() +
                               Session("2", "10:00:00", "10:01:00").Lines() +
                               Session("3", "10:00:00", "10:01:00").Lines());
  ReadBinkdLog(1, Name(path));
  EXPECT_EQ(CallCount, kCallTableSize);
  EXPECT_EQ(platform_.lines(),
            (std::vector<std::string>{"Reading " + path,
                                      "\xFE ERROR call table full, 2 calls skipped in " + path}));
}

// More ids open at once than the table of open sessions holds: the one
// started first gives way, as unfinished; every later session still counts.
TEST_F(BinkdLogTest, OpenSessionsBeyondTheBoundEndTheOldestAsUnfinished) {
  std::string log;
  // None of these has a done line. The first kBinkdOpenMax fill the table of open sessions, and
  // the three after that push out s0, s1 and s2.
  for (int i = 0; i < kBinkdOpenMax + 3; ++i) {
    log += L("24 Dec", "08:00:00", "s" + std::to_string(i), "incoming session with x");
  }
  // Its start is one more than the table holds and pushes out s3, yet it gets its own place and
  // counts when its done line comes.
  log += Session("last", "09:00:00", "09:01:00").Lines();
  const std::string path = Put(log);
  ReadBinkdLog(1, Name(path));
  EXPECT_EQ(CallCount, 1);
  std::vector<std::string> left = LeftOutOf(path);
  // Four sessions were pushed out while the log was read. When "last" is done, kBinkdOpenMax - 1
  // are still open and end as unfinished at the finish: 4 + kBinkdOpenMax - 1 in all, the oldest
  // first.
  ASSERT_EQ(left.size(), static_cast<size_t>(kBinkdOpenMax + 3));
  EXPECT_EQ(left[0], "s0 unfinished");
  EXPECT_EQ(left[3], "s3 unfinished");
}

// A day as a real node logs it, every kind of line binkd writes around a
// poll in both directions: the server's and the client's own lines, the
// remote's options, and a poll that found nobody.
TEST_F(BinkdLogTest, DayOfARealLookingNode) {
  // Several lines come close to those the parser picks out and must not be taken for them:
  // "incoming from" is no start line, and "session closed" is not "session with". The last line
  // begins with spaces where the day should be, so it is not of binkd's form at all.
  const std::string log =
      "\n"
      "  24 Dec 08:00:00 [24975] BEGIN, binkd/1.1a-115/Linux -s /etc/binkd/binkd.cfg\n"
      "  24 Dec 08:00:00 [24975] servmgr started\n"
      "- 24 Dec 08:00:00 [24975] servmgr listen on *:24554\n"
      "- 24 Dec 09:26:03 [24975] incoming from 127.0.0.1 (41486)\n"
      "+ 24 Dec 09:26:03 [25032] incoming session with 127.0.0.1\n"
      "- 24 Dec 09:26:03 [25032] SYS Alpha BBS\n"
      "- 24 Dec 09:26:03 [25032] ZYZ Al Pha\n"
      "- 24 Dec 09:26:03 [25032] LOC Here\n"
      "- 24 Dec 09:26:03 [25032] NDL 115200,TCP,BINKP\n"
      "- 24 Dec 09:26:03 [25032] TIME Thu, 24 Dec 2026 09:26:03 +0000\n"
      "- 24 Dec 09:26:03 [25032] VER binkd/1.1a-115/Linux binkp/1.1\n"
      "+ 24 Dec 09:26:03 [25032] addr: 2:280/1@fidonet\n"
      "- 24 Dec 09:26:03 [25032] OPT NDA EXTCMD CRYPT GZ\n"
      "+ 24 Dec 09:26:03 [25032] Remote supports asymmetric ND mode\n"
      "+ 24 Dec 09:26:03 [25032] Remote requests CRYPT mode\n"
      "+ 24 Dec 09:27:44 [25032] done (from 2:280/1@fidonet, OK, S/R: 0/0 (0/0 bytes))\n"
      "  24 Dec 09:27:44 [25032] session closed, quitting...\n"
      "  24 Dec 09:27:44 [24975] rc(25032)=0\n"
      "  24 Dec 10:00:00 [25029] creating a poll for 2:280/2@fidonet (`d' flavour)\n"
      "  24 Dec 10:00:00 [25029] clientmgr started\n"
      "+ 24 Dec 10:00:00 [25031] call to 2:280/2@fidonet\n"
      "  24 Dec 10:00:00 [25031] trying 127.0.0.1 [127.0.0.1]...\n"
      "  24 Dec 10:00:00 [25031] connected\n"
      "+ 24 Dec 10:00:00 [25031] outgoing session with 127.0.0.1:24772\n"
      "- 24 Dec 10:00:00 [25031] OPT CRAM-MD5-5a7b165aaf7fce8052be1569000e64ee\n"
      "+ 24 Dec 10:00:00 [25031] Remote requests MD mode\n"
      "- 24 Dec 10:00:00 [25031] SYS Beta BBS\n"
      "- 24 Dec 10:00:00 [25031] ZYZ Bea Ta\n"
      "+ 24 Dec 10:00:00 [25031] addr: 2:280/2@fidonet\n"
      "+ 24 Dec 10:00:01 [25031] done (to 2:280/2@fidonet, OK, S/R: 0/0 (0/0 bytes))\n"
      "  24 Dec 10:00:01 [25031] session closed, quitting...\n"
      "+ 24 Dec 11:00:00 [25040] call to 2:280/3@fidonet\n"
      "? 24 Dec 11:00:00 [25040] connection to 2:280/3@fidonet failed: Connection refused\n"
      "  24 Dec 11:00:00 [25029] the queue is empty, quitting...\n"
      "! 24 Dec 12:00:00 [24975] got signal #15.\n"
      "                              ! 12:00 [24975] got signal #15.\n";
  const std::string path = Put(log);
  ReadBinkdLog(1, Name(path));
  // The entries show whole minutes with the seconds dropped, not rounded: 09:26:03 to 09:27:44
  // becomes 09:26-09:27.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"09:26-09:27 Alpha BBS, Al Pha [2:280/1]",
                                                 "10:00-10:00 Beta BBS, Bea Ta [2:280/2]"}));
  // The call that was refused never got a start line, so no session was opened for its id and
  // there is nothing to report as failed or unfinished.
  EXPECT_EQ(LeftOutOf(path), std::vector<std::string>{});
}

TEST(BinkdLogLineTest, ReadsTheFieldsOfALineOfBinkdsForm) {
  // Besides a plain line of each kind, the cases hold near misses. "SYSOP x" is no SYS line, as a
  // space or the end must follow the word; a name keeps its inner and closing spaces; "OKAY" is
  // not OK. Those not of binkd's form each break one rule of the head or the id, apart from the
  // empty line.
  static const struct {
    const char* Line;
    bool Form;
    BinkdEvent Event;
    const char* Value;
    bool Ok;
  } cases[] = {
      // clang-format off
      {"+ 24 Dec 17:10:40 [123] incoming session with host.example [1.2.3.4]", true,
       BinkdEvent::kStart, "host.example", false},
      {"+ 24 Dec 17:10:40 [123] outgoing session with 127.0.0.1:24554", true, BinkdEvent::kStart,
       "127.0.0.1", false},
      {"! 01 Jan 00:00:00 [1] session with h", true, BinkdEvent::kStart, "h", false},
      {"- 24 Dec 17:10:40 [123] SYS Some  BBS ", true, BinkdEvent::kSystem, "Some  BBS ", false},
      {"- 24 Dec 17:10:40 [123] ZYZ", true, BinkdEvent::kSysop, "", false},
      {"- 24 Dec 17:10:40 [123] SYSOP x", true, BinkdEvent::kOther, "", false},
      {"+ 24 Dec 17:10:40 [123] addr: 2:280/464@fidonet (n/a)", true, BinkdEvent::kAddress,
       "2:280/464@fidonet", false},
      {"+ 24 Dec 17:10:40 [123] done (from 2:1/2@fidonet, OK, S/R: 1/2 (3/4 bytes))", true,
       BinkdEvent::kDone, "", true},
      {"+ 24 Dec 17:10:40 [123] done (to 2:1/2@fidonet, failed, S/R: 0/0 (0/0 bytes))", true,
       BinkdEvent::kDone, "", false},
      {"+ 24 Dec 17:10:40 [123] done (from 2:1/2@fidonet, OKAY)", true, BinkdEvent::kDone, "",
       false},
      {"? 24 Dec 17:10:40 [123] call to 2:1/2@fidonet", true, BinkdEvent::kOther, "", false},
      {"  24 Dec 17:10:40 [123] recv: x\r", true, BinkdEvent::kOther, "", false},
      {"+ 24 Dec 17:10:40 [123]", false, BinkdEvent::kOther, "", false},
      {"+ 24 Dec 17:10:40 [123]x", false, BinkdEvent::kOther, "", false},
      {"+ 24 dec 17:10:40 [123] x", false, BinkdEvent::kOther, "", false},
      {"+ 24 Dec 17.10:40 [123] x", false, BinkdEvent::kOther, "", false},
      {"+24 Dec 17:10:40 [123] x", false, BinkdEvent::kOther, "", false},
      {"", false, BinkdEvent::kOther, "", false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const std::string line = c.Line;
    BinkdLine out;
    const bool form =
        ParseBinkdLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), &out);
    EXPECT_EQ(form, c.Form) << c.Line;
    // The other fields mean nothing for a line that is not of binkd's form, so they are not
    // compared.
    if (!form) continue;
    EXPECT_EQ(out.Event, c.Event) << c.Line;
    // An event without a value leaves Value null with length 0, which gives the empty text
    // expected for it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Value), out.ValueLength),
              std::string(c.Value))
        << c.Line;
    EXPECT_EQ(out.Ok, c.Ok) << c.Line;
  }
  BinkdLine out;
  // Day, month, hour, minute and second all differ, so a field read from the wrong columns would
  // show. The leading zeros must drop out of the numbers but stay in Time, which is text.
  const std::string line = "+ 07 Mar 09:05:59 [4711] x";
  ASSERT_TRUE(ParseBinkdLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), &out));
  EXPECT_EQ(out.Day, 7);
  EXPECT_EQ(out.Month, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Time), 5), "09:05");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Id), out.IdLength), "4711");
}

}  // namespace
}  // namespace talvero
