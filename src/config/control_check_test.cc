#include "config/control_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "config/control_file.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

// A binkd session of the 7th December by id, with its names.
std::string Session(const char* id, const char* sys, const char* zyz) {
  BinkdSessionLog s;
  s.Date = "07 Dec";
  s.Id = id;
  s.Sys = sys;
  s.Zyz = zyz;
  return s.Lines();
}

// Call files with records of every kind a run takes or leaves out, for the
// 7th: each takes two or three calls, and HIDE Sysop and HIDE Hub would
// hide some of those.
void LayOutMixture(const TempDir& dir) {
  PutFile(dir.Join("LASTCALL.BBS"),
          RecordFile(std::vector<LastCallRecord>{
              LastCall(1, "Ann", "Kiel", 2400, "10:00", "10:05"),
              LastCall(1, "Bo", "Rome", 2400, "23:58", "00:03"),     // logoff before logon
              LastCall(2, "Sysop", "Home", 9600, "11:00", "11:30"),  // hidden
              LastCall(2, "Sysop", "Home", 9600, "23:50", "00:10"),  // not taken anyway
              LastCall(1, "Cy", "Oslo", 1200, "12:00", "12:00"),
          }));
  PutFile(dir.Join("HISTORY.DAT"),
          RecordFile(std::vector<MailerHistoryRecord>{
              MailerRecord("07 Dec 26", "03:00", 5, 2400, "2:1/1", "Gate", "Nord"),
              MailerRecord("08 Dec 26", "04:00", 5, 2400, "2:1/1", "Gate", "Nord"),   // other day
              MailerRecord("07 Dec 26", "23:58", 5, 2400, "2:1/1", "Gate", "Nord"),   // midnight
              MailerRecord("07 Dec 26", "05:00", 5, 2400, "2:1/2", "Sysop", "Nord"),  // hidden
              MailerRecord("07 Dec 26", "06:00", 5, 2400, "2:1/3", "Gate", "hub"),    // hidden
              MailerRecord("08 Dec 26", "07:00", 5, 2400, "2:1/3", "Sysop", "Hub"),   // other day
              MailerRecord(" 07 Dec", "08:00", 5, 2400, "2:1/4", "Point", "Nord"),
          }));
  std::string unfinished = Session("3", "Late BBS", "Jo");
  unfinished.erase(unfinished.rfind('\n', unfinished.size() - 2) + 1);  // without its done line
  BinkdSessionLog failed;
  failed.Date = "07 Dec";
  failed.Id = "2";
  failed.Ok = false;
  BinkdSessionLog no_address;
  no_address.Date = "07 Dec";
  no_address.Id = "4";
  no_address.Address = "";
  BinkdSessionLog other_day;
  other_day.Date = "06 Dec";
  other_day.Id = "7";
  PutFile(dir.Join("binkd.log"), other_day.Lines() + Session("1", "Some BBS", "Jo") +
                                     failed.Lines() + unfinished + no_address.Lines() +
                                     Session("5", "Hub", "Jo") + Session("6", "Ann BBS", "Sysop") +
                                     Session("8", "Far BBS", "Ed"));
}

// The number of "calls counted:" in the check's report; -1 without one.
long CallsCounted(const std::string& report) {
  const std::string head = "\ncalls counted: ";
  const size_t at = report.find(head);
  if (at == std::string::npos) return -1;
  return std::stol(report.substr(at + head.size()));
}

// talvero --check counts the calls of each file without reading them into
// the table: the count it reports is the count a run reaches.
TEST(ControlCheckTest, CountsTheCallsThatARunTakes) {
  TempDir dir;
  LayOutMixture(dir);
  const std::string lastcall = "LASTCALL " + dir.Join("LASTCALL.BBS") + "\r\n";
  const std::string velmox = "VELMOX 2 " + dir.Join("HISTORY.DAT") + "\r\n";
  const std::string binkd = "BINKD 3 " + dir.Join("binkd.log") + "\r\n";
  const std::string hide = "HIDE Sysop\r\nHIDE Hub\r\n";
  static const struct {
    const char* What;
    std::string Control;
    long Calls;
  } kCases[] = {
      // clang-format off
      {"LASTCALL", lastcall, 3},
      {"LASTCALL and HIDE", lastcall + hide, 2},
      {"VELMOX", velmox, 4},
      {"VELMOX and HIDE", hide + velmox, 2},
      {"BINKD", binkd, 4},
      {"BINKD and HIDE", binkd + hide, 2},
      {"all three", lastcall + velmox + binkd, 11},
      {"all three and HIDE", lastcall + hide + velmox + binkd, 6},
      // clang-format on
  };
  for (const auto& c : kCases) {
    PutFile(dir.Join("TALVERO.CTL"), c.Control);
    long checked;
    {
      TestPlatform platform;
      platform.set_program_path(dir.Join("talvero"));
      platform.set_day_of_month(7);
      (void)CheckControlFile();
      checked = CallsCounted(platform.standard_output());
    }
    TestPlatform platform;
    platform.set_program_path(dir.Join("talvero"));
    platform.set_day_of_month(7);
    TodayDay = "07";
    ReadControlFile();
    EXPECT_EQ(checked, CallCount) << c.What;
    EXPECT_EQ(CallCount, c.Calls) << c.What;
  }
}

}  // namespace
}  // namespace talvero
