/*
 * Checks how calls fold into rows and what caller text a row shows. Put adds entries to the global
 * call table as a source would, FoldCalls builds RowTable from them, and Rows turns each row into
 * one string to compare. Nothing here sorts the table, so calls must be put in start-time order.
 * The minutes, the calls and the rows are globals, so each test clears them before it starts and
 * when it ends.
 */
#include "calls/call_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "sources/mailer_history_record.h"

namespace talvero {
namespace {

// One call as a source fills its entry: a BBS call's caller text is the
// name and city, a mailer's or binkd's the names and the tag laid out by
// TaggedCallerText.
struct Call {
  CallSource Source;
  const char* Start;
  const char* End;
  std::string Name;  // BBS: the caller's name; else the names of the node
  std::string Tag;   // mailer and binkd: the node tag
};

Call Bbs(const char* start, const char* end, const std::string& name) {
  return {CallSource::kBbs, start, end, name, ""};
}
Call Mailer(const char* start, const char* end, const std::string& names, const std::string& tag) {
  return {CallSource::kMailer, start, end, names, tag};
}
Call Poll(const char* start, const char* end, const std::string& tag = "2:280/464") {
  return {CallSource::kIp, start, end, "Nordlys Hub, Anna Berg", tag};
}

void Put(const Call& c) {
  CallEntry* e = AddCall();
  // Null means the table is full; the fatal check then leaves only Put, and the calling test goes
  // on with that entry missing.
  ASSERT_NE(e, nullptr);
  e->StartTime = c.Start;
  e->EndTime = c.End;
  e->Source = c.Source;
  if (c.Source == CallSource::kBbs) {
    e->Caller = ShortString(c.Name.c_str()) + ", Oslo";
    // Who is what SameCaller compares, here the bare name. The city stands only in Caller, so a
    // call with an empty name never folds although its text is ", Oslo".
    e->Who = c.Name.c_str();
  } else {
    e->Caller = TaggedCallerText(reinterpret_cast<const uint8_t*>(c.Name.data()), c.Name.size(),
                                 reinterpret_cast<const uint8_t*>(c.Tag.data()), c.Tag.size());
    e->Who = c.Tag.c_str();
  }
}

// Each row as "HH:MM-HH:MM caller text".
std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  for (int r = 1; r <= RowCount; ++r) {
    const CallRow& row = RowAt(r);
    rows.push_back(std::string(CallAt(row.First).StartTime.view()) + "-" +
                   std::string(row.EndTime.view()) + " " + std::string(RowCallerText(row).view()));
  }
  return rows;
}

// The names fill 43 bytes here, then " [", the 9 bytes of the tag and "]" make 55. A mark of 3
// bytes such as " x4" leaves the names 40, which is why the tag stands three places further left
// in folded rows.
const std::string kHub = "Nordlys Hub, Anna Berg                      [2:280/464]";

TEST(FoldCallsTest, RepeatsOfOneCallerWithinTheMinutesAreOneRow) {
  struct Case {
    const char* name;
    uint16_t minutes;
    std::vector<Call> calls;  // in start-time order
    std::vector<std::string> rows;
  };
  // The minutes count from the row's latest end, not its start, so polls from 08:00 to 08:45 fold
  // with 30. The limit itself still folds: 10:20 is minute 620, 620 + 30 = 650 is 10:50, and 10:51
  // opens a new row. Only the latest row is compared, so a call of another caller closes the one
  // before it for good.
  const Case cases[] = {
      {"a poll every 15 minutes",
       30,
       {Poll("08:00", "08:01"), Poll("08:15", "08:15"), Poll("08:30", "08:31"),
        Poll("08:45", "08:45")},
       {"08:00-08:45 Nordlys Hub, Anna Berg                   [2:280/464] x4"}},
      {"polls further apart than the minutes",
       10,
       {Poll("08:00", "08:01"), Poll("08:15", "08:15")},
       {"08:00-08:01 " + kHub, "08:15-08:15 " + kHub}},
      {"without COLLAPSE nothing folds",
       0,
       {Poll("08:00", "08:01"), Poll("08:15", "08:15")},
       {"08:00-08:01 " + kHub, "08:15-08:15 " + kHub}},
      {"a caller twice within the minutes",
       30,
       {Bbs("10:00", "10:20", "Anna Berg"), Bbs("10:50", "10:55", "Anna Berg")},
       {"10:00-10:55 Anna Berg, Oslo x2"}},
      {"a caller twice, the second a minute too late",
       30,
       {Bbs("10:00", "10:20", "Anna Berg"), Bbs("10:51", "10:55", "Anna Berg")},
       {"10:00-10:20 Anna Berg, Oslo", "10:51-10:55 Anna Berg, Oslo"}},
      {"another caller in between ends the run",
       30,
       {Poll("08:00", "08:01"), Bbs("08:05", "08:20", "Carl Dahl"), Poll("08:15", "08:15"),
        Poll("08:30", "08:31")},
       {"08:00-08:01 " + kHub, "08:05-08:20 Carl Dahl, Oslo",
        "08:15-08:31 Nordlys Hub, Anna Berg                   [2:280/464] x2"}},
      {"a mailer's call and binkd's session of one tag are one caller's",
       30,
       {Mailer("09:00", "09:05", "Nordlys Hub, Anna Berg", "2:280/464"), Poll("09:15", "09:16")},
       {"09:00-09:16 Nordlys Hub, Anna Berg                   [2:280/464] x2"}},
      {"a BBS caller named as a node's tag is not that node",
       30,
       {Poll("09:00", "09:01"), Bbs("09:10", "09:12", "2:280/464")},
       {"09:00-09:01 " + kHub, "09:10-09:12 2:280/464, Oslo"}},
      {"other nodes' polls are other callers",
       30,
       {Poll("09:00", "09:01"), Poll("09:00", "09:02", "2:280/5"), Poll("09:15", "09:16"),
        Poll("09:15", "09:16", "2:280/5")},
       {"09:00-09:01 " + kHub,
        "09:00-09:02 Nordlys Hub, Anna Berg                        [2:280/5]",
        "09:15-09:16 " + kHub,
        "09:15-09:16 Nordlys Hub, Anna Berg                        [2:280/5]"}},
      {"a call within a longer one: the row ends with the longer",
       30,
       {Bbs("10:00", "11:00", "Anna Berg"), Bbs("10:10", "10:15", "Anna Berg")},
       {"10:00-11:00 Anna Berg, Oslo x2"}},
      {"no name is no caller",
       30,
       {Bbs("10:00", "10:01", ""), Bbs("10:02", "10:03", "")},
       {"10:00-10:01 , Oslo", "10:02-10:03 , Oslo"}},
  };
  for (const Case& c : cases) {
    // ClearCallTable also sets CollapseMinutes to 0, so the case's minutes must be set after it.
    ClearCallTable();
    CollapseMinutes = c.minutes;
    for (const Call& call : c.calls) Put(call);
    FoldCalls();
    EXPECT_EQ(Rows(), c.rows) << c.name;
    EXPECT_EQ(CallCount, c.calls.size()) << c.name;
  }
  ClearCallTable();
}

// " x<n>" takes its bytes from the name part, never from the tag; a BBS
// call's text is cut at its end.
TEST(FoldCallsTest, TheMarkCutsTheNamesNeverTheTag) {
  ClearCallTable();
  CollapseMinutes = 60;
  // The tag with its space and brackets takes 43 of the 55 bytes, which leaves just 12 for the
  // names. Twelve calls give the 4 bytes " x12", so 55 - 43 - 4 = 8 bytes of the names stay:
  // "Twelve C".
  const std::string tag(40, '9');
  const std::string names = "Twelve Chars";
  for (int i = 0; i < 12; ++i) Put({CallSource::kIp, "10:00", "10:00", names, tag});
  const std::string long_name = std::string(50, 'N');
  for (int i = 0; i < 3; ++i) Put(Bbs("11:00", "11:01", long_name));
  FoldCalls();
  // The first row ends at 10:00 and 60 minutes later is 11:00, so time alone would let the BBS
  // calls join it; the different caller is what makes two rows.
  ASSERT_EQ(RowCount, 2);
  EXPECT_EQ(RowCallerText(RowAt(1)).view(), "Twelve C [" + tag + "] x12");
  // 50 bytes of name and ", Osl" fill the 55; the mark takes the last
  // three, and the space it would leave before it goes.
  EXPECT_EQ(RowCallerText(RowAt(2)).view(), long_name + ", x3");
  ClearCallTable();
}

}  // namespace
}  // namespace talvero
