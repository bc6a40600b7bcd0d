// The call history through whole runs of the program with STATS: days
// simulated with a pinned date, the records and the chart of ACTIVITY.ASC
// against a model of the rules written here apart from the program's code,
// idempotence, the 400-day bound, damaged and foreign files, and faults and
// kills at every operation of a run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/run.h"
#include "calls/call_table.h"
#include "config/control_check.h"
#include "history/call_days.h"
#include "history/call_history.h"
#include "history/recent_callers.h"
#include "history/record_today.h"
#include "screens/activity_screen.h"
#include "screens/screen_decoder.h"
#include "screens/topcall_screen.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

const char kMissing[] = "<missing>";

// One call as the test gives it; the kind decides the file it goes into.
struct Call {
  int Kind;  // 0 BBS, 1 mailer, 2 binkd
  std::string Name;
  std::string City;
  std::string Start;  // HH:MM
  int Minutes;        // at least 1
};

int MinuteOf(const std::string& hhmm) {
  return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
}
std::string Clock(int minute) {
  char t[32];
  std::snprintf(t, sizeof t, "%02d:%02d", minute / 60, minute % 60);
  return t;
}
std::string Two(int n) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d", n);
  return t;
}
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct DatedCall {
  DatedCall(const LocalDate& date, Call c, std::string date_text = "", bool ok = true)
      : Date(date), C(std::move(c)), DateText(std::move(date_text)), Ok(ok) {}
  LocalDate Date;
  Call C;
  std::string DateText;  // the VELMOX date text; empty: "DD Mon YY"
  bool Ok;               // a binkd session done OK
};

std::string MonthDate(const LocalDate& d) {
  return Two(d.Day) + " " + kMonths[d.Month - 1] + " " + Two(d.Year % 100);
}

// A node with a BBS, a mailer and binkd, whose call files a test fills for
// the day it runs on.
class Node {
 public:
  explicit Node(bool stats = true, bool velmox = true, bool binkd = true) {
    const std::string& d = dir_.path();
    PutFile(dir_.Join("TALVERO.CTL"),
            "BBS The Hour Glass\r\nTEXTPATH " + d + "/txt\r\nLASTCALL " + d + "/LASTCALL.BBS\r\n" +
                (velmox ? "VELMOX 2 " + d + "/HISTORY.DAT\r\n" : "") +
                (binkd ? "BINKD 3 " + d + "/binkd.log\r\n" : "") + (stats ? "STATS\r\n" : ""));
    std::filesystem::create_directory(txt());
  }

  std::string Join(const std::string& name) const { return dir_.Join(name); }

  // TALVERO.CTL gets the line from the next run on.
  void AddLine(const std::string& line) const {
    const std::string ctl = dir_.Join("TALVERO.CTL");
    PutFile(ctl, GetFile(ctl) + line + "\r\n");
  }

  // What --check tells on the date.
  std::vector<std::string> Check(const LocalDate& date) const {
    TestPlatform sys;
    sys.set_program_path(dir_.Join("talvero"));
    sys.set_today(date);
    (void)CheckControlFile();
    std::vector<std::string> lines;
    std::string out = sys.standard_output();
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      lines.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  std::string txt() const { return dir_.Join("txt"); }
  std::string Txt(const std::string& name) const { return GetFile(txt() + "/" + name); }
  void PutTxt(const std::string& name, const std::string& bytes) const {
    PutFile(txt() + "/" + name, bytes);
  }

  // The call files hold these calls of the date, the VELMOX records'
  // dates in the "DD MM YYYY" form.
  void Calls(const LocalDate& date, const std::vector<Call>& calls) const;

  struct Outcome {
    int ExitCode = -1;  // -1: killed
    std::vector<std::string> Lines;
    int Operations = 0;
    std::vector<std::string> Ops;
  };

  Outcome Run(const LocalDate& date, const std::function<void(TestPlatform&)>& inject = {}) {
    Outcome o;
    TestPlatform sys;
    sys.set_program_path(dir_.Join("talvero"));
    sys.set_today(date);
    if (inject) inject(sys);
    o.ExitCode = ExitCodeOrKilled(RunProgram);
    o.Lines = sys.lines();
    o.Operations = sys.operation_count();
    o.Ops = sys.operations();
    return o;
  }

 private:
  TempDir dir_;
};

// ---- The model of the rules -------------------------------------------

// Per hour and kind: calls and minutes.
struct ModelDay {
  int Calls[24][3] = {};
  long Minutes[24][3] = {};
};

ModelDay ModelOf(const std::vector<Call>& calls) {
  ModelDay d;
  for (const Call& c : calls) {
    const int hour = MinuteOf(c.Start) / 60;
    d.Calls[hour][c.Kind] += 1;
    d.Minutes[hour][c.Kind] += c.Minutes;
  }
  return d;
}

using DateKey = std::tuple<int, int, int>;
DateKey Key(const LocalDate& d) { return {d.Year, d.Month, d.Day}; }

// The history a sequence of runs leaves: each date's record is its last
// run's calls; a run dated before the latest date run changes nothing.
struct Model {
  std::map<DateKey, ModelDay> Days;
  void Run(const LocalDate& date, const std::vector<Call>& calls) {
    if (!Days.empty() && Key(date) < Days.rbegin()->first) return;
    Days[Key(date)] = ModelOf(calls);
  }
};

CallHistory* Decoded(const std::string& bytes) {
  static CallHistory history;
  const char* why = nullptr;
  const HistoryVerdict v =
      DecodeHistory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &history, &why);
  EXPECT_EQ(v, HistoryVerdict::kGood) << (why ? why : "");
  return &history;
}

void ExpectRecordsOf(const Model& model, const std::string& file, const std::string& tag) {
  ASSERT_NE(file, kMissing) << tag;
  const CallHistory& h = *Decoded(file);
  ASSERT_EQ(h.DayCount, model.Days.size()) << tag;
  int i = 0;
  for (const auto& [key, day] : model.Days) {
    const DayRecord& r = h.Days[i++];
    EXPECT_EQ(Key(r.Date), key) << tag;
    for (int hour = 0; hour < 24; ++hour) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.Hours[hour].Calls[k], day.Calls[hour][k])
            << tag << " hour " << hour << " kind " << k;
        EXPECT_EQ(r.Hours[hour].Minutes[k], day.Minutes[hour][k])
            << tag << " hour " << hour << " kind " << k;
      }
    }
  }
}

// The chart as the model draws it: per hour the heights (in half cells) at
// which each kind's part ends, for today's column and the average's.
struct ModelChart {
  int Today[24][3] = {};
  int Average[24][3] = {};
};

// How many half cells of 20 the value num/den fills of the height
// top_num/top_den, halves rounding up: the count of k with
// k - 1/2 <= 20 * (num/den) / (top_num/top_den).
int HalfCells(long num, long den, long top_num, long top_den) {
  if (top_num == 0) return 0;
  int n = 0;
  for (int k = 1; k <= 20; ++k) {
    if ((2L * k - 1) * den * top_num <= 2L * 20 * num * top_den) n = k;
  }
  return n;
}

ModelChart ChartOf(const Model& model, const LocalDate& today) {
  ModelChart chart;
  ModelDay now;
  if (auto it = model.Days.find(Key(today)); it != model.Days.end()) now = it->second;
  std::vector<ModelDay> before;
  for (auto it = model.Days.rbegin(); it != model.Days.rend() && before.size() < 7; ++it) {
    if (it->first < Key(today)) before.push_back(it->second);
  }
  const long n = static_cast<long>(before.size());
  long sums[24][3] = {};
  for (const ModelDay& d : before) {
    for (int h = 0; h < 24; ++h) {
      for (int k = 0; k < 3; ++k) sums[h][k] += d.Minutes[h][k];
    }
  }
  // The tallest column: today's total over 1, or an average's over n.
  long top_num = 0, top_den = 1;
  for (int h = 0; h < 24; ++h) {
    const long t = now.Minutes[h][0] + now.Minutes[h][1] + now.Minutes[h][2];
    if (t * top_den > top_num) top_num = t, top_den = 1;
    const long a = sums[h][0] + sums[h][1] + sums[h][2];
    if (n > 0 && a * top_den > top_num * n) top_num = a, top_den = n;
  }
  for (int h = 0; h < 24; ++h) {
    long cum_today = 0, cum_average = 0;
    for (int k = 0; k < 3; ++k) {
      cum_today += now.Minutes[h][k];
      cum_average += sums[h][k];
      chart.Today[h][k] = HalfCells(cum_today, 1, top_num, top_den);
      chart.Average[h][k] = n > 0 ? HalfCells(cum_average, n, top_num, top_den) : 0;
    }
  }
  return chart;
}

// ---- The screen, read back ---------------------------------------------

// The screen as rows of cells: each shown byte with its attribute.
class Cells final : public ScreenEvents {
 public:
  struct Cell {
    uint8_t Byte;
    uint8_t Attribute;
  };
  std::vector<std::vector<Cell>> Rows{1};
  std::vector<std::string> Controls;
  void Text(uint8_t b) override { Rows.back().push_back({b, attribute_}); }
  void Control(uint8_t b) override {
    char name[3];
    CaretName(b, name);
    Controls.push_back(name);
  }
  void Attribute(uint8_t a) override { attribute_ = a; }
  void NewLine() override { Rows.emplace_back(); }
  void Clear() override {}
  void Pause() override {}

 private:
  uint8_t attribute_ = 7;
};

Cells Read(const std::string& screen) {
  Cells cells;
  ScreenDecoder decoder(&cells);
  decoder.Feed(reinterpret_cast<const uint8_t*>(screen.data()), screen.size());
  decoder.Finish();
  return cells;
}

// The kind of a colour, -1 for none.
int KindOfColour(int colour) {
  static const int kColours[3] = {0x3, 0x2, 0x6};
  for (int k = 0; k < 3; ++k) {
    if (kColours[k] == colour) return k;
  }
  return colour == 0 ? -1 : -2;
}

// The heights of one column read from the chart's rows (screen rows 3..12),
// or an explanation of what is wrong with it.
std::string ColumnHeights(const Cells& cells, int column, int heights[3]) {
  int kinds[20];
  for (int row = 0; row < 10; ++row) {
    const auto& r = cells.Rows[static_cast<size_t>(3 + row)];
    if (static_cast<size_t>(column) >= r.size()) return "row " + std::to_string(row) + " too short";
    const Cells::Cell c = r[static_cast<size_t>(column)];
    int lower = -1, upper = -1;
    if (c.Byte == 0xDB) {
      lower = upper = KindOfColour(c.Attribute & 0x0F);
    } else if (c.Byte == 0xDC) {
      lower = KindOfColour(c.Attribute & 0x0F);
      upper = KindOfColour(c.Attribute >> 4);
    } else if (c.Byte != ' ') {
      return "row " + std::to_string(row) + " holds byte " + std::to_string(c.Byte);
    }
    if (lower == -2 || upper == -2) return "row " + std::to_string(row) + " has a foreign colour";
    kinds[2 * (9 - row)] = lower;
    kinds[2 * (9 - row) + 1] = upper;
  }
  // Stacked from the bottom, in the kinds' order, with nothing above.
  int s = 0;
  for (int k = 0; k < 3; ++k) {
    while (s < 20 && kinds[s] == k) ++s;
    heights[k] = s;
  }
  for (; s < 20; ++s) {
    if (kinds[s] != -1) return "step " + std::to_string(s) + " out of order";
  }
  return "";
}

void ExpectChartOf(const Model& model, const LocalDate& today, const std::string& screen,
                   const std::string& tag) {
  ASSERT_NE(screen, kMissing) << tag;
  const Cells cells = Read(screen);
  EXPECT_TRUE(cells.Controls.empty()) << tag;
  // 24 rows and the prompt, each at most 80 columns.
  ASSERT_EQ(cells.Rows.size(), 25u) << tag;
  for (const auto& row : cells.Rows) EXPECT_LE(row.size(), 80u) << tag;
  const ModelChart chart = ChartOf(model, today);
  for (int h = 0; h < 24; ++h) {
    int today_heights[3], average_heights[3];
    EXPECT_EQ(ColumnHeights(cells, 5 + 3 * h, today_heights), "") << tag << " hour " << h;
    EXPECT_EQ(ColumnHeights(cells, 6 + 3 * h, average_heights), "") << tag << " hour " << h;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(today_heights[k], chart.Today[h][k])
          << tag << " today, hour " << h << " kind " << k;
      EXPECT_EQ(average_heights[k], chart.Average[h][k])
          << tag << " average, hour " << h << " kind " << k;
    }
  }
}

std::vector<Call> DayCalls(int seed, int count) {
  static const char* const kNames[] = {"Anna Berg", "Bert Kalm", "Cora Lind", "Dag Oms"};
  static const char* const kCities[] = {"Oslo", "Turku", "Umea", "Oslo"};
  std::vector<Call> calls;
  for (int i = 0; i < count; ++i) {
    const int kind = (seed + i) % 3;
    const int start = ((seed * 97 + i * 211) % (23 * 60));
    calls.push_back({kind, kind == 0 ? kNames[(seed + i) % 4] : (kind == 1 ? "Point" : "Node BBS"),
                     kCities[(seed + i) % 4], Clock(start), 1 + (seed * 7 + i * 13) % 50});
  }
  return calls;
}

LocalDate Dec(int day) { return LocalDate{2026, 12, day}; }

// ---- The first use -------------------------------------------------------

// A call of a date, for the call files of a first run.
// The call files hold the calls, of whatever dates: VELMOX records in the
// order given, binkd's sessions in the order given (a log's is the time's).
void PutDatedCalls(const Node& node, const std::vector<DatedCall>& calls) {
  std::vector<LastCallRecord> bbs;
  std::vector<MailerHistoryRecord> mailer;
  std::string binkd;
  int id = 500;
  for (const DatedCall& d : calls) {
    const Call& c = d.C;
    const std::string end = Clock(MinuteOf(c.Start) + c.Minutes);
    if (c.Kind == 0) {
      bbs.push_back(
          LastCall(1, c.Name.c_str(), c.City.c_str(), 28800, c.Start.c_str(), end.c_str()));
    } else if (c.Kind == 1) {
      const std::string text = d.DateText.empty() ? MonthDate(d.Date) : d.DateText;
      mailer.push_back(MailerRecord(text.c_str(), c.Start.c_str(), static_cast<uint16_t>(c.Minutes),
                                    33600, "2:203/1.0", c.Name.c_str(), "Hub"));
    } else {
      BinkdSessionLog s;
      s.Date = Two(d.Date.Day) + " " + kMonths[d.Date.Month - 1];
      s.Start = c.Start + ":01";
      s.End = Clock(MinuteOf(c.Start) + c.Minutes) + ":02";
      s.Id = std::to_string(id++);
      s.Sys = c.Name;
      s.Ok = d.Ok;
      binkd += s.Lines();
    }
  }
  PutFile(node.Join("LASTCALL.BBS"), RecordFile(bbs));
  PutFile(node.Join("HISTORY.DAT"), RecordFile(mailer));
  PutFile(node.Join("binkd.log"), binkd);
}

void Node::Calls(const LocalDate& date, const std::vector<Call>& calls) const {
  const std::string text = Two(date.Day) + " " + Two(date.Month) + " " + std::to_string(date.Year);
  std::vector<DatedCall> dated;
  for (const Call& c : calls) dated.emplace_back(date, c, text);
  PutDatedCalls(*this, dated);
}

// The records a first run makes, as the rules have them: a record for each
// day from `first` to the day before today, of the mailer calls and the
// binkd sessions that began and ended on it (done OK), marked as filled;
// then today's of today's calls. A call that ends after midnight counts
// nowhere.
struct FillModel {
  std::map<DateKey, ModelDay> Days;
  std::map<DateKey, bool> Filled;
};

FillModel FillModelOf(const std::vector<DatedCall>& calls, const LocalDate& first,
                      const LocalDate& today) {
  FillModel m;
  for (LocalDate d = first; DateBefore(d, today); d = AddDays(d, 1)) {
    m.Days[Key(d)] = ModelDay();
    m.Filled[Key(d)] = true;
  }
  m.Days[Key(today)] = ModelDay();
  m.Filled[Key(today)] = false;
  for (const DatedCall& d : calls) {
    auto it = m.Days.find(Key(d.Date));
    if (it == m.Days.end() || !d.Ok) continue;
    if (m.Filled[Key(d.Date)] && d.C.Kind == 0) continue;
    // A date text of one word names no month: its day cannot be filled.
    int words = 0;
    for (size_t i = 0; i < d.DateText.size(); ++i) {
      if (d.DateText[i] != ' ' && (i == 0 || d.DateText[i - 1] == ' ')) ++words;
    }
    if (m.Filled[Key(d.Date)] && d.C.Kind == 1 && !d.DateText.empty() && words < 2) continue;
    if (MinuteOf(d.C.Start) + d.C.Minutes >= 24 * 60) continue;
    const int hour = MinuteOf(d.C.Start) / 60;
    it->second.Calls[hour][d.C.Kind] += 1;
    it->second.Minutes[hour][d.C.Kind] += d.C.Minutes;
  }
  return m;
}

void ExpectFilled(const FillModel& model, const std::string& file, int filled,
                  const std::string& tag) {
  ASSERT_NE(file, kMissing) << tag;
  const CallHistory& h = *Decoded(file);
  EXPECT_EQ(h.FilledDays, filled) << tag;
  ASSERT_EQ(h.DayCount, model.Days.size()) << tag;
  int i = 0;
  for (const auto& [key, day] : model.Days) {
    const DayRecord& r = h.Days[i++];
    EXPECT_EQ(Key(r.Date), key) << tag;
    EXPECT_EQ((r.Flags & kDayFilledFromMailers) != 0, model.Filled.at(key)) << tag;
    for (int hour = 0; hour < 24; ++hour) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.Hours[hour].Calls[k], day.Calls[hour][k])
            << tag << " " << std::get<1>(key) << "-" << std::get<2>(key) << " hour " << hour
            << " kind " << k;
        EXPECT_EQ(r.Hours[hour].Minutes[k], day.Minutes[hour][k])
            << tag << " " << std::get<1>(key) << "-" << std::get<2>(key) << " hour " << hour
            << " kind " << k;
      }
    }
  }
}

bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// ---- The cases ---------------------------------------------------------

// A week of runs: several a day, a new day, a day with no calls, a date that
// jumps forward and back; after every run the history and the chart are
// those of the model.
TEST(CallHistoryTest, AWeekOfRunsKeepsWhatTheModelKeeps) {
  struct Step {
    LocalDate Date;
    int Seed;
    int Count;
  };
  const Step steps[] = {
      {Dec(1), 1, 3},   {Dec(1), 2, 6},   {Dec(2), 3, 9},  {Dec(3), 4, 0},   // a day without calls
      {Dec(3), 5, 0},   {Dec(4), 6, 12},  {Dec(4), 7, 14}, {Dec(7), 8, 10},  // forward three days
      {Dec(5), 9, 4},                                                        // back: nothing kept
      {Dec(7), 10, 11}, {Dec(8), 11, 20}, {Dec(9), 12, 5}, {Dec(10), 13, 7}, {Dec(11), 14, 9},
  };
  Node node;
  Model model;
  for (const Step& step : steps) {
    const std::vector<Call> calls = DayCalls(step.Seed, step.Count);
    node.Calls(step.Date, calls);
    const std::string tag =
        "run on " + std::to_string(step.Date.Day) + " seed " + std::to_string(step.Seed);
    const Node::Outcome o = node.Run(step.Date);
    ASSERT_EQ(o.ExitCode, 0) << tag;
    model.Run(step.Date, calls);
    ExpectRecordsOf(model, node.Txt(kCallDaysName), tag);
    if (step.Date.Day != 5) ExpectChartOf(model, step.Date, node.Txt("ACTIVITY.ASC"), tag);
    bool warned = false;
    for (const auto& l : o.Lines)
      warned = warned || l.rfind("\xFE WARNING today is before", 0) == 0;
    EXPECT_EQ(warned, step.Date.Day == 5) << tag;
  }
}

// Ten runs of one day leave what one run leaves, byte for byte, the
// callers' counts of the month included; and the next day counts that day
// once.
TEST(CallHistoryTest, RunsOfOneDayAreIdempotent) {
  Node once, ten;
  const std::vector<Call> day1 = DayCalls(3, 12);
  const std::vector<Call> day2 = DayCalls(4, 9);
  for (Node* n : {&once, &ten}) n->Calls(Dec(1), day1);
  ASSERT_EQ(once.Run(Dec(1)).ExitCode, 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ten.Run(Dec(1)).ExitCode, 0);
  EXPECT_EQ(once.Txt(kCallDaysName), ten.Txt(kCallDaysName));
  for (Node* n : {&once, &ten}) n->Calls(Dec(2), day2);
  ASSERT_EQ(once.Run(Dec(2)).ExitCode, 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ten.Run(Dec(2)).ExitCode, 0);
  EXPECT_EQ(once.Txt(kCallDaysName), ten.Txt(kCallDaysName));
  EXPECT_EQ(once.Txt("TOPCALL.ASC"), ten.Txt("TOPCALL.ASC"));

  // Each caller's calls of the month are those of both days, once.
  std::map<std::string, int> calls;
  for (const auto* day : {&day1, &day2}) {
    for (const Call& c : *day) {
      if (c.Kind == 0) ++calls[c.Name];
    }
  }
  const CallHistory& h = *Decoded(ten.Txt(kCallDaysName));
  ASSERT_EQ(h.ThisMonth.Count, calls.size());
  for (int i = 0; i < h.ThisMonth.Count; ++i) {
    const CallerCount& c = h.ThisMonth.Entries[i];
    EXPECT_EQ(static_cast<int>(c.AllCalls()), calls[std::string(c.Name.view())]) << c.Name.view();
  }
}

// A history of 400 days keeps 400 with today's: the oldest goes; the file
// stays under 512 KB even with full caller tables.
TEST(CallHistoryTest, FourHundredDaysAtMost) {
  static CallHistory h;
  ClearHistory(&h);
  LocalDate d = AddDays(Dec(20), -kMaxDays);
  for (int i = 0; i < kMaxDays; ++i, d = AddDays(d, 1)) {
    h.Days[i] = DayRecord();
    h.Days[i].Date = d;
    h.Days[i].Hours[i % 24].Calls[0] = 1;
    h.Days[i].Hours[i % 24].Minutes[0] = static_cast<uint32_t>(i + 1);
    h.Days[i].Callers = 1;
  }
  h.DayCount = kMaxDays;
  h.LastRun = AddDays(d, -1);
  for (MonthCallers* m : {&h.ThisMonth, &h.LastMonth}) {
    m->Year = 2026;
    m->Month = m == &h.ThisMonth ? 12 : 11;
    m->Count = kMaxMonthCallers;
    for (int i = 0; i < kMaxMonthCallers; ++i) {
      m->Entries[i] = CallerCount();
      m->Entries[i].Name = BoundedString<35>(("Caller number " + std::to_string(i)).c_str());
      m->Entries[i].City = "Somewhere";
      m->Entries[i].Calls = 1;
    }
  }
  static uint8_t bytes[kMaxCallDaysSize];
  const size_t size = EncodeHistory(h, bytes);
  Node node;
  node.PutTxt(kCallDaysName, std::string(reinterpret_cast<char*>(bytes), size));
  node.Calls(Dec(20), DayCalls(5, 8));
  ASSERT_EQ(node.Run(Dec(20)).ExitCode, 0);
  const std::string file = node.Txt(kCallDaysName);
  EXPECT_LT(file.size(), 512u * 1024);
  const CallHistory& after = *Decoded(file);
  ASSERT_EQ(after.DayCount, kMaxDays);
  EXPECT_EQ(after.Days[0].Date, h.Days[1].Date);
  EXPECT_EQ(after.Days[kMaxDays - 1].Date, Dec(20));
  EXPECT_EQ(after.Days[kMaxDays - 2].Hours[(kMaxDays - 1) % 24].Minutes[0], uint32_t{kMaxDays});
  // The full table made room for today's new names and says so.
  EXPECT_EQ(after.ThisMonth.Count, kMaxMonthCallers);
  EXPECT_NE(after.ThisMonth.Flags & kCallersDropped, 0);
}

// A file that is not a history, or a damaged one, is left as it is: the
// run names it in a warning and still writes every screen.
TEST(CallHistoryTest, DamagedOrForeignFileIsNeverReplaced) {
  Node good;
  good.Calls(Dec(3), DayCalls(1, 5));
  ASSERT_EQ(good.Run(Dec(3)).ExitCode, 0);
  const std::string history = good.Txt(kCallDaysName);
  std::string bad_total = history;
  bad_total[kCallDaysHeaderSize + 436] ^= 1;  // the first day's BBS calls total
  std::string bad_date = history;
  bad_date[kCallDaysHeaderSize + 2] = 13;  // month 13
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Says;
  } cases[] = {
      {"a text file", "these are a sysop's notes\r\n", "is not a call history of this program"},
      {"another version", history.substr(0, 16) + std::string("\x03\x00", 2) + history.substr(18),
       "is not a call history of this program"},
      {"cut short", history.substr(0, history.size() - 5), "is damaged"},
      {"one byte more", history + "x", "is damaged"},
      {"a wrong total", bad_total, "is damaged"},
      {"a wrong date", bad_date, "is damaged"},
      {"empty", "", "is not a call history of this program"},
  };
  for (const auto& c : cases) {
    Node node;
    node.PutTxt(kCallDaysName, c.Bytes);
    node.Calls(Dec(4), DayCalls(2, 6));
    const Node::Outcome o = node.Run(Dec(4));
    EXPECT_EQ(o.ExitCode, 0) << c.Name;
    EXPECT_EQ(node.Txt(kCallDaysName), c.Bytes) << c.Name;
    bool named = false;
    for (const auto& l : o.Lines) {
      named = named || (l.rfind("\xFE WARNING ", 0) == 0 && l.find("txt") != std::string::npos &&
                        l.find(std::string(kCallDaysName) + " " + c.Says) != std::string::npos);
    }
    EXPECT_TRUE(named) << c.Name;
    for (const char* screen : {"TODAYS.ASC", "WELCOME1.ASC", "ACTIVITY.ASC", "TOPCALL.ASC"}) {
      EXPECT_NE(node.Txt(screen), kMissing) << c.Name << " " << screen;
    }
    EXPECT_EQ(node.Txt(kCallDaysTemp), kMissing) << c.Name;
  }
}

// A history of `days` days up to last_run, with callers of that month and
// of the one before (some of them named as DayCalls names its callers).
const CallHistory& LongHistory(int days, const LocalDate& last_run) {
  static CallHistory h;
  ClearHistory(&h);
  LocalDate d = AddDays(last_run, 1 - days);
  for (int i = 0; i < days; ++i, d = AddDays(d, 1)) {
    h.Days[i] = DayRecord();
    h.Days[i].Date = d;
    for (int k = 0; k < kCallKinds; ++k) {
      h.Days[i].Hours[(i + k * 5) % 24].Calls[k] = static_cast<uint16_t>(1 + i % 3);
      h.Days[i].Hours[(i + k * 5) % 24].Minutes[k] = static_cast<uint32_t>(7 + i);
    }
    h.Days[i].Callers = 1;
  }
  h.DayCount = static_cast<uint16_t>(days);
  h.LastRun = last_run;
  const LocalDate month_before = AddDays(LocalDate{last_run.Year, last_run.Month, 1}, -1);
  const struct {
    MonthCallers* Table;
    LocalDate Of;
    int Count;
  } tables[] = {{&h.ThisMonth, last_run, 300}, {&h.LastMonth, month_before, 200}};
  for (const auto& t : tables) {
    t.Table->Year = t.Of.Year;
    t.Table->Month = t.Of.Month;
    t.Table->Count = static_cast<uint16_t>(t.Count);
    for (int i = 0; i < t.Count; ++i) {
      CallerCount& c = t.Table->Entries[i];
      c = CallerCount();
      const std::string name = i == 7 ? "Cora Lind" : "Caller " + std::to_string(i);
      c.Name = BoundedString<35>(name.c_str());
      c.City = BoundedString<25>(("Town " + std::to_string(i % 17)).c_str());
      c.Calls = static_cast<uint16_t>(1 + i % 9);
      c.Minutes = static_cast<uint32_t>(3 + i % 40);
      if (t.Table == &h.ThisMonth && i % 50 == 0) c.TodayCalls = 2;
    }
  }
  return h;
}

std::string Encoded(const CallHistory& h) {
  static uint8_t bytes[kMaxCallDaysSize];
  return std::string(reinterpret_cast<char*>(bytes), EncodeHistory(h, bytes));
}

// The bytes of a history as a file of version 1 holds it: entries of 72
// bytes, without the days, and table headers without the days not kept.
std::string AsVersion1(const std::string& v2) {
  std::string out = v2.substr(0, kCallDaysHeaderSize);
  out[16] = 1;
  out[20] = 72;
  const size_t days = static_cast<uint8_t>(v2[22]) | static_cast<uint8_t>(v2[23]) << 8;
  size_t at = kCallDaysHeaderSize + days * kDayRecordSize;
  out += v2.substr(kCallDaysHeaderSize, days * kDayRecordSize);
  for (int table = 0; table < 2; ++table) {
    std::string header = v2.substr(at, kCallerTableHeaderSize);
    header[6] = header[7] = 0;
    out += header;
    const size_t count = static_cast<uint8_t>(header[4]) | static_cast<uint8_t>(header[5]) << 8;
    at += kCallerTableHeaderSize;
    for (size_t i = 0; i < count; ++i, at += kCallerEntrySize) out += v2.substr(at, 72);
  }
  return out;
}

// Whether a run made CALLDAYS.NEW.
bool CreatesTemp(const std::vector<std::string>& ops) {
  for (const std::string& op : ops) {
    if (op.rfind("Create", 0) == 0 && op.find(kCallDaysTemp) != std::string::npos) return true;
  }
  return false;
}

// A run reads only the parts of a long history that it needs; what it
// writes is what a whole read of the history, today put in, gives (the
// run's own call table, left by the run, put in with RecordToday), byte for
// byte; and a second run of the day finds the file unchanged and leaves it
// in place without writing a new one. On a new day, on a new month, in the
// first week of a month (whose screen shows last month's callers) and
// after it, and at the bound of 400 days; from a file of this version and
// from one of version 1.
TEST(CallHistoryTest, WhatARunReadsOfALongHistoryWritesAsAWholeReadWould) {
  const struct {
    int Days;
    LocalDate LastRun;
    LocalDate Today;
  } cases[] = {
      {10, Dec(2), Dec(3)},
      {60, Dec(2), Dec(3)},
      {60, Dec(19), Dec(20)},
      {60, Dec(20), Dec(20)},
      {60, LocalDate{2026, 11, 30}, Dec(1)},
      {400, Dec(19), Dec(20)},
      {400, Dec(4), Dec(5)},
      {33, Dec(5), Dec(9)},
  };
  for (int version = 1; version <= 2; ++version) {
    for (const auto& c : cases) {
      const std::string tag = std::to_string(c.Days) + " days, run on " +
                              std::to_string(c.Today.Day) + "." + std::to_string(c.Today.Month) +
                              ", version " + std::to_string(version);
      const std::string v2 = Encoded(LongHistory(c.Days, c.LastRun));
      const std::string before = version == 1 ? AsVersion1(v2) : v2;
      Node node;
      node.PutTxt(kCallDaysName, before);
      node.Calls(c.Today, DayCalls(c.Today.Day, 9));
      const Node::Outcome first = node.Run(c.Today);
      ASSERT_EQ(first.ExitCode, 0) << tag;
      EXPECT_TRUE(CreatesTemp(first.Ops)) << tag;
      static CallHistory whole;
      const char* why = nullptr;
      ASSERT_EQ(DecodeHistory(reinterpret_cast<const uint8_t*>(before.data()), before.size(),
                              &whole, &why),
                HistoryVerdict::kGood)
          << tag;
      ASSERT_EQ(RecordToday(c.Today, &CallAt(1), CallCount, &whole), RecordOutcome::kRecorded)
          << tag;
      const std::string after = node.Txt(kCallDaysName);
      EXPECT_EQ(after, Encoded(whole)) << tag;
      EXPECT_EQ(node.Txt(kCallDaysTemp), kMissing) << tag;

      const Node::Outcome again = node.Run(c.Today);
      ASSERT_EQ(again.ExitCode, 0) << tag;
      EXPECT_EQ(node.Txt(kCallDaysName), after) << tag;
      EXPECT_FALSE(CreatesTemp(again.Ops)) << tag;
    }
  }
}

// Whether a run made the file `temp` (CreateNew), and which files it
// marked written now.
bool Makes(const std::vector<std::string>& ops, const std::string& temp) {
  for (const std::string& op : ops) {
    if (op.rfind("CreateNew ", 0) == 0 && op.find(temp) != std::string::npos) return true;
  }
  return false;
}
int MarksWritten(const std::vector<std::string>& ops, const std::string& name) {
  int n = 0;
  for (const std::string& op : ops) {
    n += op.rfind("MarkWritten ", 0) == 0 && op.find(name) != std::string::npos;
  }
  return n;
}

// The screens drawn from the history are left in place when a run makes
// them as they are: no temporary file is made at all, and the file in
// place, the same file, is marked written through the file compared. A
// screen of the same size whose bytes differ is put in place whole. What a
// killed run left under a temporary name, in any letter case, goes before
// the screens are made; an entry that another program makes under one
// after the run looked at the directory is met by the create, which ends
// the run naming it, the old screen in place and the history whole.
TEST(CallHistoryTest, AScreenThatDidNotChangeIsLeftInPlace) {
  Node node;
  node.Calls(Dec(3), DayCalls(3, 9));
  ASSERT_EQ(node.Run(Dec(3)).ExitCode, 0);
  const std::string activity = node.Txt(kActivityName);
  const std::string top = node.Txt(kTopCallName);
  ASSERT_NE(activity, kMissing);
  ASSERT_NE(top, kMissing);
  const auto inode = [&](const char* name) {
    struct stat st {};
    EXPECT_EQ(stat((node.txt() + "/" + name).c_str(), &st), 0) << name;
    return st.st_ino;
  };
  const ino_t activity_inode = inode(kActivityName);

  const Node::Outcome again = node.Run(Dec(3));
  ASSERT_EQ(again.ExitCode, 0);
  for (const char* temp : {kActivityTemp, kTopCallTemp, kCallDaysTemp}) {
    EXPECT_FALSE(Makes(again.Ops, temp)) << temp;
  }
  EXPECT_EQ(MarksWritten(again.Ops, kActivityName), 1);
  EXPECT_EQ(MarksWritten(again.Ops, kTopCallName), 1);
  EXPECT_EQ(node.Txt(kActivityName), activity);
  EXPECT_EQ(node.Txt(kTopCallName), top);
  EXPECT_EQ(inode(kActivityName), activity_inode);

  // One byte changed, the size kept; leftovers of a killed run.
  std::string changed = activity;
  changed[changed.size() / 2] ^= 0x01;
  node.PutTxt(kActivityName, changed);
  node.PutTxt("activity.new", "left by a killed run");
  node.PutTxt("TopCall.New", "left by a killed run");
  const Node::Outcome mended = node.Run(Dec(3));
  ASSERT_EQ(mended.ExitCode, 0);
  EXPECT_TRUE(Makes(mended.Ops, kActivityTemp));
  EXPECT_FALSE(Makes(mended.Ops, kTopCallTemp));
  EXPECT_EQ(node.Txt(kActivityName), activity);
  EXPECT_EQ(node.Txt("activity.new"), kMissing);
  EXPECT_EQ(node.Txt("TopCall.New"), kMissing);
  EXPECT_EQ(node.Txt(kActivityTemp), kMissing);
  // When the look at the directory cannot be had, each name is looked at.
  node.PutTxt("Activity.NEW", "left by a killed run");
  const Node::Outcome unlisted = node.Run(
      Dec(3), [](TestPlatform& sys) { sys.FailKind("FindNamesIn", "", kErrGeneralFailure); });
  ASSERT_EQ(unlisted.ExitCode, 0);
  EXPECT_EQ(node.Txt("Activity.NEW"), kMissing);
  EXPECT_EQ(node.Txt(kActivityName), activity);

  // A new call: the screens change, and ACTIVITY.NEW is taken meanwhile.
  const std::string history = node.Txt(kCallDaysName);
  node.Calls(Dec(3), DayCalls(3, 10));
  const Node::Outcome raced = node.Run(Dec(3), [&](TestPlatform& sys) {
    sys.DoBeforeOperation("CreateNew", kActivityTemp, 1,
                          [&] { node.PutTxt(kActivityTemp, "another program's"); });
  });
  EXPECT_EQ(raced.ExitCode, 5);
  EXPECT_EQ(node.Txt(kActivityName), activity);
  EXPECT_EQ(node.Txt(kActivityTemp), "another program's");
  ASSERT_NE(node.Txt(kCallDaysName), history);
  const CallHistory& h = *Decoded(node.Txt(kCallDaysName));
  ASSERT_GT(h.DayCount, 0);
  EXPECT_EQ(h.Days[h.DayCount - 1].AllCalls(), 10u);
}

// A run reads only the last days of a long history; a damaged record
// among those it did not read is found when it would copy it into the new
// file, and the file is left as it is all the same.
TEST(CallHistoryTest, DamageAmongTheDaysNotReadIsNeverReplaced) {
  static CallHistory h;
  ClearHistory(&h);
  LocalDate d = AddDays(Dec(20), -60);
  for (int i = 0; i < 60; ++i, d = AddDays(d, 1)) {
    h.Days[i] = DayRecord();
    h.Days[i].Date = d;
    h.Days[i].Hours[i % 24].Calls[0] = 1;
    h.Days[i].Callers = 1;
  }
  h.DayCount = 60;
  h.LastRun = AddDays(d, -1);
  static uint8_t bytes[kMaxCallDaysSize];
  const size_t size = EncodeHistory(h, bytes);
  std::string history(reinterpret_cast<char*>(bytes), size);
  history[kCallDaysHeaderSize + 436] ^= 1;  // the first day's BBS calls total
  Node node;
  node.PutTxt(kCallDaysName, history);
  node.Calls(Dec(20), DayCalls(3, 6));
  const Node::Outcome o = node.Run(Dec(20));
  EXPECT_EQ(o.ExitCode, 0);
  EXPECT_EQ(node.Txt(kCallDaysName), history);
  EXPECT_EQ(node.Txt(kCallDaysTemp), kMissing);
  bool named = false;
  for (const auto& l : o.Lines) {
    named = named || (l.rfind("\xFE WARNING ", 0) == 0 &&
                      l.find(std::string(kCallDaysName) + " is damaged") != std::string::npos);
  }
  EXPECT_TRUE(named);
  EXPECT_NE(node.Txt("ACTIVITY.ASC"), kMissing);
}

// Every operation of a run that adds a day to a history is failed in turn
// (a full disk, a general failure) or the run is killed before it:
// CALLDAYS.DAT is always the whole old history or the whole new one, and
// the next run leaves what a run without the fault leaves.
TEST(CallHistoryTest, FaultsAtEveryStepLeaveTheHistoryWhole) {
  const std::vector<Call> day1 = DayCalls(1, 6);
  const std::vector<Call> day2 = DayCalls(2, 7);
  auto prepared = [&](Node* node) {
    node->Calls(Dec(1), day1);
    ASSERT_EQ(node->Run(Dec(1)).ExitCode, 0);
    node->Calls(Dec(2), day2);
  };
  Node reference;
  prepared(&reference);
  const std::string old_history = reference.Txt(kCallDaysName);
  const Node::Outcome ref = reference.Run(Dec(2));
  const std::vector<std::string>& ref_ops = ref.Ops;
  ASSERT_EQ(ref.ExitCode, 0);
  const std::string new_history = reference.Txt(kCallDaysName);
  ASSERT_NE(old_history, new_history);

  int checked = 0;
  for (int n = 1; n <= ref.Operations; ++n) {
    for (int fault = 0; fault < 3; ++fault) {
      Node node;
      prepared(&node);
      const Node::Outcome o = node.Run(Dec(2), [&](TestPlatform& sys) {
        if (fault == 0) sys.KillAtOperation(n);
        if (fault == 1) sys.FailOperation(n, kErrDiskFull);
        if (fault == 2) sys.FailOperation(n, kErrGeneralFailure);
      });
      const std::string tag = "operation " + std::to_string(n) + " fault " + std::to_string(fault);
      const std::string after = node.Txt(kCallDaysName);
      const std::string op = n <= static_cast<int>(ref_ops.size()) ? ref_ops[n - 1] : "";
      if (op.find("/txt/") != std::string::npos || fault == 0) {
        EXPECT_TRUE(after == old_history || after == new_history)
            << tag << " " << op << " exit " << o.ExitCode;
      } else {
        // A call file that could not be read gives a run with fewer calls:
        // a whole history all the same, the earlier day as it was.
        ASSERT_GE(Decoded(after)->DayCount, 1) << tag << " " << op;
        EXPECT_EQ(after.substr(kCallDaysHeaderSize, kDayRecordSize),
                  old_history.substr(kCallDaysHeaderSize, kDayRecordSize))
            << tag << " " << op;
      }
      ++checked;
      if (::testing::Test::HasFailure()) return;
      // The next run cleans up and ends as one run would.
      ASSERT_EQ(node.Run(Dec(2)).ExitCode, 0) << tag;
      EXPECT_EQ(node.Txt(kCallDaysName), new_history) << tag;
      EXPECT_EQ(node.Txt(kCallDaysTemp), kMissing) << tag;
      (void)o;
    }
  }
  EXPECT_GT(checked, 30);
}

// The first run with STATS fills the 30 days before today with the mail and
// IP sessions the VELMOX file (dates with their month) and the binkd log
// hold; the BBS part starts today. Later runs never fill again.
TEST(CallHistoryTest, FirstRunFillsTheDaysBeforeFromTheMailerFiles) {
  const LocalDate today{2027, 1, 10};
  const LocalDate first{2026, 12, 11};  // 30 days before today
  std::vector<DatedCall> calls = {
      // clang-format off
      {{2026, 11, 20}, {1, "Early", "", "10:00", 5}},            // before the 30 days
      {{2026, 12, 9},  {1, "Day32", "", "07:00", 4}},            // earlier still
      {first,          {1, "First", "", "08:10", 20}},
      {{2026, 12, 24}, {1, "Point", "", "12:00", 9}, "24 DEC 2026"},
      {{2026, 12, 24}, {1, "Point", "", "12:30", 1}, "24 12"},   // no year: the window's
      {{2026, 12, 31}, {1, "Late", "", "23:50", 20}},            // ends after midnight
      {{2027, 1, 9},   {1, "Point", "", "14:05", 30}},
      {today,          {1, "Point", "", "09:00", 15}},
      {{2026, 12, 5},  {2, "Node A", "", "10:00", 5}},           // before the 30 days
      {{2026, 12, 20}, {2, "Node A", "", "10:00", 12}},
      {{2026, 12, 20}, {2, "Node B", "", "11:00", 3}, "", false}, // failed
      {{2027, 1, 9},   {2, "Node B", "", "14:30", 3}},
      {{2027, 1, 9},   {2, "Node A", "", "22:10", 7}},
      {today,          {2, "Node A", "", "06:00", 4}},
      {today,          {0, "Anna Berg", "Oslo", "13:00", 6}},
      // clang-format on
  };
  Node node;
  PutDatedCalls(node, calls);
  const std::vector<std::string> check = node.Check(today);
  EXPECT_TRUE(HasLineWith(check, "STATS: the first run fills 30 days (2026-12-11 to 2027-01-09)"))
      << Joined(check);
  EXPECT_FALSE(HasLineWith(check, "not filled: /")) << Joined(check);
  EXPECT_FALSE(HasLineWith(check, "not filled: the")) << Joined(check);

  ASSERT_EQ(node.Run(today).ExitCode, 0);
  const FillModel model = FillModelOf(calls, first, today);
  ExpectFilled(model, node.Txt(kCallDaysName), 30, "first run");
  const std::string activity = node.Txt("ACTIVITY.ASC");
  EXPECT_NE(
      activity.find("The average is drawn from the last 7 days kept (7 of mail and IP alone)"),
      std::string::npos);
  Model chart_model;
  for (const auto& [key, day] : model.Days) chart_model.Days[key] = day;
  ExpectChartOf(chart_model, today, activity, "first run");

  // A second run of the day, and one of the next day, with an earlier
  // mailer call that was not there before: nothing more is filled.
  calls.push_back({{2026, 12, 15}, {1, "Point", "", "10:00", 8}});
  PutDatedCalls(node, calls);
  ASSERT_EQ(node.Run(today).ExitCode, 0);
  ExpectFilled(model, node.Txt(kCallDaysName), 30, "second run");
  const std::vector<std::string> again = node.Check(today);
  EXPECT_FALSE(HasLineWith(again, "the first run fills")) << Joined(again);
  EXPECT_TRUE(HasLineWith(again, "holds 31 days, 2026-12-11 to 2027-01-10")) << Joined(again);
}

// What the first run cannot fill, and --check telling why: VELMOX dates
// without a month, a binkd log that begins later than 30 days ago, no call
// file of a kind.
TEST(CallHistoryTest, CheckTellsWhatTheFirstRunCannotFill) {
  const LocalDate today{2027, 1, 10};
  struct Case {
    const char* Name;
    bool Velmox;
    bool Binkd;
    std::vector<DatedCall> Calls;
    LocalDate First;  // the first day filled; today: none
    std::vector<std::string> Lines;
  };
  const std::string head = "STATS: the first run fills ";
  const std::vector<Case> cases = {
      {"VELMOX dates without a month, the log begins later",
       true,
       true,
       {
           {{2027, 1, 3}, {1, "Point", "", "10:00", 5}, "03"},
           {{2027, 1, 4}, {1, "Point", "", "10:00", 5}, " 4 "},
           {today, {1, "Point", "", "11:00", 5}, "10"},
           {{2027, 1, 4}, {2, "Node A", "", "10:00", 5}},
           {{2027, 1, 6}, {2, "Node A", "", "20:00", 9}},
           {today, {2, "Node A", "", "06:00", 4}},
       },
       {2027, 1, 4},
       {head + "6 days (2027-01-04 to 2027-01-09)",
        "HISTORY.DAT: 2 records' dates name no month, only the day",
        "binkd.log: the log begins on 2027-01-04, later than 30 days ago"}},
      {"a log of today alone, no VELMOX file",
       false,
       true,
       {{today, {2, "Node A", "", "06:00", 4}}},
       today,
       {head + "0 days", "binkd.log: the log begins on 2027-01-10, later than 30 days ago",
        "not filled: the mailer calls: no VELMOX file is named"}},
      {"no binkd log",
       true,
       false,
       {{{2026, 12, 1}, {1, "Point", "", "10:00", 5}},
        {{2027, 1, 2}, {1, "Point", "", "10:00", 5}}},
       {2026, 12, 11},
       {head + "30 days (2026-12-11 to 2027-01-09)",
        "not filled: the IP sessions: no BINKD log is named"}},
  };
  for (const Case& c : cases) {
    Node node(true, c.Velmox, c.Binkd);
    PutDatedCalls(node, c.Calls);
    const std::vector<std::string> check = node.Check(today);
    for (const std::string& want : c.Lines) {
      EXPECT_TRUE(HasLineWith(check, want)) << c.Name << ": " << want << "\n" << Joined(check);
    }
    ASSERT_EQ(node.Run(today).ExitCode, 0) << c.Name;
    const int filled = DaysBetween(c.First, today);
    ExpectFilled(FillModelOf(c.Calls, c.First, today), node.Txt(kCallDaysName), filled, c.Name);
  }
}

// ---- The callers of the last days -----------------------------------------

// Calls of a pool of twelve BBS callers and a few mail calls, varying with
// the seed.
std::vector<Call> PoolCalls(int seed, int count) {
  std::vector<Call> calls;
  for (int i = 0; i < count; ++i) {
    const int kind = (seed + i) % 5 == 0 ? 1 : 0;
    const std::string name =
        kind == 0 ? "Caller " + std::string(1, static_cast<char>('A' + (seed * 5 + i * 7) % 12))
                  : "Point";
    calls.push_back({kind, name, "Town", Clock((seed * 31 + i * 97) % (23 * 60)), 1 + i % 9});
  }
  return calls;
}

// The Callers column of a totals row of ACTIVITY.ASC ("Today", "Last 7
// days", ...), as shown.
std::string CallersShown(const std::string& screen, const std::string& label) {
  const Cells cells = Read(screen);
  for (const auto& row : cells.Rows) {
    std::string text;
    for (const Cells::Cell& c : row) text += static_cast<char>(c.Byte);
    if (text.rfind(" " + label + " ", 0) != 0) continue;
    // The label, then calls, callers, mail, IP and minutes.
    std::vector<std::string> words;
    for (size_t at = text.find_first_not_of(' ', label.size() + 1); at != std::string::npos;) {
      const size_t end = text.find(' ', at);
      words.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? end : text.find_first_not_of(' ', end);
    }
    return words.size() == 5 ? words[1] : "row " + text;
  }
  return "no row " + label;
}

// The distinct names that called on the days of the last `days` up to
// today, as the rules have them: each date's names are its last run's BBS
// callers that no HIDE line named at that run; a run dated before the
// latest date run changes nothing. A window that reaches a day two months
// before today's month, which had callers, cannot be told ("-").
struct NamesModel {
  std::map<DateKey, std::set<std::string>> Names;
  void Run(const LocalDate& date, const std::vector<Call>& calls,
           const std::set<std::string>& hidden) {
    if (!Names.empty() && Key(date) < Names.rbegin()->first) return;
    std::set<std::string>& names = Names[Key(date)];
    names.clear();
    for (const Call& c : calls) {
      if (c.Kind == 0 && hidden.count(c.Name) == 0) names.insert(c.Name);
    }
  }
  std::string Callers(const LocalDate& today, int days) const {
    const LocalDate month_first{today.Year, today.Month, 1};
    const LocalDate last_before = AddDays(month_first, -1);
    std::set<std::string> all;
    for (int i = 0; i < days; ++i) {
      const LocalDate d = AddDays(today, -i);
      auto it = Names.find(Key(d));
      if (it == Names.end()) continue;
      if (DateBefore(d, LocalDate{last_before.Year, last_before.Month, 1}) && !it->second.empty()) {
        return "-";
      }
      all.insert(it->second.begin(), it->second.end());
    }
    return std::to_string(all.size());
  }
};

// Runs across a month's end and a year's, a date that jumps forward (past
// a whole month) and back, a day run again with other calls, a HIDE line that
// comes in: after each run the distinct callers of today, the last 7 days
// and the last 30 days on ACTIVITY.ASC are those of the model, and ten
// runs of a day leave the history one run leaves.
TEST(CallHistoryTest, CallersOfTheLastDaysAreTheModels) {
  struct Step {
    LocalDate Date;
    int Seed;
    int Count;
    const char* Hide = nullptr;  // a HIDE line added before the run
  };
  // clang-format off
  const Step steps[] = {
      {{2026, 11, 20}, 1, 6},  {{2026, 11, 20}, 2, 9}, {{2026, 11, 24}, 3, 4},
      {{2026, 11, 29}, 4, 7},  {{2026, 11, 30}, 5, 3}, {{2026, 12, 1}, 6, 5},
      {{2026, 12, 1}, 7, 8, "Caller C"},                 // hidden from this run on
      {{2026, 12, 3}, 8, 0},   {{2026, 12, 9}, 9, 6},
      {{2026, 12, 5}, 10, 9},                            // back: nothing kept
      {{2026, 12, 10}, 11, 5}, {{2026, 12, 10}, 25, 2},  // again, fewer calls
      {{2026, 12, 22}, 12, 4}, {{2026, 12, 28}, 13, 6}, {{2026, 12, 31}, 14, 2},
      {{2027, 1, 2}, 15, 5},   {{2027, 1, 6}, 16, 7},   {{2027, 1, 29}, 17, 3},
      {{2027, 1, 31}, 18, 4},  {{2027, 2, 1}, 19, 5},   {{2027, 2, 20}, 20, 6},
      {{2027, 3, 1}, 21, 4},                             // 30 days reach 31 January
      {{2027, 3, 2}, 22, 3},
      {{2027, 5, 3}, 23, 5},                             // past April
      {{2027, 5, 4}, 24, 6},
  };
  // clang-format on

  Node node;
  NamesModel model;
  std::set<std::string> hidden;
  for (const Step& step : steps) {
    const std::vector<Call> calls = PoolCalls(step.Seed, step.Count);
    node.Calls(step.Date, calls);
    if (step.Hide != nullptr) {
      node.AddLine(std::string("HIDE ") + step.Hide);
      hidden.insert(step.Hide);
    }
    const std::string tag = std::to_string(step.Date.Year) + "-" + std::to_string(step.Date.Month) +
                            "-" + std::to_string(step.Date.Day) + " seed " +
                            std::to_string(step.Seed);
    ASSERT_EQ(node.Run(step.Date).ExitCode, 0) << tag;
    model.Run(step.Date, calls, hidden);
    if (step.Seed == 10) continue;  // the run dated back
    const std::string screen = node.Txt("ACTIVITY.ASC");
    EXPECT_EQ(CallersShown(screen, "Today"), model.Callers(step.Date, 1)) << tag;
    EXPECT_EQ(CallersShown(screen, "Last 7 days"), model.Callers(step.Date, 7)) << tag;
    EXPECT_EQ(CallersShown(screen, "Last 30 days"), model.Callers(step.Date, 30)) << tag;
    const std::string history = node.Txt(kCallDaysName);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(node.Run(step.Date).ExitCode, 0) << tag;
    EXPECT_EQ(node.Txt(kCallDaysName), history) << tag;
    EXPECT_EQ(node.Txt("ACTIVITY.ASC"), screen) << tag;
  }
}

// A month whose table is full of the names carried over from the month
// before: today's new callers take their places, the table says that names
// of the month before dropped (the last days' callers a lower bound), and
// this month's callers stay exact.
TEST(CallHistoryTest, NewNamesTakeThePlacesOfNamesCarriedOver) {
  static CallHistory h;
  ClearHistory(&h);
  const LocalDate last_run{2026, 11, 30};
  h.Days[0] = DayRecord();
  h.Days[0].Date = last_run;
  h.Days[0].Hours[9].Calls[kBbsCall] = 1;
  h.Days[0].Callers = 1;
  h.DayCount = 1;
  h.LastRun = last_run;
  h.ThisMonth.Year = 2026;
  h.ThisMonth.Month = 11;
  h.ThisMonth.Count = kMaxMonthCallers;
  for (int i = 0; i < kMaxMonthCallers; ++i) {
    CallerCount& c = h.ThisMonth.Entries[i];
    c = CallerCount();
    c.Name = BoundedString<35>(("Caller number " + std::to_string(i)).c_str());
    c.Calls = 1;
    c.Days = DayBit(10 + i % 21);
  }
  Node node;
  node.PutTxt(kCallDaysName, Encoded(h));
  node.Calls(Dec(1), PoolCalls(3, 6));
  ASSERT_EQ(node.Run(Dec(1)).ExitCode, 0);
  const CallHistory& after = *Decoded(node.Txt(kCallDaysName));
  EXPECT_EQ(after.ThisMonth.Count, kMaxMonthCallers);
  EXPECT_EQ(after.ThisMonth.Flags, kCallersBeforeDropped);
  EXPECT_EQ(after.LastMonth.Count, kMaxMonthCallers);
  int callers = 0;
  for (int i = 0; i < after.ThisMonth.Count; ++i) {
    const CallerCount& c = after.ThisMonth.Entries[i];
    if (c.AllCalls() > 0) {
      ++callers;
      EXPECT_EQ(c.Days, DayBit(1)) << c.Name.view();
    }
  }
  const std::string screen = node.Txt("ACTIVITY.ASC");
  EXPECT_EQ(CallersShown(screen, "This month"), std::to_string(callers));
  const RecentCallers week = CallersOfDays(after, Dec(1), 7);
  EXPECT_EQ(week.Known, CallersKnown::kAtLeast);
  EXPECT_EQ(CallersShown(screen, "Last 7 days"), std::to_string(week.Count) + "+");
  EXPECT_GT(week.Count, static_cast<uint32_t>(callers));
}

// A file of version 1, which the released program writes, is read, not
// taken for a foreign one: the run writes it again as version 2, as a
// whole read and RecordToday make it; the days of the names are known from
// the last run's day on (its callers have it), and the callers of the last
// days are "-" while they reach a day before it that had callers.
TEST(CallHistoryTest, AFileOfVersionOneIsReadAndWrittenAsVersionTwo) {
  const CallHistory& h = LongHistory(60, Dec(19));
  const std::string v1 = AsVersion1(Encoded(h));
  static CallHistory whole;
  const char* why = nullptr;
  ASSERT_EQ(DecodeHistory(reinterpret_cast<const uint8_t*>(v1.data()), v1.size(), &whole, &why),
            HistoryVerdict::kGood)
      << why;
  EXPECT_EQ(whole.ThisMonth.UnknownDays, 18);
  EXPECT_EQ(whole.LastMonth.UnknownDays, 31);
  EXPECT_EQ(whole.ThisMonth.Entries[50].Days, DayBit(19));  // a caller of the 19th
  EXPECT_EQ(whole.ThisMonth.Entries[51].Days, 0u);

  Node node;
  node.PutTxt(kCallDaysName, v1);
  node.Calls(Dec(20), PoolCalls(1, 6));
  const std::vector<std::string> check = node.Check(Dec(20));
  EXPECT_TRUE(HasLineWith(check, "a history of version 1, which the next run writes as version 2"))
      << Joined(check);
  const Node::Outcome o = node.Run(Dec(20));
  ASSERT_EQ(o.ExitCode, 0);
  for (const auto& l : o.Lines) EXPECT_EQ(l.rfind("\xFE WARNING", 0), std::string::npos) << l;
  ASSERT_EQ(RecordToday(Dec(20), &CallAt(1), CallCount, &whole), RecordOutcome::kRecorded);
  const std::string after = node.Txt(kCallDaysName);
  EXPECT_EQ(after[16], 2);
  EXPECT_EQ(after, Encoded(whole));
  std::string screen = node.Txt("ACTIVITY.ASC");
  EXPECT_EQ(CallersShown(screen, "Last 7 days"), "-");
  EXPECT_EQ(CallersShown(screen, "Last 30 days"), "-");
  // A second run of the day leaves the new file as it is.
  ASSERT_EQ(node.Run(Dec(20)).ExitCode, 0);
  EXPECT_EQ(node.Txt(kCallDaysName), after);
  EXPECT_FALSE(HasLineWith(node.Check(Dec(20)), "version 1"));

  // From the 25th, the last 7 days begin with the 19th: told.
  for (int day = 21; day <= 25; ++day) {
    node.Calls(Dec(day), PoolCalls(day, 4));
    ASSERT_EQ(node.Run(Dec(day)).ExitCode, 0) << day;
  }
  const CallHistory& now = *Decoded(node.Txt(kCallDaysName));
  std::set<std::string> names;
  for (int i = 0; i < now.ThisMonth.Count; ++i) {
    const CallerCount& c = now.ThisMonth.Entries[i];
    if ((c.Days & ~(DayBit(19) - 1)) != 0) names.insert(std::string(c.Name.view()));
  }
  screen = node.Txt("ACTIVITY.ASC");
  EXPECT_EQ(CallersShown(screen, "Last 7 days"), std::to_string(names.size()));
  EXPECT_EQ(CallersShown(screen, "Last 30 days"), "-");
}

// What CallersOfDays tells, and when: a table's days not kept, a day two
// months back, names dropped for room, a table of another month; a name of
// both months is one caller.
TEST(CallHistoryTest, CallersOfTheLastDaysTellOnlyWhatIsKept) {
  static CallHistory h;
  struct Case {
    const char* Name;
    LocalDate Today;
    uint8_t UnknownDays;
    uint8_t UnknownDaysBefore;
    uint8_t Flags;
    LocalDate CallersOn;  // a day record with one BBS caller, besides today's
    int Days;
    std::string Want;  // the number, "+" after a lower bound, or "-"
  };
  const LocalDate none{};
  const std::vector<Case> cases = {
      {"all kept, 7 days", Dec(20), 0, 0, 0, Dec(14), 7, "3"},
      {"all kept, 30 days", Dec(20), 0, 0, 0, Dec(14), 30, "4"},
      {"days not kept, a caller on one", Dec(20), 15, 0, 0, Dec(14), 7, "-"},
      {"days not kept, none reached", Dec(20), 13, 0, 0, Dec(10), 7, "3"},
      {"days not kept, a caller on one reached", Dec(20), 13, 0, 0, Dec(10), 30, "-"},
      {"days not kept, no record of them", Dec(20), 13, 0, 0, Dec(14), 30, "4"},
      {"days of the month before not kept", {2026, 12, 3}, 0, 31, 0, {2026, 11, 29}, 7, "-"},
      {"they do not reach the month before", Dec(20), 0, 31, 0, {2026, 11, 29}, 7, "3"},
      {"names of the month dropped", Dec(20), 0, 0, kCallersDropped, none, 7, "3+"},
      {"names of the month before dropped", Dec(20), 0, 0, kCallersBeforeDropped, none, 7, "3"},
      {"... and reached", Dec(20), 0, 0, kCallersBeforeDropped, none, 30, "4+"},
      {"1 March, a caller on 31 January", {2027, 3, 1}, 0, 0, 0, {2027, 1, 31}, 30, "-"},
      {"1 March, 7 days", {2027, 3, 1}, 0, 0, 0, {2027, 1, 31}, 7, "3"},
      {"1 March of a leap year", {2028, 3, 1}, 0, 0, 0, {2028, 1, 31}, 30, "4"},
  };
  for (const Case& c : cases) {
    ClearHistory(&h);
    const LocalDate before = AddDays(LocalDate{c.Today.Year, c.Today.Month, 1}, -1);
    for (const LocalDate& d : {c.CallersOn, c.Today}) {
      if (!d.Known()) continue;
      DayRecord& r = h.Days[h.DayCount++];
      r = DayRecord();
      r.Date = d;
      r.Hours[10].Calls[kBbsCall] = 1;
      r.Callers = 1;
    }
    h.LastRun = c.Today;
    MonthCallers& m = h.ThisMonth;
    m.Year = c.Today.Year;
    m.Month = c.Today.Month;
    m.Flags = c.Flags;
    m.UnknownDays = c.UnknownDays;
    m.UnknownDaysBefore = c.UnknownDaysBefore;
    // Today's caller, one of the 15th and of the 30th of the month before,
    // one of the 15th alone, one of the month before's 30th (carried over,
    // no calls yet) and one of its 2nd.
    const struct {
      const char* Name;
      uint32_t Days;
      uint32_t DaysBefore;
    } names[] = {
        {"Today", DayBit(c.Today.Day), 0},
        {"Both months", c.Today.Day >= 15 ? DayBit(15) : 0, DayBit(before.Day)},
        {"Mid month", c.Today.Day >= 15 ? DayBit(15) : 0, 0},
        {"Month before", 0, DayBit(before.Day - 1)},
        {"Long ago", 0, DayBit(2)},
    };
    m.Count = 0;
    for (const auto& n : names) {
      CallerCount& e = m.Entries[m.Count++];
      e = CallerCount();
      e.Name = n.Name;
      e.Calls = n.Days != 0 ? 1 : 0;
      e.Days = n.Days;
      e.DaysBefore = n.DaysBefore;
    }
    const RecentCallers got = CallersOfDays(h, c.Today, c.Days);
    const std::string shown =
        got.Known == CallersKnown::kUnknown
            ? "-"
            : std::to_string(got.Count) + (got.Known == CallersKnown::kAtLeast ? "+" : "");
    EXPECT_EQ(shown, c.Want) << c.Name;
    // Asked with another span, in one pass, each tells what it tells alone.
    const int spans[kMaxSpans] = {c.Days, c.Days == 7 ? 30 : 7};
    RecentCallers both[kMaxSpans];
    CallersOfSpans(h, c.Today, spans, kMaxSpans, both);
    for (int s = 0; s < kMaxSpans; ++s) {
      const RecentCallers alone = CallersOfDays(h, c.Today, spans[s]);
      EXPECT_EQ(both[s].Known, alone.Known) << c.Name << ", " << spans[s] << " days";
      if (alone.Known != CallersKnown::kUnknown) {
        EXPECT_EQ(both[s].Count, alone.Count) << c.Name << ", " << spans[s] << " days";
      }
    }
  }
  // A table of another month than today's cannot tell.
  EXPECT_EQ(CallersOfDays(h, {2027, 4, 2}, 7).Known, CallersKnown::kUnknown);
}

}  // namespace
}  // namespace talvero
