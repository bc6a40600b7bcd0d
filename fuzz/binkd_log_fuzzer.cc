// The binkd log reader on an arbitrary file. Input: one byte that tells how
// full the table already is, two bytes of the BINKD line number, one byte
// for the day of the month and one for the month, then the log. A plain
// model, written apart from the reader with strings and maps, reads the
// whole log forward: it finds the last complete line of binkd's form with
// another date, then puts today's sessions together from the lines after
// it. The reader, which reads from the end in blocks, must tell of the same
// sessions with the same outcomes in the same order, and add the entries of
// those that count; the console shows only the "Reading" line and the
// table-full line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "calls/today.h"
#include "fuzz_platform.h"
#include "platform/files.h"
#include "record_model.h"
#include "sources/binkd_log_reader.h"
#include "sources/binkd_sessions.h"
#include "sources/call_sources.h"

namespace talvero {
namespace {

struct ModelLine {
  bool Form = false;
  int Day = 0;
  int Month = 0;
  std::string Time;  // HH:MM
  std::string Id;
  std::string Message;
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

ModelLine ParseModel(std::string line) {
  ModelLine m;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (line.size() < 22 || std::string("!?+- ").find(line[0]) == std::string::npos) return m;
  if (line[1] != ' ' || !Digit(line[2]) || !Digit(line[3]) || line[4] != ' ') return m;
  size_t month = kMonths.find(line.substr(5, 3));
  if (month == std::string::npos || month % 3 != 0 || line[8] != ' ') return m;
  const std::string time = line.substr(9, 8);
  if (!Digit(time[0]) || !Digit(time[1]) || time[2] != ':' || !Digit(time[3]) || !Digit(time[4]) ||
      time[5] != ':' || !Digit(time[6]) || !Digit(time[7])) {
    return m;
  }
  if (line.substr(17, 2) != " [") return m;
  size_t close = line.find(']', 19);
  if (close == std::string::npos || close == 19 || close - 19 > kBinkdIdMax) return m;
  if (line.size() < close + 2 || line[close + 1] != ' ') return m;
  m.Form = true;
  m.Day = (line[2] - '0') * 10 + (line[3] - '0');
  m.Month = static_cast<int>(month / 3) + 1;
  m.Time = time.substr(0, 5);
  m.Id = line.substr(19, close - 19);
  m.Message = line.substr(close + 2);
  return m;
}

bool Starts(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

std::string UpToAny(const std::string& s, const std::string& stops) {
  size_t at = s.find_first_of(stops);
  return at == std::string::npos ? s : s.substr(0, at);
}

struct ModelSession {
  std::string Id, Start, End, Host, Tag, Sys, Zyz;
  bool HasAddress = false, HasSys = false, HasZyz = false, Today = false;
};

struct Told {
  ModelSession Session;
  BinkdOutcome Outcome;
};

std::vector<Told> Model(const std::string& log, int day, int month) {
  // Complete lines only; the forward parse sees at most kBinkdLineMax bytes
  // of a line, the scan its first 64, which hold all of its form.
  std::vector<std::string> lines;
  for (size_t at = 0, lf; (lf = log.find('\n', at)) != std::string::npos; at = lf + 1) {
    lines.push_back(log.substr(at, lf - at));
  }
  size_t first = 0;
  for (size_t i = lines.size(); i-- > 0;) {
    ModelLine m = ParseModel(lines[i].substr(0, 64));
    if (m.Form && (m.Day != day || m.Month != month)) {
      first = i + 1;
      break;
    }
  }
  std::vector<Told> told;
  std::vector<ModelSession> open;  // in the order of their starts
  auto end_unfinished = [&](size_t i) {
    if (open[i].Today) told.push_back({open[i], BinkdOutcome::kUnfinished});
    open.erase(open.begin() + static_cast<long>(i));
  };
  for (size_t i = first; i < lines.size(); ++i) {
    ModelLine m = ParseModel(lines[i].substr(0, kBinkdLineMax));
    if (!m.Form) continue;
    const bool today = m.Day == day && m.Month == month;
    size_t found = open.size();
    for (size_t j = 0; j < open.size(); ++j) {
      if (open[j].Id == m.Id) found = j;
    }
    const std::string& msg = m.Message;
    std::string rest;
    if (Starts(msg, "incoming session with ") || Starts(msg, "outgoing session with ") ||
        Starts(msg, "session with ")) {
      rest = msg.substr(msg.find(" with ") + 6);
      if (found != open.size()) end_unfinished(found);
      if (open.size() == static_cast<size_t>(kBinkdOpenMax)) end_unfinished(0);
      ModelSession s;
      s.Id = m.Id;
      s.Start = m.Time;
      s.Host = Cut(UpToAny(rest, " :"), kBinkdTextMax);
      s.Today = today;
      open.push_back(s);
      continue;
    }
    if (found == open.size()) continue;
    ModelSession& s = open[found];
    if (Starts(msg, "addr: ")) {
      if (!s.HasAddress) {
        s.HasAddress = true;
        s.Tag = Cut(UpToAny(UpToAny(msg.substr(6), " "), "@."), kBinkdTextMax);
      }
    } else if (msg == "SYS" || Starts(msg, "SYS ")) {
      s.HasSys = true;
      s.Sys = Cut(msg.size() > 4 ? msg.substr(4) : "", kBinkdNameMax);
    } else if (msg == "ZYZ" || Starts(msg, "ZYZ ")) {
      s.HasZyz = true;
      s.Zyz = Cut(msg.size() > 4 ? msg.substr(4) : "", kBinkdNameMax);
    } else if (Starts(msg, "done (from ") || Starts(msg, "done (to ")) {
      ModelSession done = s;
      open.erase(open.begin() + static_cast<long>(found));
      if (!done.Today || !today) continue;
      done.End = m.Time;
      size_t comma = msg.find(',');
      bool ok = comma != std::string::npos && msg.compare(comma, 2, ", ") == 0 &&
                UpToAny(msg.substr(comma + 2), ",)") == "OK";
      told.push_back({done, !ok                ? BinkdOutcome::kFailed
                            : !done.HasAddress ? BinkdOutcome::kNoAddress
                                               : BinkdOutcome::kCounts});
    }
  }
  while (!open.empty()) end_unfinished(0);
  return told;
}

class Recorder final : public BinkdSessionSink {
 public:
  void Session(const BinkdSession& s, BinkdOutcome outcome) override {
    told.push_back({s, outcome});
  }
  struct Entry {
    BinkdSession Session;
    BinkdOutcome Outcome;
  };
  std::vector<Entry> told;
};

}  // namespace
}  // namespace talvero

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvero;
  if (size < 5) return 0;
  const ReaderInput in = ReaderInputOf(data);
  const int month = 1 + data[4] % 12;
  const std::string log(reinterpret_cast<const char*>(data + 5), size - 5);
  const std::string path = "/fuzz/binkd.log";
  const std::vector<Told> model = Model(log, in.Day, month);

  FuzzPlatform sys;
  sys.PutFile(path, log);
  OpenFile f{kNoFile, ShortString(path.c_str())};
  FUZZ_CHECK(Sys().OpenExisting(f.Name, 0x40, &f.Handle) == kNoError, "open");
  Recorder recorder;
  (void)ReadTodaysSessions(f, static_cast<uint8_t>(in.Day), static_cast<uint8_t>(month), &recorder);
  FUZZ_CHECK(Sys().Close(f.Handle) == kNoError, "close");
  FUZZ_CHECK(
      recorder.told.size() == model.size(),
      std::to_string(recorder.told.size()) + " sessions, model " + std::to_string(model.size()));
  for (size_t i = 0; i < model.size(); ++i) {
    const BinkdSession& s = recorder.told[i].Session;
    const ModelSession& m = model[i].Session;
    const std::string where = "session " + std::to_string(i + 1) + " id " + m.Id;
    FUZZ_CHECK(recorder.told[i].Outcome == model[i].Outcome, where + " outcome");
    FUZZ_CHECK(Str(s.Id) == m.Id && Str(s.StartTime) == m.Start, where + " start");
    FUZZ_CHECK(Str(s.Host) == m.Host, where + " host " + Str(s.Host));
    FUZZ_CHECK(s.HasAddress == m.HasAddress && Str(s.Tag) == m.Tag, where + " tag " + Str(s.Tag));
    FUZZ_CHECK(s.HasSystem == m.HasSys && Str(s.System) == m.Sys, where + " SYS");
    FUZZ_CHECK(s.HasSysop == m.HasZyz && Str(s.Sysop) == m.Zyz, where + " ZYZ");
    if (model[i].Outcome != BinkdOutcome::kUnfinished) {
      FUZZ_CHECK(Str(s.EndTime) == m.End, where + " end");
    }
  }
  FUZZ_CHECK(sys.lines().empty(), "a console line while sessions are read");

  // The run's reader: the entries of the sessions that count.
  FuzzPlatform run;
  run.set_day(in.Day);
  PrefillTable(in.Prefill);
  TodayDate = LocalDate{2026, month, in.Day};
  run.PutFile(path, log);
  const int code = FuzzExitCodeOf([&] { ReadBinkdLog(in.Line, path.c_str()); });
  int counted = 0, stored = 0;
  for (const Told& t : model) {
    if (t.Outcome != BinkdOutcome::kCounts) continue;
    ++counted;
    if (in.Prefill + stored >= kCallTableSize) continue;
    ++stored;
    const CallEntry& e = CallAt(in.Prefill + stored);
    const ModelSession& m = t.Session;
    const std::string where = "entry " + std::to_string(in.Prefill + stored);
    FUZZ_CHECK(Str(e.StartTime) == m.Start && Str(e.EndTime) == m.End, where + " times");
    FUZZ_CHECK(e.Line == static_cast<uint8_t>(in.Line & 0xFF) && e.OverIp, where + " line");
    // The screen shows SYS and ZYZ each cut to a mailer record's field.
    std::string names = m.Sys.empty() && m.Zyz.empty()
                            ? m.Host
                            : Cut(m.Sys, kBinkdTextMax) + ", " + Cut(m.Zyz, kBinkdTextMax);
    const size_t width = 52 - m.Tag.size();
    names = Cut(names, width);
    names.resize(width, ' ');
    FUZZ_CHECK(Str(e.Caller) == names + " [" + m.Tag + "]", where + " Caller " + Str(e.Caller));
  }
  FUZZ_CHECK(CallCount == in.Prefill + stored,
             std::to_string(CallCount) + " entries, model " + std::to_string(in.Prefill + stored));
  FUZZ_CHECK(BbsCallCount == in.Prefill, "BbsCallCount changed");
  CheckEndOfReading(run, path, code, false, counted - stored);
  return 0;
}
