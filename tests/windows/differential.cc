// The cross-platform differential: the Linux program and the Windows
// program (under wine) run on the same generated installations, and their
// screens and other files, console lines, failure lines and exit codes are
// compared byte for byte. Any difference is a fault of one of them.
//
//   differential LINUX_BINARY WINDOWS_EXE COUNT [FIRST_SEED]
//
// Each installation is a control file (sometimes none), BBS last-callers and
// mailer history files built by the shared record fixtures, and screens left
// by an earlier run, of today or of other days. The two sides differ only
// where the platforms are meant to: the program directory in the "Reading"
// line, the separator of the names shown ("/" and "\"), and the reason a
// failure's context line gives (Windows' own words on Windows: such a line
// is compared up to its last ": "). Those are brought to one form before
// the comparison; the console's lines are UTF-8 on both when redirected.
//
// wine is run as "wine" (or $TALVERO_WINE), with the environment as given:
// WINEPREFIX and WINEDEBUG=-all come from make test-windows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/control_file.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/process.h"
#include "testing/record_fixtures.h"

namespace fs = std::filesystem;
using talvero::LastCall;
using talvero::LastCallRecord;
using talvero::MailerHistoryRecord;
using talvero::MailerRecord;
using talvero::RecordFile;

namespace {

struct Installation {
  bool HasControlFile = true;
  std::string ControlFile;
  std::map<std::string, std::string> Files;  // relative path ("/"), bytes
  std::vector<std::string> Directories;
  std::map<std::string, int> DaysOld;  // files last written that many days ago
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Installation Make(int today) {
    Installation inst;
    inst.Directories = {"ra", "velmox", "txt", "txt/sub"};
    std::vector<std::string> lines;
    if (Chance(10)) lines.push_back("; " + Pick({"comment", "TALVERO setup", ""}));
    lines.push_back("BBS " + BbsName());
    std::string text_dir =
        Pick({"", "txt", "txt\\", "TXT", "txt  ", "txt\\sub", "missing", "Txt\\Sub\\"});
    bool text_line = Chance(90);
    if (text_line) lines.push_back("TEXTPATH " + text_dir);

    int lastcall_files = Int(0, 3);
    for (int i = 0; i < lastcall_files; ++i) {
      std::string name = "ra/LC" + std::to_string(i) + ".BBS";
      inst.Files[name] = LastCallFile();
      lines.push_back(Pick({"LASTCALL ", "lastcall ", "LastCall "}) +
                      Pick({"ra\\LC", "RA\\lc", "ra\\Lc"}) + std::to_string(i) +
                      Pick({".BBS", ".bbs"}));
    }
    int history_files = Int(0, 3);
    for (int i = 0; i < history_files; ++i) {
      std::string name = "velmox/H" + std::to_string(i) + ".DAT";
      inst.Files[name] = HistoryFile(today);
      lines.push_back("VELMOX " + Pick({"1", "2", "3", "12", "two", "-1", "70000"}) + " velmox\\H" +
                      std::to_string(i) + Pick({".DAT", ".dat"}));
    }
    int binkd_logs = Int(0, 2);
    for (int i = 0; i < binkd_logs; ++i) {
      std::string name = "binkd/B" + std::to_string(i) + ".LOG";
      inst.Files[name] = BinkdLog(today);
      lines.push_back("BINKD " + Pick({"1", "7", "300"}) + " binkd\\B" + std::to_string(i) +
                      Pick({".LOG", ".log"}));
    }
    if (binkd_logs > 0) inst.Directories.push_back("binkd");
    if (Chance(20))
      lines.push_back("LASTCALL " + Pick({"nosuch.bbs", "ra\\nosuch\\x.bbs", "", "ra"}));
    if (Chance(15)) lines.push_back("VELMOX 1 " + Pick({"velmox\\gone.dat", "", "ra"}));
    if (Chance(15)) lines.push_back(Pick({"FOO bar", "", "   ", "x ; y", "TEXTPATH"}));
    if (Chance(20) && text_line) lines.push_back("TEXTPATH " + text_dir);
    if (Chance(5)) {
      // More calls than the table holds.
      inst.Files["ra/BIG.BBS"] = ManyCalls(Int(790, 900));
      lines.push_back("LASTCALL ra\\BIG.BBS");
    }
    // Calls left out by name, and the screens also as web pages.
    if (Chance(25)) {
      lines.push_back("HIDE " + Pick({"jane doe", "  SYSOP ", "J\x94RG M\x81LLER", "Sys",
                                      "Springfield", "m\x81nchen", ""}));
    }
    if (Chance(25)) {
      inst.Directories.push_back("www");
      lines.push_back("HTMLPATH " + Pick({"www", "WWW\\", "txt", "missing", ""}));
    }
    std::shuffle(lines.begin() + 1, lines.end(), rng_);

    std::string ctl;
    for (size_t i = 0; i < lines.size(); ++i) {
      ctl += lines[i];
      ctl += Chance(3) ? "\n" : "\r\n";
    }
    if (Chance(5)) ctl += "\x1aLASTCALL ra\\LC0.BBS\r\n";
    inst.ControlFile = ctl;
    inst.HasControlFile = !Chance(3);

    // Screens of an earlier run, where the screens go (or elsewhere).
    std::string dir = "txt";
    if (text_dir.find("sub") != std::string::npos || text_dir.find("Sub") != std::string::npos)
      dir = "txt/sub";
    if (!text_line || text_dir.empty()) dir = "";
    std::string at = dir.empty() ? "" : dir + "/";
    if (Chance(60)) {
      std::string name = at + Pick({"TODAYS.ASC", "TODAYS.ASC", "todays.asc"});
      inst.Files[name] = Bytes(Int(0, 3000));
      if (Chance(30)) inst.DaysOld[name] = Int(0, 3);
    }
    if (Chance(40)) {
      std::string name = at + Pick({"YSTERDAY.ASC", "ysterday.asc"});
      inst.Files[name] = Bytes(Int(0, 2000));
      inst.DaysOld[name] = Int(0, 4);
    } else if (Chance(5)) {
      inst.Directories.push_back(at + "YSTERDAY.ASC");
    }
    if (Chance(30)) inst.Files[at + "WELCOME1.ASC"] = Bytes(Int(0, 800));
    if (Chance(10))
      inst.Files[at + Pick({"TODAYS.BAK", "WELCOME1.NEW", "YSTERDAY.NEW"})] = Bytes(Int(0, 100));
    if (Chance(3)) inst.Directories.push_back(at + "TODAYS.ASC");
    return inst;
  }

 private:
  bool Chance(int percent) { return Int(0, 99) < percent; }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string Pick(std::initializer_list<const char*> options) {
    std::vector<const char*> v(options);
    return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
  }
  std::string Bytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Int(0, 255));
    return s;
  }
  std::string BbsName() {
    return Pick({"The Velvet Modem BBS", "Caf\x82 Terminal", "  two  spaces  ", "",
                 "\xB0\xB1\xB2 BBS \xDB",
                 "A very long BBS name that runs on past forty bytes and more"});
  }
  std::string Time() {
    if (Chance(5)) return Pick({"", "2x:00", "9:5", "24:00", "99:99", "12:3"});
    char t[8];
    std::snprintf(t, sizeof t, "%02d:%02d", Int(0, 23), Int(0, 59));
    return t;
  }
  std::string Caller() {
    return Pick({"Jane Doe", "J\x94rg M\x81ller", "SYSOP", "a", "Bell\x07Ringer",
                 "Name With Exactly Thirty-Five Bytes", "x\x1b[2Jclear", ""});
  }
  std::string City() { return Pick({"Springfield", "M\x81nchen", "", "A city of twenty-five by"}); }

  std::string LastCallFile() {
    std::vector<LastCallRecord> records;
    int n = Int(0, 25);
    for (int i = 0; i < n; ++i) {
      records.push_back(
          LastCall(static_cast<uint8_t>(Int(0, 12)), Caller().c_str(), City().c_str(),
                   static_cast<uint16_t>(
                       Pick({"2400", "9600", "14400", "33600", "0"}) == "0" ? 0 : Int(300, 65535)),
                   Time().c_str(), Time().c_str()));
    }
    std::string bytes = RecordFile(records);
    if (Chance(3)) bytes += Bytes(Int(1, 117));  // a record cut short
    return bytes;
  }

  std::string HistoryFile(int today) {
    std::vector<MailerHistoryRecord> records;
    int n = Int(0, 25);
    for (int i = 0; i < n; ++i) {
      int day = Chance(60) ? today : Int(1, 31);
      char date[16];
      std::snprintf(date, sizeof date, Chance(10) ? "%d Dec 26" : "%02d Dec 26", day);
      records.push_back(MailerRecord(date, Time().c_str(), static_cast<uint16_t>(Int(0, 1500)),
                                     Int(-1, 115200), Pick({"2:280/1", "1:2/3.4", ""}).c_str(),
                                     Caller().c_str(), City().c_str()));
    }
    std::string bytes = RecordFile(records);
    if (Chance(3)) bytes += Bytes(Int(1, 201));
    return bytes;
  }

  // A binkd log of today and yesterday: whole sessions, some failed, some
  // without their done line, the names of callers with code page 437 and
  // control bytes; LF or CR LF line ends, and now and then a last line
  // that binkd is still writing.
  std::string BinkdLog(int today) {
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[8];
    std::snprintf(date, sizeof date, "%02d %s", today, kMonths[local.tm_mon]);
    char yesterday[8];
    std::snprintf(yesterday, sizeof yesterday, "%02d %s", today % 28 + 1, kMonths[local.tm_mon]);
    std::string log;
    int n = Int(0, 12);
    for (int i = 0; i < n; ++i) {
      talvero::BinkdSessionLog s;
      s.Date = Chance(20) ? yesterday : date;
      char at[16];
      std::snprintf(at, sizeof at, "%02d:%02d:%02d", Int(0, 22), Int(0, 59), Int(0, 59));
      s.Start = at;
      std::snprintf(at, sizeof at, "%c%c:%02d:00", s.Start[0], s.Start[1], Int(0, 59));
      s.End = at;
      s.Id = std::to_string(Int(100, 110));
      s.Sys = Chance(20) ? "" : Caller();
      s.Zyz = Chance(20) ? "" : City();
      s.Address = Pick({"2:280/464@fidonet", "2:280/464.1@fidonet", "1:2/3", ""});
      s.Ok = !Chance(15);
      std::string lines = s.Lines();
      if (Chance(10)) lines = lines.substr(0, lines.rfind('\n', lines.size() - 2) + 1);
      log += lines;
      if (Chance(5)) log += "\n";
    }
    if (Chance(20)) log += "+ " + std::string(date) + " 23:00:00 [1] incoming session with x";
    if (Chance(50)) {
      std::string crlf;
      for (char c : log) {
        if (c == '\n') crlf += '\r';
        crlf += c;
      }
      log = crlf;
    }
    return log;
  }

  std::string ManyCalls(int n) {
    std::vector<LastCallRecord> records;
    for (int i = 0; i < n; ++i) {
      records.push_back(LastCall(1, "Many", "Calls", 2400, Time().c_str(), "23:59"));
    }
    return RecordFile(records);
  }

  std::mt19937 rng_;
};

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Lay(const Installation& inst, const fs::path& root) {
  fs::create_directories(root);
  for (const std::string& d : inst.Directories) fs::create_directories(root / d);
  if (inst.HasControlFile) Put(root / "TALVERO.CTL", inst.ControlFile);
  for (const auto& [name, bytes] : inst.Files) Put(root / name, bytes);
  for (const auto& [name, days] : inst.DaysOld) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - days * 86400L - (days > 0 ? 3600 : 0);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, (root / name).c_str(), times, 0);
  }
}

struct Outcome {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Runs a program in dir through the tests' process runner, to the program's
// own exit: wine's server and services that the run started keep its output
// pipes open after it. A run that a signal ended gets 1000 + the signal as
// its exit code.
Outcome Run(const std::vector<std::string>& argv, const fs::path& dir) {
  talvero::ProcessResult p = talvero::RunProcessToExit(argv, dir.string());
  Outcome r;
  r.ExitCode = p.Signal != 0 ? 1000 + p.Signal : p.ExitCode;
  r.Out = std::move(p.Out);
  r.Err = std::move(p.Err);
  return r;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// Every file below root but the program, by relative name, with its bytes;
// directories as "<dir>".
std::map<std::string, std::string> Tree(const fs::path& root, const std::string& program) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (rel == program) continue;
    tree[rel] = it->is_directory() ? std::string("<dir>") : Get(it->path());
  }
  return tree;
}

// Whether a run's lock file (TALVERO.LCK, in any directory) is among them.
bool LockFileLeft(const std::map<std::string, std::string>& tree) {
  for (const auto& entry : tree) {
    const std::string& name = entry.first;
    const std::string lock = "TALVERO.LCK";
    if (name.size() >= lock.size() &&
        name.compare(name.size() - lock.size(), lock.size(), lock) == 0) {
      return true;
    }
  }
  return false;
}

// The web pages and CALLS.JSON tell when they were made; the two runs are
// moments apart, so that time is left out of the comparison.
bool MadeByTheRun(const std::string& name) {
  const auto ends = [&name](const char* end) {
    const std::string e = end;
    return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  return ends(".HTM") || ends(".JSON");
}

std::string WithoutTimeOfRun(const std::string& bytes) {
  static const std::regex made("\"made\": \"[^\"]*\"");
  static const std::regex updated("<p class=\"updated\">updated [0-9][0-9]:[0-9][0-9]</p>");
  return std::regex_replace(std::regex_replace(bytes, made, "\"made\": \"\""), updated,
                            "<p class=\"updated\">updated</p>");
}

// The reason at the end of a failure's context line ("\xFE ERROR writing
// ...: disk full", in UTF-8 here) is Windows' own text of its error on
// Windows and the program's words on Linux: such a line is compared up to
// its last ": " only. Every other line, and the rest of this one, is
// compared whole.
std::string WithoutSystemReasons(const std::string& console) {
  static const char* const kDoing[] = {"opening", "creating", "reading",  "writing",
                                       "closing", "renaming", "replacing"};
  const std::string mark = "\xE2\x96\xA0 ERROR ";
  std::string out;
  size_t at = 0;
  while (at < console.size()) {
    size_t end = console.find('\n', at);
    end = end == std::string::npos ? console.size() : end + 1;
    std::string line = console.substr(at, end - at);
    at = end;
    bool context = false;
    if (line.compare(0, mark.size(), mark) == 0) {
      for (const char* doing : kDoing) {
        const std::string d = doing;
        const char after = line.size() > mark.size() + d.size() ? line[mark.size() + d.size()] : 0;
        if (line.compare(mark.size(), d.size(), d) == 0 && (after == ' ' || after == ':')) {
          context = true;
        }
      }
    }
    const size_t reason = line.rfind(": ");
    if (context && reason != std::string::npos) {
      const bool crlf = line.size() >= 2 && line[line.size() - 2] == '\r';
      const bool lf = !line.empty() && line.back() == '\n';
      line = line.substr(0, reason + 2) + "<reason>" + (crlf ? "\r\n" : lf ? "\n" : "");
    }
    out += line;
  }
  return out;
}

std::string Shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s LINUX_BINARY WINDOWS_EXE COUNT [FIRST_SEED]\n", argv[0]);
    return 2;
  }
  const fs::path linux_binary = fs::absolute(argv[1]);
  const fs::path windows_exe = fs::absolute(argv[2]);
  const int count = std::atoi(argv[3]);
  const uint32_t first_seed =
      argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
  const char* wine_env = std::getenv("TALVERO_WINE");
  const std::string wine = wine_env != nullptr ? wine_env : "wine";

  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  const int today = local.tm_mday;

  const auto start = std::chrono::steady_clock::now();
  int differing = 0;
  int failure_lines = 0;
  int wrote_screens = 0;
  int wine_retries = 0;
  std::map<int, int> exit_codes;
  for (int i = 0; i < count; ++i) {
    const uint32_t seed = first_seed + static_cast<uint32_t>(i);
    Generator gen(seed);
    Installation inst = gen.Make(today);

    char templ[] = "/tmp/tvdXXXXXX";
    if (mkdtemp(templ) == nullptr) {
      std::perror("mkdtemp");
      return 2;
    }
    const fs::path root = templ;
    const fs::path lin = root / "lin";
    const fs::path win = root / "win";
    Lay(inst, lin);
    Lay(inst, win);
    fs::copy_file(linux_binary, lin / "talvero");
    fs::copy_file(windows_exe, win / "talvero.exe");

    Outcome l = Run({(lin / "talvero").string()}, lin);
    Outcome w = Run({wine, "talvero.exe"}, win);
    // The program writes its banner before anything else, so a run that
    // ended with nothing on its console and no exit code of 0 never
    // started: like a message of wine's own, that is wine failing.
    const bool never_started = w.Err.empty() && w.Out.empty() && w.ExitCode != 0;
    if (never_started || w.Err.find("wine client error") != std::string::npos ||
        w.Err.find("wineserver") != std::string::npos) {
      // wine itself failed (its server went away, or the program was never
      // started), not the program: the installation is laid out afresh and
      // run once more.
      ++wine_retries;
      fs::remove_all(win);
      Lay(inst, win);
      fs::copy_file(windows_exe, win / "talvero.exe");
      w = Run({wine, "talvero.exe"}, win);
    }

    // One form for what differs by design.
    std::string l_err = ReplaceAll(l.Err, lin.string() + "/", "<program directory>\\");
    for (char& c : l_err) {
      if (c == '/') c = '\\';
    }
    std::string w_dir = "Z:" + win.string() + "/";
    for (char& c : w_dir) {
      if (c == '/') c = '\\';
    }
    std::string w_err = ReplaceAll(w.Err, w_dir, "<program directory>\\");
    // The working directory, which is the program directory here, as a run
    // without a TEXTPATH line names it (without its closing separator).
    std::string l_dir = lin.string();
    for (char& c : l_dir) {
      if (c == '/') c = '\\';
    }
    l_err = ReplaceAll(l_err, l_dir, "<program directory>");
    w_err = ReplaceAll(w_err, w_dir.substr(0, w_dir.size() - 1), "<program directory>");
    // Each names the example control file where its own package puts it.
    std::string l_example = talvero::kExampleControlFile;
    for (char& c : l_example) {
      if (c == '/') c = '\\';
    }
    l_err = ReplaceAll(l_err, l_example, "<the example>");
    w_err = ReplaceAll(w_err, "the TALVERO.CTL of the Windows zip", "<the example>");
    l_err = WithoutSystemReasons(l_err);
    w_err = WithoutSystemReasons(w_err);

    std::vector<std::string> what;
    if (l.ExitCode != w.ExitCode) {
      what.push_back("exit code " + std::to_string(l.ExitCode) + " / " +
                     std::to_string(w.ExitCode));
    }
    if (l.Out != w.Out)
      what.push_back("standard output:\n" + Shown(l.Out) + "\n---\n" + Shown(w.Out));
    if (l_err != w_err) what.push_back("console:\n" + Shown(l_err) + "\n---\n" + Shown(w_err));
    auto lt = Tree(lin, "talvero");
    auto wt = Tree(win, "talvero.exe");
    // wine's server removes a file deleted on close a moment after the
    // program has ended: a lock file still there is given that moment
    // before it counts as left behind.
    for (int tries = 0; tries < 40 && LockFileLeft(wt); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      wt = Tree(win, "talvero.exe");
    }
    for (const auto& [name, bytes] : lt) {
      auto found = wt.find(name);
      if (found == wt.end()) {
        what.push_back("only on Linux: " + name);
      } else if (found->second != bytes &&
                 (!MadeByTheRun(name) ||
                  WithoutTimeOfRun(found->second) != WithoutTimeOfRun(bytes))) {
        what.push_back("differs: " + name);
      }
    }
    for (const auto& [name, bytes] : wt) {
      if (lt.find(name) == lt.end()) what.push_back("only on Windows: " + name);
    }
    if (!l.Out.empty()) ++failure_lines;
    ++exit_codes[l.ExitCode];
    if (l.Err.find("writing ") != std::string::npos) ++wrote_screens;

    if (what.empty()) {
      fs::remove_all(root);
      continue;
    }
    ++differing;
    std::printf("installation %u (kept in %s) differs:\n", seed, root.c_str());
    std::printf("TALVERO.CTL%s:\n%s\n", inst.HasControlFile ? "" : " (not there)",
                Shown(inst.ControlFile).c_str());
    for (const std::string& s : what) std::printf("  %s\n", s.c_str());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "differential: %d installations (seeds %u..%u): %d wrote screens, %d ended with a failure "
      "line; %d differing; %.1f s\n",
      count, first_seed, first_seed + static_cast<uint32_t>(count) - 1, wrote_screens,
      failure_lines, differing, seconds);
  if (wine_retries > 0) std::printf("wine failed and was run again %d times\n", wine_retries);
  std::printf("exit codes:");
  for (const auto& [code, n] : exit_codes) std::printf(" %d (%d times)", code, n);
  std::printf("\n");
  return differing == 0 ? 0 : 1;
}
