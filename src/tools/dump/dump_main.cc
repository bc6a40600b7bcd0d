// talvero-dump: lists the records of a BBS last-callers file or a mailer
// history file, or today's sessions of a binkd log, and tells which of them
// a run today would take.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "history/call_days.h"
#include "history/call_history.h"
#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "sources/binkd_log_scan.h"
#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"
#include "tools/dump/record_dump.h"

namespace {

namespace tools = talvero::tools;

// Its Name opens the error messages below. The kinds and options told here have to agree with the
// words that main compares.
constexpr tools::ToolText kTool{
    "talvero-dump", "talvero-dump [--today DAY] [--force] lastcall|history|binkd|days FILE",
    "Lists the records of a call-source file, one line each: the record number,\n"
    "the fields TALVERO uses, decoded, and whether a run today would take the\n"
    "record or why not. A partial record at the end of the file is reported.\n"
    "\n"
    "  lastcall FILE   a BBS last-callers file (LASTCALL line, 118-byte records)\n"
    "  history FILE    a mailer history file (VELMOX line, 202-byte records)\n"
    "  binkd FILE      a binkd log (BINKD line): today's sessions, in the order\n"
    "                  they ended, each with the entry it becomes or why it is\n"
    "                  left out (failed, unfinished, no address)\n"
    "  days FILE       the call history of STATS (CALLDAYS.DAT): each day kept,\n"
    "                  its totals and its hours, and the callers of the month\n"
    "  --today DAY     judge mailer records and binkd sessions as on this day of\n"
    "                  the month (1-31) instead of today's\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Text fields are shown in double quotes, code page 437 as UTF-8; a control\n"
    "byte in them as \\xNN.\n"
    "Exit status: 0 when the file was listed, 1 when it could not be read or is\n"
    "not of the kind named, 2 for bad arguments.\n"};

// The day of the month by the local clock, used when --today is not given. It falls back to 1 if
// the time cannot be converted.
int LocalDay() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  if (localtime_r(&now, &local) == nullptr) return 1;
  return local.tm_mday;
}

// The month from 1 to 12, where tm counts from 0. --today has no say in it: another day is taken
// as one of the current month.
int LocalMonth() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  if (localtime_r(&now, &local) == nullptr) return 1;
  return local.tm_mon + 1;
}

// Today's sessions of a binkd log, read as a run reads it, through the
// platform: from the log's end.
int DumpBinkd(const std::string& name, int day, bool force) {
  const talvero::ShortString path = talvero::ShortString::FromBytes(name.data(), name.size());
  talvero::OpenFile f{talvero::kNoFile, path};
  // A DosError other than zero is a failure, so the body runs only when the log could not be
  // opened. From here on each way out has to close f.Handle.
  if (talvero::DosError error =
          talvero::Sys().OpenExisting(path, talvero::kOpenReadOnly, &f.Handle)) {
    tools::Print(stderr, "%s: cannot read %s: %s\n", kTool.Name, tools::PrintableName(name).c_str(),
                 tools::ReasonOf(error).c_str());
    return tools::kExitFailure;
  }
  const int month = LocalMonth();
  if (!force) {
    talvero::BinkdLogSpan span =
        talvero::FindTodaysLines(f, static_cast<uint8_t>(day), static_cast<uint8_t>(month));
    // A span of size 0 is let through, so a log with nothing to look at is listed as having no
    // sessions rather than refused as foreign.
    if (span.Size > 0 && !span.FormInLastBlock) {
      (void)talvero::Sys().Close(f.Handle);
      tools::Print(stderr,
                   "%s: %s is not a binkd log: no line of binkd's form in its last 64 KiB "
                   "(--force lists it anyway)\n",
                   kTool.Name, tools::PrintableName(name).c_str());
      return tools::kExitFailure;
    }
  }
  (void)talvero::dump::DumpBinkdLog(f, day, month, stdout);
  (void)talvero::Sys().Close(f.Handle);
  // Three places can hold a failed write: the flush of what is still buffered, the stream's error
  // mark from earlier writes, and the console, which is written past the stream and keeps its own
  // mark.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !tools::ConsoleWritesOk()) {
    tools::Print(stderr, "%s: cannot write standard output\n", kTool.Name);
    return tools::kExitFailure;
  }
  return tools::kExitOk;
}

std::string DateText(const talvero::LocalDate& d) {
  char t[32];
  std::snprintf(t, sizeof t, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
  return t;
}

// The days of a mask, as "3 5 24", or "none".
std::string DayList(uint32_t days) {
  std::string list;
  for (int d = 1; d <= 31; ++d) {
    // Day d is kept in the bit that DayBit gives for it; clear bits are passed over, so the list
    // comes out in rising order.
    if ((days & talvero::DayBit(d)) == 0) continue;
    if (!list.empty()) list += ' ';
    list += std::to_string(d);
  }
  return list.empty() ? "none" : list;
}

// The first days of a month whose callers' days are not kept: "" when none.
std::string UnknownDays(const char* which, int days) {
  if (days == 0) return "";
  // 31 or more covers any month in full, so no range is given.
  if (days >= 31) return std::string(", the callers' days of ") + which + " not kept";
  // Makes "day 1" for 1 and "days 1-5" for 5. The leading comma lets PrintMonth put the result
  // straight behind its other notes.
  return std::string(", the callers' day") + (days == 1 ? " 1" : "s 1-" + std::to_string(days)) +
         " of " + which + " not kept";
}

void PrintMonth(const char* which, const talvero::MonthCallers& m) {
  // A year of 0 marks a month for which nothing is kept, and its other fields are then not read.
  if (m.Year == 0) {
    std::printf("callers of %s: none kept\n", which);
    return;
  }
  // Each note is either empty or starts with its own comma, so any mix of them reads as one line.
  std::printf("callers of %s, %04d-%02d: %u names%s%s%s%s\n", which, m.Year, m.Month, m.Count,
              (m.Flags & talvero::kCallersDropped) ? ", names with the fewest calls dropped" : "",
              (m.Flags & talvero::kCallersBeforeDropped)
                  ? ", names of the month before dropped for room"
                  : "",
              UnknownDays("the month", m.UnknownDays).c_str(),
              UnknownDays("the month before", m.UnknownDaysBefore).c_str());
  for (int i = 0; i < m.Count; ++i) {
    const talvero::CallerCount& c = m.Entries[i];
    // The first pair of numbers is the caller's total, the pair in brackets the share of the last
    // run's day.
    std::printf(
        "  \"%s\" of \"%s\": %u calls, %u minutes (last run's day %u calls, %u minutes); "
        "days %s; days of the month before %s\n",
        tools::PrintableName(std::string(c.Name.view())).c_str(),
        tools::PrintableName(std::string(c.City.view())).c_str(), c.AllCalls(), c.AllMinutes(),
        c.TodayCalls, c.TodayMinutes, DayList(c.Days).c_str(), DayList(c.DaysBefore).c_str());
  }
}

// The call history of STATS, read as a run reads it.
int DumpDays(const std::string& name) {
  // Both are static and so take no room on the stack.
  static uint8_t bytes[talvero::kMaxCallDaysSize + 1];
  static talvero::CallHistory history;
  const char* why = nullptr;
  talvero::DosError error;
  const talvero::ShortString path = talvero::ShortString::FromBytes(name.data(), name.size());
  const std::string printable = tools::PrintableName(name);
  switch (talvero::ReadHistoryFile(path, bytes, &history, &why, &error)) {
    case talvero::HistoryRead::kRead:
      break;
    case talvero::HistoryRead::kMissing:
      // A missing file sets no reason of its own here, so it is given one and shares the message
      // of a file that cannot be read.
      error = talvero::kErrFileNotFound;
      [[fallthrough]];
    case talvero::HistoryRead::kUnreadable:
      std::fprintf(stderr, "%s: cannot read %s: %s\n", kTool.Name, printable.c_str(),
                   std::string(talvero::ErrorReason(error).view()).c_str());
      return tools::kExitFailure;
    // For a foreign and for a damaged file the reason is the text in why, not a DosError.
    case talvero::HistoryRead::kForeign:
      std::fprintf(stderr, "%s: %s is not a call history: %s\n", kTool.Name, printable.c_str(),
                   why);
      return tools::kExitFailure;
    case talvero::HistoryRead::kDamaged:
      std::fprintf(stderr, "%s: %s is a damaged call history: %s\n", kTool.Name, printable.c_str(),
                   why);
      return tools::kExitFailure;
  }
  // With no days kept there is no last run to show, so its date is left unread and "none" is
  // printed.
  std::printf("call history, version %u%s: %u days kept (at most %d), last run %s\n",
              history.Version,
              history.Version != talvero::kCallDaysVersion ? " (a run writes it as version 2)" : "",
              history.DayCount, talvero::kMaxDays,
              history.DayCount ? DateText(history.LastRun).c_str() : "none");
  // In the order of the indexes into Calls and Minutes: 0 BBS, 1 mail, 2 IP. The day line below
  // uses the same numbers, and a further call kind would need a name here.
  static const char* const kKinds[] = {"BBS", "mail", "IP"};
  for (int i = 0; i < history.DayCount; ++i) {
    const talvero::DayRecord& d = history.Days[i];
    std::printf(
        "%s  BBS %u calls %u min  mail %u calls %u min  IP %u sessions %u min  "
        "%u callers%s\n",
        DateText(d.Date).c_str(), d.Calls(0), d.Minutes(0), d.Calls(1), d.Minutes(1), d.Calls(2),
        d.Minutes(2), d.Callers,
        (d.Flags & talvero::kDayFilledFromMailers) ? " (filled from the mailer files)" : "");
    for (int h = 0; h < talvero::kHours; ++h) {
      const talvero::HourCounts& c = d.Hours[h];
      // An hour is left out only when its calls and its minutes are all zero, so one with minutes
      // but no calls is still shown.
      if (c.Calls[0] + c.Calls[1] + c.Calls[2] == 0 &&
          c.Minutes[0] + c.Minutes[1] + c.Minutes[2] == 0) {
        continue;
      }
      std::printf("  %02d:00", h);
      for (int k = 0; k < talvero::kCallKinds; ++k) {
        std::printf("  %s %u/%u", kKinds[k], c.Calls[k], c.Minutes[k]);
      }
      std::printf("\n");
    }
  }
  PrintMonth("this month", history.ThisMonth);
  PrintMonth("last month", history.LastMonth);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write standard output\n", kTool.Name);
    return tools::kExitFailure;
  }
  return tools::kExitOk;
}

// 1..31, or 0 when the text is not such a day.
int ParseDay(const std::string& text) {
  // Two digits at most: "7" and "07" both give 7, "007" gives 0. As 0 is no day, main can use it
  // both for a bad value and for an option not given.
  if (text.empty() || text.size() > 2) return 0;
  int day = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    day = day * 10 + (c - '0');
  }
  return day >= 1 && day <= 31 ? day : 0;
}

// Changes A to Z only, whatever the locale; other bytes stay as they are.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Why the file is not of the kind named; empty when it may well be. The
// file is read to its end and put back to its start.
std::string NotOfTheKind(talvero::dump::RecordKind kind, std::FILE* in) {
  const bool bbs = kind == talvero::dump::RecordKind::kLastCall;
  const size_t size = bbs ? talvero::kLastCallRecordSize : talvero::kMailerHistoryRecordSize;
  struct stat st;
  // If the size cannot be had, the file is given the benefit of the doubt and gets listed.
  if (fstat(fileno(in), &st) != 0) return "";
  // The cheap test comes first: 300 bytes would be two 118-byte records and 64 bytes over, so the
  // file is refused without reading it. An empty file passes, here and in the loop below.
  if (static_cast<size_t>(st.st_size) % size != 0) {
    return "its size, " + std::to_string(st.st_size) + " bytes, is not a whole number of " +
           std::to_string(size) + "-byte records";
  }
  // Sized for the longer of the two records, so it serves both kinds.
  uint8_t record[talvero::kMailerHistoryRecordSize];
  std::string why;
  // Stops at the first damaged record or at the first read that does not fill a record. The count
  // starts at 1, so the message names records as a reader counts them.
  for (unsigned number = 1; std::fread(record, 1, size, in) == size; ++number) {
    bool damaged = bbs ? talvero::DecodeLastCallRecord(record).Damaged
                       : talvero::DecodeMailerHistoryRecord(record).Damaged;
    if (damaged) {
      why = "record " + std::to_string(number) + " holds a text longer than its field";
      break;
    }
  }
  // Needed because DumpRecords reads the same stream from its first record; rewind also clears the
  // end-of-file mark left by the loop.
  std::rewind(in);
  return why;
}

}  // namespace

// Sorts the arguments into options and two words, then takes one of three ways: the call history
// goes to DumpDays at once, a binkd log to DumpBinkd after its name has been checked, and the two
// record files are read here through stdio.
int main(int argc, char** argv) {
  tools::PrepareConsoleOutput();
  int day = 0;
  bool force = false;
  std::string words[2];
  int word_count = 0;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // AsksForHelp is asked as well as the dash, so a form of asking for help that has no dash is
    // also caught. A lone "-" is taken as a word.
    if (!options_done && (tools::AsksForHelp(arg) || (arg.size() > 1 && arg[0] == '-'))) {
      if (arg == "--") {
        // After "--" the arguments are all words, so a file whose name starts with a dash can be
        // given.
        options_done = true;
      } else if (tools::AnswersHelpOrVersion(kTool, arg)) {
        return tools::kExitOk;
      } else if (arg == "--force") {
        force = true;
      } else if (arg == "--today" || arg.rfind("--today=", 0) == 0) {
        std::string value;
        if (arg == "--today") {
          if (i + 1 >= argc) return tools::UsageError(kTool, "--today needs a day of the month");
          // The value is the next argument; moving i keeps the loop from reading it again as a
          // word.
          value = argv[++i];
        } else {
          // Cuts off the eight characters of "--today=". With nothing behind them the value is
          // empty, and ParseDay refuses it.
          value = arg.substr(8);
        }
        day = ParseDay(value);
        if (day == 0) {
          return tools::UsageError(kTool, "--today takes a day of the month from 1 to 31, not '" +
                                              tools::PrintableName(value) + "'");
        }
      } else {
        return tools::UsageError(kTool, "unknown option '" + tools::PrintableName(arg) + "'");
      }
      continue;
    }
    // Checked before the store, as words has room for two.
    if (word_count == 2) return tools::UsageError(kTool, "too many arguments");
    words[word_count++] = arg;
  }
  if (word_count < 2) return tools::UsageError(kTool, "a kind of file and a FILE are needed");

  talvero::dump::RecordKind kind = talvero::dump::RecordKind::kLastCall;
  // The kind may be typed in either case: "HISTORY" and "history" are the same.
  const std::string kind_word = Lower(words[0]);
  const bool binkd = kind_word == "binkd";
  // Neither --today nor --force has an effect on this kind.
  if (kind_word == "days") {
    // Read through the platform, by its own name, as a run reads it.
    return DumpDays(words[1]);
  }
  if (binkd) {
    // Read below, through the platform.
  } else if (kind_word == "lastcall") {
    kind = talvero::dump::RecordKind::kLastCall;
  } else if (kind_word == "history" || kind_word == "velmox") {
    // Both words choose the same record layout.
    kind = talvero::dump::RecordKind::kHistory;
  } else {
    return tools::UsageError(kTool,
                             "the kind of file is 'lastcall', 'history', 'binkd' or 'days', not '" +
                                 tools::PrintableName(words[0]) + "'");
  }

  // The name as talvero finds the names of TALVERO.CTL, by the same code.
  const std::string& name = words[1];
  const std::string resolved = tools::TalveroName(kTool.Name, name);
  // An empty result means that the name could not be resolved, which is told as a path not found.
  if (resolved.empty()) {
    tools::Print(stderr, "%s: cannot read %s: %s\n", kTool.Name, tools::PrintableName(name).c_str(),
                 tools::ReasonOf(talvero::kErrPathNotFound).c_str());
    return tools::kExitFailure;
  }
  std::string why;
  // Also done for a binkd log, which is closed again at once: a name that cannot be read is then
  // told in the same words for all three kinds.
  std::FILE* in = tools::OpenForReading(resolved, &why);
  if (in == nullptr) {
    tools::Print(stderr, "%s: cannot read %s: %s\n", kTool.Name, tools::PrintableName(name).c_str(),
                 why.c_str());
    return tools::kExitFailure;
  }
  if (binkd) {
    // A regular file, as the check above found: the log is read from its
    // end through the platform, as a run reads it.
    std::fclose(in);
    // The name is passed as it was typed, because DumpBinkd opens it through the platform.
    return DumpBinkd(name, day != 0 ? day : LocalDay(), force);
  }
  if (!force) {
    // This reads the whole file once before the listing, so a file of the wrong kind is refused
    // before any record of it is printed.
    std::string not_kind = NotOfTheKind(kind, in);
    if (!not_kind.empty()) {
      std::fclose(in);
      tools::Print(stderr, "%s: %s is not a %s file: %s (--force lists it anyway)\n", kTool.Name,
                   tools::PrintableName(name).c_str(),
                   kind == talvero::dump::RecordKind::kLastCall ? "last-callers" : "mailer history",
                   not_kind.c_str());
      return tools::kExitFailure;
    }
  }
  // Mailer dates are text, so the day is handed over in its two-digit form to be compared with
  // them.
  talvero::dump::DumpSummary summary = talvero::dump::DumpRecords(
      kind, in, talvero::dump::TwoDigitDay(day != 0 ? day : LocalDay()), stdout);
  std::fclose(in);
  if (summary.ReadError) {
    // The records listed so far go out before the message, so that it appears after them.
    std::fflush(stdout);
    tools::Print(stderr, "%s: read error in %s\n", kTool.Name,
                 tools::PrintableName(words[1]).c_str());
    return tools::kExitFailure;
  }
  // Asked after the listing, so that a full disk or a failed console ends with a failure status
  // and not as a complete list.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !tools::ConsoleWritesOk()) {
    tools::Print(stderr, "%s: cannot write standard output\n", kTool.Name);
    return tools::kExitFailure;
  }
  return tools::kExitOk;
}
