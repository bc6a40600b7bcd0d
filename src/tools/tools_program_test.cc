// Whole-program tests of the companion programs: talvero-view, talvero-dump
// and what they share. (The install rules, the package and the demo's
// set-up are tested in tests/.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "history/call_days.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/process.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

std::string LastCallBytes(const char* name, const char* logon, const char* logoff) {
  return RecordBytes(LastCall(1, name, "Lund", 14400, logon, logoff));
}

// Whether the text holds a control byte other than a line end, or an escape
// sequence when escapes are not allowed.
bool HasRawControl(const std::string& text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7f) return true;
  }
  return false;
}

TEST(ToolsProgramTest, CompanionProgramsFollowTheUsualConventions) {
  const std::string kView = TALVERO_VIEW_BINARY;
  const std::string kDump = TALVERO_DUMP_BINARY;
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    const char* OutHas;  // on standard output; nullptr: nothing there
    const char* ErrHas;  // on standard error; nullptr: nothing there
  } cases[] = {
      // clang-format off
      {"view --help", {kView, "--help"}, 0, "Usage: talvero-view", nullptr},
      {"view -h", {kView, "-h"}, 0, "Usage: talvero-view", nullptr},
      {"view --version", {kView, "--version"}, 0, "talvero-view " TALVERO_VERSION, nullptr},
      {"view unknown option", {kView, "--colour", "x"}, 2, nullptr, "Usage: talvero-view"},
      {"view without FILE", {kView}, 2, nullptr, "no FILE given"},
      {"view two styles", {kView, "--html", "--plain", "x"}, 2, nullptr, "exclude each other"},
      {"view missing file", {kView, "--plain", "/nonexistent/T.ASC"}, 1, nullptr,
       "talvero-view: cannot read /nonexistent/T.ASC: No such file or directory"},
      {"view directory", {kView, "--plain", "/tmp"}, 1, nullptr, "Is a directory"},
      {"dump --help", {kDump, "--help"}, 0, "Usage: talvero-dump", nullptr},
      {"dump -h", {kDump, "-h"}, 0, "Usage: talvero-dump", nullptr},
      {"mkdemo -h", {TALVERO_MKDEMO_BINARY, "-h"}, 0, "Usage: talvero-mkdemo", nullptr},
      {"dump --version", {kDump, "--version"}, 0, "talvero-dump " TALVERO_VERSION, nullptr},
      {"dump unknown option", {kDump, "-x", "lastcall", "f"}, 2, nullptr, "Usage: talvero-dump"},
      {"dump without FILE", {kDump, "lastcall"}, 2, nullptr, "Usage: talvero-dump"},
      {"dump unknown kind", {kDump, "users", "f"}, 2, nullptr, "'lastcall', 'history', 'binkd' or 'days'"},
      {"dump bad day", {kDump, "--today", "32", "history", "f"}, 2, nullptr, "1 to 31"},
      {"dump too many", {kDump, "history", "f", "g"}, 2, nullptr, "too many arguments"},
      {"dump missing file", {kDump, "history", "/nonexistent/H.DAT"}, 1, nullptr,
       "talvero-dump: cannot read /nonexistent/H.DAT"},
      // clang-format on
  };
  for (const auto& c : cases) {
    ProcessResult r = RunProcess(c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name << "\n" << r.Err;
    if (c.OutHas) {
      EXPECT_NE(r.Out.find(c.OutHas), std::string::npos) << c.Name << ": " << r.Out;
    } else {
      EXPECT_EQ(r.Out, "") << c.Name;
    }
    if (c.ErrHas) {
      EXPECT_NE(r.Err.find(c.ErrHas), std::string::npos) << c.Name << ": " << r.Err;
    } else {
      EXPECT_EQ(r.Err, "") << c.Name;
    }
  }
}

// The demo maker never replaces a file that is there (a real BBS's call
// file in the wrong folder), and writes nothing then; --force replaces.
TEST(ToolsProgramTest, DemoMakerRefusesAnExistingFileWithoutForce) {
  TempDir dir;
  const std::string description = dir.Join("calls.txt");
  PutFile(description, GetFile(TALVERO_SOURCE_DIR "/examples/demo/calls.txt"));
  const std::string demo = dir.Join("demo");
  ProcessResult first = RunProcess({TALVERO_MKDEMO_BINARY, description, demo});
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  const std::string lastcall = demo + "/ra/LASTCALL.BBS";
  const std::string history = demo + "/velmox/HISTORY.DAT";
  const std::string kept(1180, 'x');
  PutFile(lastcall, kept);
  fs::remove(history);
  ProcessResult refused = RunProcess({TALVERO_MKDEMO_BINARY, description, demo});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("talvero-mkdemo: " + lastcall +
                             " is there already; nothing written (--force replaces it)"),
            std::string::npos)
      << refused.Err;
  EXPECT_EQ(GetFile(lastcall), kept);
  EXPECT_FALSE(fs::exists(history)) << "nothing is written when one file is refused";
  ProcessResult forced = RunProcess({TALVERO_MKDEMO_BINARY, "--force", description, demo});
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_NE(GetFile(lastcall), kept);
  EXPECT_TRUE(fs::exists(history));
}

TEST(ToolsProgramTest, NoInputFileBringsARawControlByteOrACrash) {
  TempDir dir;
  std::string every_byte;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>((b * 37 + round * 11) & 0xff);
  }
  every_byte += "\x0b[";  // a colour code cut by the end of the file
  PutFile(dir.Join("junk"), every_byte);
  PutFile(dir.Join("empty"), "");

  // Every byte once in eight is a control byte: not so many that the file
  // is refused as not a screen. --force shows it with every control byte
  // in caret notation, and the dump lists it all the same; nothing raw gets
  // out either way.
  for (const char* file : {"junk", "empty"}) {
    ProcessResult shown = RunProcess({TALVERO_VIEW_BINARY, dir.Join(file)});
    EXPECT_EQ(shown.ExitCode, 0) << file << shown.Err;
    EXPECT_FALSE(HasRawControl(shown.Out)) << file;
    ProcessResult plain = RunProcess({TALVERO_VIEW_BINARY, "--force", dir.Join(file)});
    EXPECT_EQ(plain.ExitCode, 0) << file;
    EXPECT_FALSE(HasRawControl(plain.Out)) << file << ": standard output is not a terminal";

    ProcessResult html = RunProcess({TALVERO_VIEW_BINARY, "--html", "--force", dir.Join(file)});
    EXPECT_EQ(html.ExitCode, 0) << file;
    EXPECT_FALSE(HasRawControl(html.Out)) << file;

    for (const char* kind : {"lastcall", "history", "binkd"}) {
      ProcessResult dump = RunProcess({TALVERO_DUMP_BINARY, "--force", kind, dir.Join(file)});
      EXPECT_EQ(dump.ExitCode, 0) << file << " " << kind;
      EXPECT_FALSE(HasRawControl(dump.Out)) << file << " " << kind;
    }
  }
  // The terminal style writes only escape sequences of its own.
  ProcessResult ansi =
      RunProcess({TALVERO_VIEW_BINARY, "--ansi", "--no-pause", "--force", dir.Join("junk")});
  EXPECT_EQ(ansi.ExitCode, 0);
  std::string rest = ansi.Out;
  for (const char* own : {"\x1b[0m", "\x1b[0;7m", "\x1b[H", "\x1b[2J"}) {
    for (size_t at; (at = rest.find(own)) != std::string::npos;)
      rest.erase(at, std::string(own).size());
  }
  // What is left of the escapes are the SGR colours "ESC[0;..m".
  for (size_t at; (at = rest.find("\x1b[0;")) != std::string::npos;) {
    size_t m = rest.find('m', at);
    ASSERT_NE(m, std::string::npos);
    for (size_t i = at + 4; i < m; ++i)
      ASSERT_TRUE(isdigit(rest[i]) || rest[i] == ';') << rest.substr(at, m - at);
    rest.erase(at, m - at + 1);
  }
  EXPECT_FALSE(HasRawControl(rest));
}

TEST(ToolsProgramTest, ViewerWaitsForEnterAtThePauseOnATerminal) {
  TempDir dir;
  PutFile(dir.Join("screen.asc"),
          " \x0b[0DPress [Enter]\x01\x0c"
          "after the pause");
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(TALVERO_VIEW_BINARY, "talvero-view", dir.Join("screen.asc").c_str(), nullptr);
    _exit(127);
  }
  std::string seen;
  // Reads until the text appears or the terminal closes; a guard of a minute
  // keeps a broken viewer from hanging the test.
  auto read_until = [&](const std::string& want) {
    while (seen.find(want) == std::string::npos) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) return false;
      char buf[4096];
      ssize_t got = read(master, buf, sizeof buf);
      if (got <= 0) return false;
      seen.append(buf, static_cast<size_t>(got));
    }
    return true;
  };
  ASSERT_TRUE(read_until("Press [Enter]")) << seen;
  EXPECT_NE(seen.find("\x1b[0;95;40m"), std::string::npos) << "light magenta on a terminal";
  EXPECT_EQ(seen.find("after the pause"), std::string::npos) << "went on without Enter";
  ASSERT_EQ(write(master, "\r", 1), 1);
  EXPECT_TRUE(read_until("after the pause")) << seen;
  EXPECT_TRUE(read_until("\x1b[0m")) << "ends in the terminal's normal colours";
  const int exit_code = WaitForExit(pid);
  close(master);
  EXPECT_TRUE(exit_code == 0);
  EXPECT_NE(seen.find("\x1b[H\x1b[2J"), std::string::npos) << "^L clears the screen";
}

TEST(ToolsProgramTest, DumpListsTheRecordsOfAFile) {
  TempDir dir;
  PutFile(dir.Join("LASTCALL.BBS"), LastCallBytes("Anna", "08:00", "08:10") +
                                        LastCallBytes("Per", "23:58", "00:03") + "tail");
  // A partial record at the end: the size is no whole number of records, so
  // the file is listed only when asked to be.
  ProcessResult r =
      RunProcess({TALVERO_DUMP_BINARY, "--force", "lastcall", dir.Join("LASTCALL.BBS")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "record 1: line 1, logon 08:00, logoff 08:10, speed 14400, name \"Anna\", city "
            "\"Lund\": taken\n"
            "record 2: line 1, logon 23:58, logoff 00:03, speed 14400, name \"Per\", city "
            "\"Lund\": skipped, logoff before logon\n"
            "record 3: partial, 4 of 118 bytes: a run stops here with error 100\n"
            "2 records: 1 taken, 1 skipped, then a partial record\n");

  const std::string record = RecordBytes(MailerRecord("07 Dec 26", "10:00", 5, 0, "", "", ""));
  PutFile(dir.Join("HISTORY.DAT"), record);
  for (const char* day : {"7", "07", "--today=7"}) {
    std::vector<std::string> args = {TALVERO_DUMP_BINARY};
    if (std::string(day).rfind("--", 0) == 0) {
      args.push_back(day);
    } else {
      args.push_back("--today");
      args.push_back(day);
    }
    args.push_back("history");
    args.push_back(dir.Join("HISTORY.DAT"));
    ProcessResult h = RunProcess(args);
    EXPECT_EQ(h.ExitCode, 0) << day;
    EXPECT_NE(h.Out.find("\"07 Dec 26\": taken\n"), std::string::npos) << day << ": " << h.Out;
  }
  ProcessResult other =
      RunProcess({TALVERO_DUMP_BINARY, "--today", "8", "history", dir.Join("HISTORY.DAT")});
  EXPECT_NE(other.Out.find("skipped, another day of the month (\"07\", today is 08)"),
            std::string::npos)
      << other.Out;
}

// talvero-dump days lists each caller with the days it called on, this
// month's and the month before's, and what a table does not keep.
TEST(ToolsProgramTest, DumpListsTheDaysOfTheCallers) {
  static CallHistory h;
  ClearHistory(&h);
  h.LastRun = {2026, 12, 25};
  h.ThisMonth.Year = 2026;
  h.ThisMonth.Month = 12;
  h.ThisMonth.UnknownDays = 2;
  h.ThisMonth.Flags = kCallersBeforeDropped;
  h.ThisMonth.Count = 2;
  h.ThisMonth.Entries[0] = CallerCount();
  h.ThisMonth.Entries[0].Name = "Anna Berg";
  h.ThisMonth.Entries[0].Calls = 2;
  h.ThisMonth.Entries[0].Days = DayBit(3) | DayBit(25);
  h.ThisMonth.Entries[0].DaysBefore = DayBit(30);
  h.ThisMonth.Entries[1] = CallerCount();
  h.ThisMonth.Entries[1].Name = "Per Holm";
  h.ThisMonth.Entries[1].DaysBefore = DayBit(2) | DayBit(29);
  static uint8_t bytes[kMaxCallDaysSize];
  TempDir dir;
  PutFile(dir.Join("CALLDAYS.DAT"),
          std::string(reinterpret_cast<char*>(bytes), EncodeHistory(h, bytes)));
  const ProcessResult r = RunProcess({TALVERO_DUMP_BINARY, "days", dir.Join("CALLDAYS.DAT")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "call history, version 2: 0 days kept (at most 400), last run none\n"
            "callers of this month, 2026-12: 2 names, names of the month before dropped for "
            "room, the callers' days 1-2 of the month not kept\n"
            "  \"Anna Berg\" of \"\": 2 calls, 0 minutes (last run's day 0 calls, 0 minutes); "
            "days 3 25; days of the month before 30\n"
            "  \"Per Holm\" of \"\": 0 calls, 0 minutes (last run's day 0 calls, 0 minutes); "
            "days none; days of the month before 2 29\n"
            "callers of last month: none kept\n");
}

// talvero-dump finds its FILE as talvero finds the names of TALVERO.CTL,
// takes the kind in any letter case, and refuses a file of another kind.
TEST(ToolsProgramTest, DumpFollowsTheProgramsNameRulesAndRefusesTheWrongKind) {
  TempDir dir;
  fs::create_directories(dir.Join("ra"));
  PutFile(dir.Join("ra/LASTCALL.BBS"), LastCallBytes("Anna", "08:00", "08:10"));
  const std::string record = RecordBytes(MailerRecord("07 Dec 26", "10:00", 5, 0, "", "", ""));
  PutFile(dir.Join("HISTORY.DAT"), record);
  // Two records of 202 bytes: as many bytes as a whole number of 118-byte
  // records? No: 404 is not, while a 118 * 202 byte file would be both.
  PutFile(dir.Join("TWO.DAT"), record + record);
  // 118 bytes whose caller name claims 200 bytes: no last-callers record.
  std::string odd(118, 'x');
  odd[1] = static_cast<char>(200);
  PutFile(dir.Join("ODD.BBS"), odd);

  static const struct {
    const char* Kind;
    std::string File;
    int ExitCode;
    const char* OutOrErr;  // found in standard output (exit 0) or error
  } kCases[] = {
      {"lastcall", "ra\\LASTCALL.BBS", 0, "1 record: 1 taken, 0 skipped"},
      {"lastcall", "RA/lastcall.bbs", 0, "1 record: 1 taken, 0 skipped"},
      {"LASTCALL", "ra/LASTCALL.BBS", 0, "1 record: 1 taken, 0 skipped"},
      {"History", "history.dat", 0, "1 record:"},
      {"VELMOX", "HISTORY.DAT", 0, "1 record:"},
      {"lastcall", "TWO.DAT", 1,
       "TWO.DAT is not a last-callers file: its size, 404 bytes, is not a whole number of "
       "118-byte records (--force lists it anyway)"},
      {"history", "ra/LASTCALL.BBS", 1,
       "is not a mailer history file: its size, 118 bytes, is not a whole number of 202-byte "
       "records"},
      {"lastcall", "ODD.BBS", 1,
       "ODD.BBS is not a last-callers file: record 1 holds a text longer than its field"},
      {"lastcall", "ra/NONE.BBS", 1, "cannot read ra/NONE.BBS"},
      {"lastcall", "nodir/X.BBS", 1, "cannot read nodir/X.BBS"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Kind) + " " + c.File);
    ProcessResult r = RunProcess({TALVERO_DUMP_BINARY, c.Kind, c.File}, dir.path());
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Out << r.Err;
    if (c.ExitCode == 0) {
      EXPECT_NE(r.Out.find(c.OutOrErr), std::string::npos) << r.Out;
    } else {
      EXPECT_EQ(r.Out, "");
      EXPECT_NE(r.Err.find(c.OutOrErr), std::string::npos) << r.Err;
    }
  }
}

// talvero-view refuses a file that is not a screen unless --force, which
// shows every control byte visibly.
TEST(ToolsProgramTest, ViewerRefusesAFileThatIsNotAScreen) {
  TempDir dir;
  PutFile(dir.Join("BINARY.DAT"), std::string("MZ\x90\0\x03\0\0\0", 8) + "text");
  // clang-format off
  PutFile(dir.Join("CONTROLS.DAT"), "\x02\x03\x04\x05\x06\x07" "ab\x0e\x0f\x10");
  // clang-format on
  PutFile(dir.Join("SCREEN.ASC"), "\x0c\r\n \x0b[0BHello\r\n\x01\x0c");
  for (const char* file : {"BINARY.DAT", "CONTROLS.DAT"}) {
    SCOPED_TRACE(file);
    ProcessResult r = RunProcess({TALVERO_VIEW_BINARY, "--plain", dir.Join(file)});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(std::string(file) + " is not a screen file: "), std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("(--force shows it anyway)"), std::string::npos) << r.Err;
  }
  ProcessResult forced =
      RunProcess({TALVERO_VIEW_BINARY, "--plain", "--force", dir.Join("BINARY.DAT")});
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_NE(forced.Out.find("MZ"), std::string::npos) << forced.Out;
  EXPECT_NE(forced.Out.find("^@^C^@^@^@text"), std::string::npos) << forced.Out;
  for (unsigned char ch : forced.Out) EXPECT_TRUE(ch >= 0x20 || ch == '\n') << int{ch};
  ProcessResult screen = RunProcess({TALVERO_VIEW_BINARY, "--plain", dir.Join("SCREEN.ASC")});
  EXPECT_EQ(screen.ExitCode, 0) << screen.Err;
  EXPECT_NE(screen.Out.find("Hello"), std::string::npos);
}

// What is not a regular file is refused at once, never waited on or read
// without end: a FIFO with no writer, a device that gives bytes for ever.
TEST(ToolsProgramTest, ToolsRefuseWhatIsNotARegularFile) {
  TempDir dir;
  const std::string fifo = dir.Join("FIFO");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  static const struct {
    std::vector<std::string> Args;
    const char* Name;
  } kCases[] = {
      {{TALVERO_DUMP_BINARY, "history", "/dev/zero"}, "/dev/zero"},
      {{TALVERO_DUMP_BINARY, "--force", "lastcall", "FIFO"}, "FIFO"},
      {{TALVERO_VIEW_BINARY, "--plain", "FIFO"}, "FIFO"},
      {{TALVERO_VIEW_BINARY, "--plain", "--force", "/dev/zero"}, "/dev/zero"},
      {{TALVERO_VIEW_BINARY, "--html", "FIFO"}, "FIFO"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Args[1] + " " + c.Args.back());
    // A tool that waits or reads for ever is killed after 10 s of silence.
    ProcessResult r = RunProcess(c.Args, dir.path(), {}, 10000);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find(std::string("cannot read ") + c.Name + ": not a regular file"),
              std::string::npos)
        << r.Err;
  }
}

// talvero-view finds its FILE by talvero's own name rules, as a run finds
// the screens it writes: letter case, "\\" for "/", spaces that end a name.
TEST(ToolsProgramTest, ViewerFindsTheFileByTheProgramsNameRules) {
  TempDir dir;
  fs::create_directories(dir.Join("txt"));
  PutFile(dir.Join("txt/TODAYS.ASC"), " Upper\r\n");
  PutFile(dir.Join("txt/Welcome1.asc"), " Mixed\r\n");
  PutFile(dir.Join("txt/welcome1.ASC"), " Other\r\n");
  static const struct {
    const char* File;
    int ExitCode;
    const char* OutOrErr;  // in standard output (exit 0) or standard error
  } kCases[] = {
      {"txt/todays.asc", 0, "Upper"},
      {"TXT\\TODAYS.ASC", 0, "Upper"},
      {"txt/TODAYS.ASC  ", 0, "Upper"},
      {"./Txt/Todays.Asc", 0, "Upper"},
      // The exact spelling wins; otherwise the first match in byte order.
      {"txt/welcome1.ASC", 0, "Other"},
      {"txt/WELCOME1.ASC", 0, "Mixed"},
      {"txt/YSTERDAY.ASC", 1, "cannot read txt/YSTERDAY.ASC: No such file or directory"},
      {"nodir/TODAYS.ASC", 1, "cannot read nodir/TODAYS.ASC: No such file or directory"},
  };
  // A name longer than a run's names is taken as it is given.
  const std::string deep = std::string(80, 'd');
  fs::create_directories(dir.Join(deep));
  PutFile(dir.Join(deep + "/TODAYS.ASC"), " Deep\r\n");
  ProcessResult long_name =
      RunProcess({TALVERO_VIEW_BINARY, "--plain", dir.Join(deep + "/TODAYS.ASC")});
  EXPECT_EQ(long_name.ExitCode, 0) << long_name.Err;
  EXPECT_NE(long_name.Out.find("Deep"), std::string::npos) << long_name.Out;
  EXPECT_EQ(long_name.Err, "");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.File);
    ProcessResult r = RunProcess({TALVERO_VIEW_BINARY, "--plain", c.File}, dir.path());
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Out << r.Err;
    if (c.ExitCode == 0) {
      EXPECT_NE(r.Out.find(c.OutOrErr), std::string::npos) << r.Out;
      EXPECT_EQ(r.Err, "");
    } else {
      EXPECT_EQ(r.Out, "");
      EXPECT_NE(r.Err.find(c.OutOrErr), std::string::npos) << r.Err;
    }
  }
}

// talvero-dump binkd lists today's sessions as a run reads them: the entry
// of each that counts, the reason for each that does not; a file with no
// line of binkd's form is refused unless --force.
TEST(ToolsProgramTest, DumpListsTodaysBinkdSessionsAndWhyOthersAreLeftOut) {
  std::time_t now = std::time(nullptr);
  std::tm local;
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string today = std::string("14 ") + kMonths[local.tm_mon];
  BinkdSessionLog ok;
  ok.Date = today;
  BinkdSessionLog failed = ok;
  failed.Id = "1002";
  failed.Ok = false;
  failed.Zyz = "";
  BinkdSessionLog no_address = ok;
  no_address.Id = "1003";
  no_address.Address = "";
  TempDir dir;
  PutFile(dir.Join("binkd.log"),
          ok.Lines() + failed.Lines() + no_address.Lines() +
              BinkdLogLine(today, "11:00:00", "1004", "outgoing session with 127.0.0.1:24554"));
  PutFile(dir.Join("notes.txt"), "not a log\n");

  ProcessResult dump =
      RunProcess({TALVERO_DUMP_BINARY, "--today", "14", "binkd", dir.Join("binkd.log")});
  EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
  EXPECT_EQ(dump.Out,
            "session 1: id \"1001\", 10:00-10:00, caller \"Some BBS, Jo Sysop"
            "                          [2:280/464]\", speed IP: taken\n"
            "session 2: id \"1002\", 10:00-10:00, host \"node.example.org\", SYS \"Some BBS\", "
            "ZYZ none, address \"2:280/464\": skipped, failed\n"
            "session 3: id \"1003\", 10:00-10:00, host \"node.example.org\", SYS \"Some BBS\", "
            "ZYZ \"Jo Sysop\", address none: skipped, no address\n"
            "session 4: id \"1004\", 11:00-?, host \"127.0.0.1\", SYS none, ZYZ none, address "
            "none: skipped, unfinished (no done line)\n"
            "1 taken; skipped: 1 failed, 1 unfinished, 1 without an address\n");
  // Another day: nothing of today.
  ProcessResult other =
      RunProcess({TALVERO_DUMP_BINARY, "--today", "15", "binkd", dir.Join("binkd.log")});
  EXPECT_EQ(other.Out, "0 taken; skipped: 0 failed, 0 unfinished, 0 without an address\n");

  ProcessResult refused = RunProcess({TALVERO_DUMP_BINARY, "binkd", dir.Join("notes.txt")});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("is not a binkd log"), std::string::npos) << refused.Err;
  ProcessResult forced =
      RunProcess({TALVERO_DUMP_BINARY, "--force", "binkd", dir.Join("notes.txt")});
  EXPECT_EQ(forced.ExitCode, 0);
}

}  // namespace
}  // namespace talvero
