/*
 * Runs the decisions for last-call records, mailer history records and binkd sessions over tables
 * of named cases. A helper turns each decision into a short text that is compared with the row's,
 * so a wrong fate and a wrong HIDE place both show as differing strings. The HIDE names live in a
 * list outside the fixture, which fills it before a test and empties it afterwards. The rows also
 * fix an order: a call that is not taken is reported so even when its name is hidden.
 */
#include "sources/call_decision.h"

#include <gtest/gtest.h>

#include <string>

#include "calls/hidden_callers.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

// Every case is decided with these HIDE names in their places: "Sysop" 0,
// "Hub" 1.
class CallDecisionTest : public ::testing::Test {
 protected:
  // The list is emptied first because a name's place follows from the order of adding: a leftover
  // name would move "Sysop" off 0 and upset the expected numbers.
  CallDecisionTest() {
    ClearHiddenCallers();
    (void)HideCaller("Sysop");
    (void)HideCaller("Hub");
  }
  // Without this both names would stay hidden for later tests in the same process.
  ~CallDecisionTest() override { ClearHiddenCallers(); }
};

// A taken or not taken call must carry -1 in HiddenBy; another value adds a suffix that no row
// expects, so the comparison fails.
std::string Shown(const CallDecision& d) {
  switch (d.Fate) {
    case CallFate::kTaken:
      return "taken" + std::string(d.HiddenBy == -1 ? "" : " with a hiding name");
    case CallFate::kNotTaken:
      return "not taken" + std::string(d.HiddenBy == -1 ? "" : " with a hiding name");
    case CallFate::kHidden:
      return "hidden by " + std::to_string(d.HiddenBy);
  }
  return "?";
}

// Equal times still make a call: 10:00 to 10:00 is taken, 23:58 to 00:03 is not. A HIDE name must
// match the whole name, without regard to case or outer spaces, so " hub " is hidden by 1 and
// "Sysop Two" is taken.
TEST_F(CallDecisionTest, LastCallRecords) {
  static const struct {
    const char* What;
    LastCallRecord Record;
    const char* Decision;
  } kCases[] = {
      // clang-format off
      {"a call", LastCall(1, "Ann", "Kiel", 2400, "10:00", "10:05"), "taken"},
      {"under a minute", LastCall(1, "Ann", "Kiel", 2400, "10:00", "10:00"), "taken"},
      // Not taken, for the one reason there is.
      {"logoff before logon", LastCall(1, "Ann", "Kiel", 2400, "23:58", "00:03"), "not taken"},
      // Hidden.
      {"a HIDE name", LastCall(1, "Sysop", "Home", 9600, "09:00", "09:30"), "hidden by 0"},
      {"the second HIDE name", LastCall(1, " hub ", "Home", 9600, "09:00", "09:30"), "hidden by 1"},
      {"a longer name is another", LastCall(1, "Sysop Two", "Home", 9600, "09:00", "09:30"),
       "taken"},
      {"the city is no name", LastCall(1, "Ann", "Sysop", 9600, "09:00", "09:30"), "taken"},
      {"hidden, but not taken anyway", LastCall(1, "Sysop", "Home", 9600, "23:58", "00:03"),
       "not taken"},
      // clang-format on
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Shown(DecideLastCall(c.Record)), c.Decision) << c.What;
  }
}

// A connection of five minutes at 2400 bps.
MailerHistoryRecord Connection(const char* date, const char* connect, const char* name1,
                               const char* name2, const char* node = "2:1/1") {
  // The end is the connect time plus 5 minutes: 23:54 gives 23:59, still today, and 23:55 gives
  // 24:00, which is too late.
  return MailerRecord(date, connect, 5, 2400, node, name1, name2);
}

TEST_F(CallDecisionTest, MailerRecordsOnTheSeventh) {
  static const struct {
    const char* What;
    MailerHistoryRecord Record;
    bool Today;  // of today's day of the month, so decoded for the reader
    const char* Decision;
  } kCases[] = {
      // clang-format off
      {"a call",              Connection("07 Dec 26", "10:00", "Ann", "Nord"), true, "taken"},
      {"the day after spaces", Connection(" 07 Dec", "10:00", "Ann", "Nord"),  true, "taken"},
      {"another month",       Connection("07 Jan 26", "10:00", "Ann", "Nord"), true, "taken"},
      {"ends at 23:59",       Connection("07 Dec 26", "23:54", "Ann", "Nord"), true, "taken"},
      // Not taken, for each reason.
      {"another day",         Connection("08 Dec 26", "10:00", "Ann", "Nord"), false, "not taken"},
      {"the day without its 0", Connection("7 Dec 26", "10:00", "Ann", "Nord"), false, "not taken"},
      {"no date",             Connection("", "10:00", "Ann", "Nord"),          false, "not taken"},
      {"ends at midnight",    Connection("07 Dec 26", "23:55", "Ann", "Nord"), true, "not taken"},
      {"ends after midnight", Connection("07 Dec 26", "23:58", "Ann", "Nord"), true, "not taken"},
      // Hidden: by either name part, the first part's name when both are.
      {"the first part",      Connection("07 Dec 26", "10:00", "Sysop", "Nord"), true, "hidden by 0"},
      {"the second part",     Connection("07 Dec 26", "10:00", "Ann", "SYSOP"),  true, "hidden by 0"},
      {"both parts",          Connection("07 Dec 26", "10:00", "Hub", "Sysop"),  true, "hidden by 1"},
      {"the node is no name", Connection("07 Dec 26", "10:00", "A", "B", "Hub"), true, "taken"},
      {"hidden, another day", Connection("08 Dec 26", "10:00", "Sysop", "Nord"), false, "not taken"},
      {"hidden, after midnight", Connection("07 Dec 26", "23:58", "Sysop", "N"), true, "not taken"},
      // clang-format on
  };
  for (const auto& c : kCases) {
    // The decision works on a record's raw bytes, so the row is encoded first.
    uint8_t bytes[kMailerHistoryRecordSize];
    EncodeMailerHistoryRecord(c.Record, bytes);
    // A first name part that no row uses, to tell an untouched record from a decoded one.
    MailerHistoryRecord decoded = Connection("", "", "left", "alone");
    EXPECT_EQ(Shown(DecideMailerCall(bytes, "07", &decoded)), c.Decision) << c.What;
    // A record of today's day is decoded even if it is then hidden or ends too late; for another
    // day the record must still hold "left".
    EXPECT_EQ(std::string(decoded.NamePart1.view()),
              c.Today ? std::string(c.Record.NamePart1.view()) : "left")
        << c.What;
  }
}

BinkdSession Session(const char* system, const char* sysop) {
  BinkdSession s;
  s.StartTime = "10:00";
  s.EndTime = "10:01";
  s.Host = "node.example.org";
  s.Tag = "2:280/464";
  s.HasAddress = true;
  s.System = system;
  // An empty argument stands for a name that was not logged.
  s.HasSystem = system[0] != '\0';
  s.Sysop = sysop;
  s.HasSysop = sysop[0] != '\0';
  return s;
}

// The outcome rules over the session's own fields: the row without an address still has HasAddress
// set, and kNoAddress alone makes it not taken. Of two hidden names SYS wins, so "Hub" with
// "Sysop" gives 1, not 0.
TEST_F(CallDecisionTest, BinkdSessionsOfToday) {
  static const struct {
    const char* What;
    BinkdSession Session;
    BinkdOutcome Outcome;
    const char* Decision;
  } kCases[] = {
      // clang-format off
      {"a session", Session("Some BBS", "Jo"), BinkdOutcome::kCounts, "taken"},
      {"without names", Session("", ""), BinkdOutcome::kCounts, "taken"},
      // Not taken, for each reason the session rules give.
      {"failed", Session("Some BBS", "Jo"), BinkdOutcome::kFailed, "not taken"},
      {"unfinished", Session("Some BBS", "Jo"), BinkdOutcome::kUnfinished, "not taken"},
      {"without an address", Session("Some BBS", "Jo"), BinkdOutcome::kNoAddress, "not taken"},
      // Hidden: by SYS, else by ZYZ.
      {"SYS", Session("hub", "Jo"), BinkdOutcome::kCounts, "hidden by 1"},
      {"ZYZ", Session("Some BBS", "Sysop"), BinkdOutcome::kCounts, "hidden by 0"},
      {"both", Session("Hub", "Sysop"), BinkdOutcome::kCounts, "hidden by 1"},
      {"hidden, but failed", Session("Hub", "Sysop"), BinkdOutcome::kFailed, "not taken"},
      {"hidden, but unfinished", Session("Hub", "Sysop"), BinkdOutcome::kUnfinished, "not taken"},
      // clang-format on
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Shown(DecideBinkdSession(c.Session, c.Outcome)), c.Decision) << c.What;
  }
  // A name binkd did not log is no caller's, whatever the text holds.
  BinkdSession unlogged = Session("Some BBS", "Jo");
  // Text and flag now disagree; going by the text alone would give "hidden by 1".
  unlogged.System = "Hub";
  unlogged.HasSystem = false;
  EXPECT_EQ(Shown(DecideBinkdSession(unlogged, BinkdOutcome::kCounts)), "taken");
}

}  // namespace
}  // namespace talvero
