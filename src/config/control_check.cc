#include "config/control_check.h"

#include "history/call_days.h"
#include "history/call_history.h"
#include "history/first_fill.h"

#include <cstdio>
#include <cstring>

#include "calls/call_rows.h"
#include "calls/call_table.h"
#include "calls/hidden_callers.h"
#include "calls/line_labels.h"
#include "config/control_file.h"
#include "config/control_text.h"
#include "platform/buffered_reader.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_name_cut.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "sources/binkd_log_reader.h"
#include "sources/call_decision.h"
#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0202;

// The screen names are TextPath + a name of up to 12 bytes, and a name is
// cut at 79 bytes: TextPath may hold 67, its closing "/" included.
constexpr int kTextPathMax = static_cast<int>(kDosNameMax) - 12;

// One line of the report, built in a fixed buffer and written whole.
class ReportLine {
 public:
  ReportLine& Text(const char* text) {
    Put(text, std::strlen(text));
    return *this;
  }
  // Code page 437 bytes as UTF-8, control bytes as \xNN.
  ReportLine& Bytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint8_t b = bytes[i];
      char out[8];
      size_t len;
      if (b < 0x20 || b == 0x7F) {
        len = static_cast<size_t>(std::snprintf(out, sizeof out, "\\x%02X", b));
      } else {
        len = Cp437ToUtf8(b, out);
      }
      Put(out, len);
    }
    return *this;
  }
  template <int N>
  ReportLine& Bytes(const BoundedString<N>& s) {
    return Bytes(s.data(), s.length());
  }
  ReportLine& Number(long value) {
    char out[24];
    int len = std::snprintf(out, sizeof out, "%ld", value);
    Put(out, len > 0 ? static_cast<size_t>(len) : 0);
    return *this;
  }
  // The absolute path the file system gives the name; the name as written
  // when that cannot be told.
  ReportLine& FullPath(const ShortString& name) {
    char path[4096];
    size_t n = Sys().FullName(name, path, sizeof path);
    if (n == 0) return Bytes(name);
    return Bytes(reinterpret_cast<const uint8_t*>(path), n);
  }
  // The system's separator after a directory, unless the directory's name
  // ends in it already (a root such as "C:\\").
  ReportLine& Separator() {
    const char separator = TALVERO_SEPARATOR[0];
    if (len_ == 0 || buf_[len_ - 1] != separator) Put(&separator, 1);
    return *this;
  }
  void End() {
    Put("\n", 1);
    Sys().StandardOutput(buf_, len_);
    len_ = 0;
  }

 private:
  void Put(const char* bytes, size_t n) {
    if (n > sizeof buf_ - 1 - len_) n = sizeof buf_ - 1 - len_;  // room kept for "\n"
    std::memcpy(buf_ + len_, bytes, n);
    len_ += n;
  }

  char buf_[4096];
  size_t len_ = 0;
};

class Checker {
 public:
  int Run();

 private:
  ReportLine& LineHead(int number) { return out_.Text("line ").Number(number).Text(": "); }
  ReportLine& Problem(int number) {
    ++problems_;
    if (number == 0) return out_.Text("problem: ");
    return LineHead(number).Text("problem: ");
  }
  void CheckLine(int number, const ShortString& line, ControlEncoding encoding);
  void CheckPath(int number, const char* keyword, const ShortString& line, const ControlLine& c,
                 ControlEncoding encoding);
  void CheckScreenFiles(int number, const char* keyword, const ShortString& dir,
                        const char* const* names, int count, const char* what);
  // Without a TEXTPATH line: the current directory, where the screens go.
  void CheckScreensDirectory();
  void CheckCallSource(int number, const ShortString& line, const ControlLine& c,
                       ControlEncoding encoding);
  void CheckLineNumber(int number, const char* keyword, const ControlLine& c);
  OpenFile OpenCallFile(int number, const char* keyword, const ShortString& path);
  void CheckCallFile(int number, const char* keyword, const ControlLine& c);
  void CheckBinkdLog(int number, const ControlLine& c);
  void CheckWrittenDirectory(int number, const char* keyword, const ShortString& dir,
                             const char* what, const char* names);
  void CheckBbsName(int number, const ControlLine& c, ControlEncoding encoding);
  void CheckHide(int number, const ControlLine& c);
  void CheckHistory();
  void CheckFirstFill();
  void ListHideLines(const ShortString& name);
  void CheckCollapse(int number, const ControlLine& c);
  void CheckLineLabel(int number, const ControlLine& c);
  // After every call file is read: what COLLAPSE makes of today's calls,
  // and the LINE lines that no call of today came in on.
  void ReportRowsAndLines();

  ReportLine out_;
  int problems_ = 0;
  long calls_ = 0;
  long comments_ = 0;
  long blank_lines_ = 0;
  bool text_path_line_ = false;
  // Today's calls that each HIDE name leaves out, by its place in the table.
  long hidden_[kHiddenCallersMax] = {};
  BoundedString<2> today_;
  LocalDate today_date_;
  ControlCopy copy_;       // the text as the first reading kept it
  int stats_line_ = 0;     // the STATS line's number, 0 when there is none
  ShortString text_path_;  // the last TEXTPATH, completed as a run does
  int collapse_line_ = 0;  // the COLLAPSE line in force, 0 for none
  // The LINE lines that label a line, in order: the control line's number
  // and the line's.
  struct Labelled {
    int Number;
    uint8_t Line;
  };
  Labelled labelled_[256] = {};
  int labelled_count_ = 0;
};

// How many of a binkd log's sessions of today count, and why the others do
// not.
class BinkdOutcomes final : public BinkdSessionSink {
 public:
  // Sessions that count but that a HIDE name leaves out go to `hidden`, by
  // the name's place, and are counted apart.
  // The sessions a run takes go into the call table as a run puts them,
  // under `line`.
  BinkdOutcomes(long* hidden, uint16_t line) : hidden_(hidden), line_(line) {}
  void Session(const BinkdSession& session, BinkdOutcome outcome) override {
    const CallDecision decision = DecideBinkdSession(session, outcome);
    if (decision.Fate == CallFate::kHidden) {
      ++hidden_[decision.HiddenBy];
      ++hidden_count_;
      return;
    }
    ++counts_[static_cast<int>(outcome)];
    if (decision.Fate != CallFate::kTaken) return;
    if (CallEntry* entry = AddCall()) FillEntryFromBinkd(session, line_, entry);
  }
  long Of(BinkdOutcome outcome) const { return counts_[static_cast<int>(outcome)]; }
  long Hidden() const { return hidden_count_; }

 private:
  long* hidden_;
  uint16_t line_;
  long counts_[4] = {};
  long hidden_count_ = 0;
};

// Whether the text holds bytes above 0x7F and all of them form UTF-8
// sequences of two to four bytes: text saved in UTF-8, not code page 437,
// whose letters above 0x7F seldom come in such runs.
bool IsUtf8Text(const ShortString& text) {
  bool any = false;
  int i = 1;
  while (i <= text.length()) {
    const uint8_t b = text.at(i);
    int more;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    if (i + more > text.length()) return false;
    for (int k = 1; k <= more; ++k) {
      if ((text.at(i + k) & 0xC0) != 0x80) return false;
    }
    any = true;
    i += more + 1;
  }
  return any;
}

// Whether TextToNum reads the word as a number: it gives 0 for a word that
// is none, so a 0 counts only from a word that spells zero.
bool IsNumber(const ShortString& word) {
  if (TextToNum(word) != 0) return true;
  bool digit = false;
  for (int i = 1; i <= word.length(); ++i) {
    uint8_t b = word.at(i);
    if (b == '0') {
      digit = true;
    } else if (b != ' ' && b != '+' && b != '-' && b != '$') {
      return false;
    }
  }
  return digit && TextToNum(word + "1") != 0;
}

int Checker::Run() {
  today_date_ = Sys().Today();
  today_ = TwoDigits(today_date_.Day);
  ClearHiddenCallers();

  size_t full_length = 0;
  BoundedString<kProgramDirectoryMax> dir = ProgramDirectory(&full_length);
  ShortString name = ControlFileName(dir);
  out_.Text("control file: ").FullPath(name).End();
  out_.Text("current directory: ")
      .FullPath("")
      .Text(" (relative names in TALVERO.CTL start here)")
      .End();
  if (full_length > static_cast<size_t>(kProgramDirectoryMax)) {
    Problem(0)
        .Text("the program directory is ")
        .Number(static_cast<long>(full_length))
        .Text(" bytes long with its closing " TALVERO_SEPARATOR
              ", over the limit of 67: TALVERO.CTL is looked for in ")
        .Bytes(name)
        .End();
  }

  OpenFile f{kNoFile, name};
  if (DosError error = Sys().OpenText(name, &f.Handle)) {
    Problem(0).Text("cannot open ").Bytes(name).Text(": ").Bytes(ErrorReason(error));
    if (error == kErrFileNotFound || error == kErrPathNotFound) {
      switch (AdviseOnMissingControlFile(dir, full_length)) {
        case MissingControlAdvice::kCopyExample:
          if (HasTxtTwin(name)) {
            out_.Text("; TALVERO.CTL.txt is there: rename that file TALVERO.CTL");
          } else {
            out_.Text("; copy ").Text(kExampleControlFile).Text(" there and edit it");
          }
          break;
        case MissingControlAdvice::kLinkFromNode:
          out_.Text("; no node belongs in ")
              .Bytes(dir)
              .Text(": start talvero by a link in the node's directory (README, step 2)");
          break;
        case MissingControlAdvice::kDirectoryTooLong:
          out_.Text("; the program directory is too long for it to be found");
          break;
      }
    }
    out_.End();
  } else {
    // The HIDE names first, as a run takes them: each hides its calls in
    // the files of every LASTCALL and VELMOX line, above it or below.
    copy_ = TakeHiddenCallers(f);
    ClearFillFiles();
    out_.Text("encoding: ").Text(EncodingName(copy_.Encoding)).End();
    ReadControlTextAgain(copy_, name, [this](ControlText* text) {
      int number = 0;
      while (!text->AtEnd()) {
        ShortString line = text->ReadLine();
        ++number;
        if (text->was_cut()) {
          Problem(number).Text("longer than 255 bytes: a run reads only its first 255").End();
        }
        CheckLine(number, line, text->encoding());
      }
    });
    ListHideLines(name);
    ReportRowsAndLines();
    if (!text_path_line_) CheckScreensDirectory();
    if (stats_line_ > 0) CheckHistory();
  }

  if (comments_ > 0) {
    out_.Text("comments: ").Number(comments_).Text(comments_ == 1 ? " line" : " lines").End();
  }
  if (blank_lines_ > 0) {
    out_.Text("blank lines: ")
        .Number(blank_lines_)
        .Text(" (a run reports each as an unknown keyword and reads on)")
        .End();
  }
  out_.Text("calls counted: ").Number(calls_).Text(" (a run takes at most 800)").End();
  if (calls_ > kCallTableSize) {
    Problem(0).Text("more calls than the 800 a run takes: the rest are skipped").End();
  }
  if (problems_ == 0) {
    out_.Text("no problems found").End();
  } else {
    out_.Number(problems_).Text(problems_ == 1 ? " problem found" : " problems found").End();
  }
  return problems_;
}

void Checker::CheckLine(int number, const ShortString& line, ControlEncoding encoding) {
  ControlLine c = ParseControlLine(line, encoding);
  if (c.Kind != ControlKeyword::kComment) {
    for (int i = 1; i <= line.length(); ++i) {
      if (line.at(i) != '\t') continue;
      Problem(number)
          .Text("holds a tab: only spaces separate words, so a run reads the tab as part of a word")
          .End();
      break;
    }
  }
  switch (c.Kind) {
    case ControlKeyword::kComment:
      ++comments_;
      break;
    case ControlKeyword::kLastCall:
    case ControlKeyword::kVelmox:
    case ControlKeyword::kBinkd:
      CheckCallSource(number, line, c, encoding);
      break;
    case ControlKeyword::kBbs:
      CheckBbsName(number, c, encoding);
      break;
    case ControlKeyword::kTextPath:
      text_path_line_ = true;
      CheckPath(number, "TEXTPATH", line, c, encoding);
      CheckWrittenDirectory(number, "TEXTPATH", c.Argument, "screens", "the screens' names");
      text_path_ = c.Argument;
      CompleteTextPath(&text_path_);
      break;
    case ControlKeyword::kHide:
      CheckHide(number, c);
      break;
    case ControlKeyword::kHtmlPath:
      CheckPath(number, "HTMLPATH", line, c, encoding);
      CheckWrittenDirectory(number, "HTMLPATH", c.Argument, "web pages", "the pages' names");
      break;
    case ControlKeyword::kStats:
      stats_line_ = number;
      break;
    case ControlKeyword::kCollapse:
      CheckCollapse(number, c);
      break;
    case ControlKeyword::kLine:
      CheckLineLabel(number, c);
      break;
    case ControlKeyword::kUnknown:
      if (c.Keyword.empty()) {
        // A blank line: a run says "unknown keyword" and reads on; nothing
        // is lost by it.
        ++blank_lines_;
      } else {
        Problem(number)
            .Text("unknown keyword ")
            .Bytes(c.Keyword)
            .Text(": a run reports the line and skips it")
            .End();
      }
      break;
  }
}

// LASTCALL, VELMOX and BINKD: the file is noted for the history's first
// fill, the line number (the mailer's and binkd's) and the path are
// checked, and the file is read as a run reads it.
void Checker::CheckCallSource(int number, const ShortString& line, const ControlLine& c,
                              ControlEncoding encoding) {
  const bool bbs = c.Kind == ControlKeyword::kLastCall;
  const bool binkd = c.Kind == ControlKeyword::kBinkd;
  const char* keyword = bbs ? "LASTCALL" : binkd ? "BINKD" : "VELMOX";
  NoteFillFile(bbs     ? FillFileKind::kLastCalls
               : binkd ? FillFileKind::kBinkd
                       : FillFileKind::kVelmox,
               c.Argument);
  if (!bbs) CheckLineNumber(number, keyword, c);
  CheckPath(number, keyword, line, c, encoding);
  if (binkd) {
    CheckBinkdLog(number, c);
  } else {
    CheckCallFile(number, keyword, c);
  }
}

// VELMOX and BINKD: word 2 is the line number the calls are shown under.
void Checker::CheckLineNumber(int number, const char* keyword, const ControlLine& c) {
  if (c.Number.empty()) {
    Problem(number).Text(keyword).Text(" without a line number: a run uses line 0").End();
  } else if (!IsNumber(c.Number)) {
    Problem(number)
        .Text(keyword)
        .Text(" line number \"")
        .Bytes(c.Number)
        .Text("\" is not a number: a run uses line 0")
        .End();
  }
}

// How a path is written: a double quote left open, characters the file
// system's names cannot hold, a drive letter where there are none, and an
// unquoted path that stops at a space although the words after it belong
// to it.
void Checker::CheckPath(int number, const char* keyword, const ShortString& line,
                        const ControlLine& c, ControlEncoding encoding) {
  const ShortString& path = c.Argument;
  if (c.OpenQuote) {
    Problem(number)
        .Text(keyword)
        .Text(" path begins with a double quote that no other closes: a run reads \"")
        .Bytes(path)
        .Text("\", quote included")
        .End();
  }
  if (c.Lost > 0) {
    Problem(number)
        .Text(keyword)
        .Text(" path holds ")
        .Number(c.Lost)
        .Text(c.Lost == 1 ? " character" : " characters")
        .Text(" that the file system's names here cannot hold: a run cannot open it")
        .End();
  }
#ifndef _WIN32
  if (path.length() >= 2 && path.at(2) == ':' &&
      ((path.at(1) >= 'A' && path.at(1) <= 'Z') || (path.at(1) >= 'a' && path.at(1) <= 'z'))) {
    Problem(number)
        .Text(keyword)
        .Text(" \"")
        .Bytes(path)
        .Text(
            "\" begins with a drive letter, which means nothing on Linux: a run takes it for a "
            "name in the current directory; write the Linux path")
        .End();
  }
#endif
  if (c.Quoted || c.PathStart == 0) return;
  // The rest of the line from the path on, without the spaces that end it.
  const ShortString whole_text =
      TrimChar('R', ' ', Substring(line, c.PathStart, line.length() - c.PathStart + 1));
  const ShortString word = TrimChar('R', ' ', ExtractWords(1, 1, whole_text));
  if (whole_text.length() == word.length()) return;
  int lost = 0;
  const ShortString whole = PathOfText(whole_text, encoding, &lost);
  int32_t size = 0;
  if (lost > 0 || Sys().FindEntry(whole, &size)) return;
  ShortString quoted = Substring(line, 1, c.PathStart - 1);
  quoted.Append("\"");
  quoted.Append(whole_text);
  quoted.Append("\"");
  int name_lost = 0;
  const ShortString shown_line = NameOfText(quoted, encoding, &name_lost);
  Problem(number)
      .Text(keyword)
      .Text(" takes \"")
      .Bytes(path)
      .Text("\" alone, the path ends at a space; \"")
      .Bytes(NameOfText(whole_text, encoding, &name_lost))
      .Text("\" exists: write the line as ")
      .Bytes(shown_line)
      .End();
}

// A call file of any kind, opened as a run opens it: a name the file
// system gets only in part, and one that cannot be opened (Handle kNoFile), are
// reported.
OpenFile Checker::OpenCallFile(int number, const char* keyword, const ShortString& path) {
  if (path.length() > kDosNameMax) {
    Problem(number)
        .Text("the name is ")
        .Number(path.length())
        .Text(" bytes long: the file system is given only its first 79")
        .End();
  }
  OpenFile f{kNoFile, path};
  if (DosError error = Sys().OpenExisting(path, kOpenReadOnly, &f.Handle)) {
    Problem(number).Text(keyword).Text(" cannot open \"").Bytes(path).Text("\": ");
    // A directory is refused as access is: said as what it is.
    EntryInfo info;
    if (error == kErrAccessDenied && !Sys().Inspect(path, &info) &&
        info.Kind == EntryKind::kDirectory) {
      out_.Text("it is a directory, not a file");
    } else {
      out_.Bytes(ErrorReason(error));
    }
    out_.Text("; a run reports it and reads on").End();
    return OpenFile();
  }
  return f;
}

void Checker::CheckCallFile(int number, const char* keyword, const ControlLine& c) {
  const bool bbs = c.Kind == ControlKeyword::kLastCall;
  const size_t record_size = bbs ? kLastCallRecordSize : kMailerHistoryRecordSize;
  const ShortString& path = c.Argument;
  const OpenFile f = OpenCallFile(number, keyword, path);
  if (f.Handle == kNoFile) return;
  int32_t size = 0;
  // The file was just opened; should the search still fail, the size stays
  // 0 and no records are counted.
  (void)Sys().FindEntry(path, &size);
  const uint32_t records = static_cast<uint32_t>(size) / record_size;
  long counted = 0;
  long hidden = 0;
  long damaged = 0;
  {
    BufferedReader in(f);
    for (uint32_t i = 0; i < records && !in.AtEnd(TALVERO_HERE); ++i) {
      const uint8_t* bytes = in.NextRecord(record_size, TALVERO_HERE);
      CallDecision decision;
      // The calls a run takes go into the call table as a run puts them,
      // for what COLLAPSE and LINE make of today's.
      CallEntry taken;
      if (bbs) {
        const LastCallRecord r = DecodeLastCallRecord(bytes);
        damaged += r.Damaged;
        decision = DecideLastCall(r);
        if (decision.Fate == CallFate::kTaken) FillEntryFromLastCall(r, &taken);
      } else {
        // Every record is decoded for its damage; the decision decodes
        // today's once more, as a run does.
        damaged += DecodeMailerHistoryRecord(bytes).Damaged;
        MailerHistoryRecord today;
        decision = DecideMailerCall(bytes, today_, &today);
        if (decision.Fate == CallFate::kTaken) {
          FillEntryFromMailer(today, static_cast<uint16_t>(c.LineNumber), &taken);
        }
      }
      switch (decision.Fate) {
        case CallFate::kTaken:
          ++counted;
          if (CallEntry* entry = AddCall()) *entry = taken;
          break;
        case CallFate::kHidden:
          ++hidden_[decision.HiddenBy];
          ++hidden;
          break;
        case CallFate::kNotTaken:
          break;
      }
    }
  }
  CloseOrDie(f, TALVERO_HERE);
  calls_ += counted;

  LineHead(number).Text(keyword).Text(" ");
  if (!bbs) out_.Text("line ").Number(static_cast<int16_t>(c.LineNumber)).Text(", ");
  out_.FullPath(path)
      .Text(": ")
      .Number(records)
      .Text(records == 1 ? " record, " : " records, ")
      .Number(counted)
      .Text(" count today");
  if (hidden > 0) out_.Text(", ").Number(hidden).Text(" more left out by HIDE");
  out_.End();
  const char* kind = bbs ? "last-callers" : "mailer history";
  if (static_cast<uint32_t>(size) % record_size != 0) {
    Problem(number)
        .Text("its size, ")
        .Number(size)
        .Text(" bytes, is not a whole number of ")
        .Number(static_cast<long>(record_size))
        .Text("-byte records: not a ")
        .Text(kind)
        .Text(" file? A run ends on its last part with error 100")
        .End();
  }
  if (damaged > 0) {
    Problem(number)
        .Number(damaged)
        .Text(damaged == 1 ? " record holds" : " records hold")
        .Text(" a text longer than its field: not a ")
        .Text(kind)
        .Text(" file?")
        .End();
  }
}

void Checker::CheckBinkdLog(int number, const ControlLine& c) {
  const ShortString& path = c.Argument;
  const OpenFile f = OpenCallFile(number, "BINKD", path);
  if (f.Handle == kNoFile) return;
  BinkdOutcomes outcomes(hidden_, static_cast<uint16_t>(c.LineNumber));
  const BinkdLogSpan span = ReadTodaysSessions(f, static_cast<uint8_t>(today_date_.Day),
                                               static_cast<uint8_t>(today_date_.Month), &outcomes);
  CloseOrDie(f, TALVERO_HERE);
  const long counted = outcomes.Of(BinkdOutcome::kCounts);
  calls_ += counted;

  LineHead(number)
      .Text("BINKD line ")
      .Number(static_cast<int16_t>(c.LineNumber))
      .Text(", ")
      .FullPath(path)
      .Text(": ")
      .Number(counted)
      .Text(counted == 1 ? " session counts today" : " sessions count today")
      .Text("; left out: ")
      .Number(outcomes.Of(BinkdOutcome::kFailed))
      .Text(" failed, ")
      .Number(outcomes.Of(BinkdOutcome::kUnfinished))
      .Text(" unfinished, ")
      .Number(outcomes.Of(BinkdOutcome::kNoAddress))
      .Text(" without an address");
  if (outcomes.Hidden() > 0)
    out_.Text(", ").Number(outcomes.Hidden()).Text(" more left out by HIDE");
  out_.End();
  if (span.Size > 0 && !span.FormInLastBlock) {
    Problem(number)
        .Text(
            "no line of binkd's form (\"+ 24 Dec 17:10:40 [123] ...\") in its last 64 KiB: "
            "not a binkd log?")
        .End();
  }
}

// TEXTPATH and HTMLPATH: a directory that must exist and take new files,
// whose names with the longest file name written there stay within 79
// bytes. `what` is what a run writes there ("screens", "web pages"), `names`
// whose names would be cut.
void Checker::CheckWrittenDirectory(int number, const char* keyword, const ShortString& dir,
                                    const char* what, const char* names) {
  ShortString completed = dir;
  CompleteTextPath(&completed);
  if (DosError error = Sys().CanCreateIn(dir)) {
    if (number > 0) {
      Problem(number).Text(keyword).Text(" \"").Bytes(dir).Text("\" ");
    } else {
      Problem(0).Text("the current directory, where the screens go, ");
    }
    if (error == kErrPathNotFound || error == kErrFileNotFound) {
      out_.Text("is not a directory that exists");
    } else {
      out_.Text("cannot be written: ").Bytes(ErrorReason(error));
    }
    out_.Text("; a run ends when it writes the ").Text(what).End();
  } else {
    if (number > 0) {
      LineHead(number).Text(keyword).Text(" ").FullPath(dir).Separator();
      out_.Text(" (the ").Text(what).Text(" are written there)").End();
    }
    const bool screens = keyword[0] == 'T';
    if (screens) {
      // As the run refuses it before any screen is written.
      ShortString name = dir;
      if (name.length() > 1 && (name.last() == '/' || name.last() == '\\')) {
        name = ShortString::FromBytes(name.data(), name.length() - 1);
      }
      if (name.empty()) name = ShortString(".");
      EntryInfo info;
      if (!Sys().Inspect(name, &info) && info.OpenToAll) {
        Problem(number)
            .Text(keyword)
            .Text(" \"")
            .Bytes(dir)
            .Text(
                "\" can be written by every user: a run ends with error 5 before it writes a "
                "screen; make it 0755 or give it the sticky bit")
            .End();
      }
      static const char* const kScreens[] = {"TODAYS.ASC", "WELCOME1.ASC", "YSTERDAY.ASC"};
      CheckScreenFiles(number, keyword, completed, kScreens, 3, "screen");
    } else {
      static const char* const kPages[] = {"TODAYS.HTM", "WELCOME1.HTM", "YSTERDAY.HTM"};
      CheckScreenFiles(number, keyword, completed, kPages, 3, "page");
    }
  }
  if (completed.length() > kTextPathMax) {
    Problem(number)
        .Text(keyword)
        .Text(" is ")
        .Number(completed.length())
        .Text(" bytes long with its closing " TALVERO_SEPARATOR ", over the limit of 67: ")
        .Text(names)
        .Text(" would be cut at 79 bytes")
        .End();
  }
}

// The files a run replaces in a directory: each must be a file the user
// that runs may write (a run refuses a read-only one), or be missing.
void Checker::CheckScreenFiles(int number, const char* keyword, const ShortString& dir,
                               const char* const* names, int count, const char* what) {
  for (int i = 0; i < count; ++i) {
    const ShortString name = dir + names[i];
    EntryInfo info;
    if (Sys().Inspect(name, &info)) continue;
    const char* wrong = nullptr;
    if (info.Kind == EntryKind::kDirectory) {
      wrong = " is a directory, where a run puts a file";
    } else if (info.Kind == EntryKind::kFile && !info.Writable) {
      wrong = what[0] == 's' ? " is read-only: a run ends with error 5 when it replaces it"
                             : " is read-only: a run cannot replace it";
    }
    if (wrong == nullptr) continue;
    if (number > 0) {
      Problem(number).Text(keyword).Text(" ").Text(what).Text(" ");
    } else {
      Problem(0).Text(what).Text(" ");
    }
    out_.Bytes(name).Text(wrong).End();
  }
}

void Checker::CheckScreensDirectory() {
  out_.Text("no TEXTPATH line: the screens are written into ").FullPath("").End();
  CheckWrittenDirectory(0, "TEXTPATH", ShortString(), "screens", "the screens' names");
}

// What CALLDAYS.DAT holds, read as a run reads it.
void Checker::CheckHistory() {
  const ShortString name = text_path_ + kCallDaysName;
  const CallHistory* history = nullptr;
  const char* why = nullptr;
  DosError error;
  switch (ReadKeptHistory(name, &history, &why, &error)) {
    case HistoryRead::kMissing:
      LineHead(stats_line_)
          .Text("STATS: ")
          .Bytes(name)
          .Text(" is not there yet: the next run begins it")
          .End();
      CheckFirstFill();
      return;
    case HistoryRead::kRead:
      break;
    case HistoryRead::kForeign:
      Problem(stats_line_)
          .Bytes(name)
          .Text(" is not a call history of this program (")
          .Text(why)
          .Text("): runs leave it as it is and keep no history")
          .End();
      return;
    case HistoryRead::kDamaged:
      Problem(stats_line_)
          .Bytes(name)
          .Text(" is damaged (")
          .Text(why)
          .Text("): runs leave it as it is and keep no history")
          .End();
      return;
    case HistoryRead::kUnreadable:
      Problem(stats_line_)
          .Text("cannot read ")
          .Bytes(name)
          .Text(": ")
          .Bytes(ErrorReason(error))
          .End();
      return;
  }
  ReportLine& line = LineHead(stats_line_).Text("STATS: ").Bytes(name).Text(" holds ");
  line.Number(history->DayCount).Text(history->DayCount == 1 ? " day" : " days");
  if (history->DayCount > 0) {
    const LocalDate& first = history->Days[0].Date;
    const LocalDate& last = history->Days[history->DayCount - 1].Date;
    char dates[64];
    std::snprintf(dates, sizeof dates, ", %04d-%02d-%02d to %04d-%02d-%02d", first.Year,
                  first.Month, first.Day, last.Year, last.Month, last.Day);
    line.Text(dates);
  }
  // Of the names of the table, those carried over from last month that have
  // not called yet are no callers of this month.
  int callers = 0;
  for (int i = 0; i < history->ThisMonth.Count; ++i) {
    if (history->ThisMonth.Entries[i].AllCalls() > 0) ++callers;
  }
  line.Text(" (at most 400), and ").Number(callers).Text(" callers of this month");
  if (history->Version != kCallDaysVersion) {
    // Its callers' days were not kept: the last days' callers are told
    // once those days begin on its last run's day.
    line.Text("; a history of version ")
        .Number(history->Version)
        .Text(
            ", which the next run writes as version 2, its callers' days known from its last "
            "run on");
  }
  line.End();
}

// What the first run fills of the days before today, and what it cannot.
void Checker::CheckFirstFill() {
  const FillResult& fill = FillFirstDays(Sys().Today());
  ReportLine& line = LineHead(stats_line_).Text("STATS: the first run fills ");
  line.Number(fill.DayCount).Text(fill.DayCount == 1 ? " day" : " days");
  if (fill.DayCount > 0) {
    const LocalDate& first = fill.Days[0].Date;
    const LocalDate& last = fill.Days[fill.DayCount - 1].Date;
    char dates[64];
    std::snprintf(dates, sizeof dates, " (%04d-%02d-%02d to %04d-%02d-%02d)", first.Year,
                  first.Month, first.Day, last.Year, last.Month, last.Day);
    line.Text(dates);
  }
  line.Text(
          " of the 30 before today with the mail and IP sessions of the call files; the BBS part "
          "starts today")
      .End();
  for (int i = 0; i < fill.NoteCount; ++i) {
    const FillNote& note = fill.Notes[i];
    ReportLine& why = LineHead(stats_line_).Text("STATS: not filled: ");
    switch (note.Gap) {
      case FillGap::kNoMonth:
        why.Bytes(note.Path)
            .Text(": ")
            .Number(note.Count)
            .Text(note.Count == 1 ? " record's date names" : " records' dates name")
            .Text(" no month, only the day");
        break;
      case FillGap::kLogBeginsLate: {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", note.Date.Year, note.Date.Month,
                      note.Date.Day);
        why.Bytes(note.Path)
            .Text(": the log begins on ")
            .Text(date)
            .Text(", later than 30 days ago");
        break;
      }
      case FillGap::kUnreadable:
        why.Bytes(note.Path).Text(": ").Bytes(ErrorReason(note.Error));
        break;
      case FillGap::kNoVelmox:
        why.Text("the mailer calls: no VELMOX file is named");
        break;
      case FillGap::kNoBinkd:
        why.Text("the IP sessions: no BINKD log is named");
        break;
    }
    why.End();
  }
}

void Checker::CheckBbsName(int number, const ControlLine& c, ControlEncoding encoding) {
  const ShortString& name = c.Argument;
  LineHead(number).Text("BBS name \"").Bytes(name).Text("\"").End();
  bool first = true;
  for (int i = 1; i <= name.length(); ++i) {
    uint8_t b = name.at(i);
    if (b >= 0x20 && b != 0x7F) continue;
    if (first) {
      Problem(number).Text(
          "the BBS name holds control bytes, which go into the screens' titles "
          "unchanged:");
      first = false;
    }
    char at[32];
    std::snprintf(at, sizeof at, " \\x%02X at byte %d", b, i);
    out_.Text(at);
  }
  if (!first) out_.End();
  if (c.Lost > 0) {
    Problem(number)
        .Text("the BBS name holds ")
        .Number(c.Lost)
        .Text(c.Lost == 1 ? " character" : " characters")
        .Text(" that code page 437 lacks: the screens show \"?\" in its place")
        .End();
  }
  // A file read as code page 437 because some other byte of it is not
  // UTF-8, with a name that is.
  if (encoding == ControlEncoding::kCp437 && IsUtf8Text(name)) {
    Problem(number)
        .Text(
            "the BBS name is written in UTF-8, but other bytes of TALVERO.CTL are not, so it "
            "reads as code page 437 and callers see \"")
        .Bytes(name)
        .Text("\"; save the whole file as UTF-8")
        .End();
  }
}

void Checker::CheckHide(int number, const ControlLine& c) {
  const ShortString& name = c.Argument;
  switch (HideCaller(name)) {
    case HideResult::kEmpty:
      Problem(number).Text("HIDE without a name: it hides nothing").End();
      break;
    case HideResult::kTableFull:
      Problem(number)
          .Text("more than ")
          .Number(kHiddenCallersMax)
          .Text(" HIDE names: a run hides nothing by this one")
          .End();
      break;
    case HideResult::kAdded:
    case HideResult::kAlreadyHidden:
      break;
  }
  if (c.Lost > 0) {
    Problem(number)
        .Text("the HIDE name holds ")
        .Number(c.Lost)
        .Text(c.Lost == 1 ? " character" : " characters")
        .Text(
            " that code page 437 lacks, compared as \"?\": it hides only a caller whose name "
            "holds \"?\" there")
        .End();
  }
}

// After every call file is read: each HIDE line with a name and the calls
// of today it leaves out.
void Checker::ListHideLines(const ShortString& name) {
  ReadControlTextAgain(copy_, name, [this](ControlText* text) {
    int number = 0;
    while (!text->AtEnd()) {
      ControlLine c = ParseControlLine(text->ReadLine(), text->encoding());
      ++number;
      if (c.Kind != ControlKeyword::kHide) continue;
      const int index = HiddenCallerIndex(c.Argument);
      if (index < 0) continue;
      const long left_out = hidden_[index];
      LineHead(number)
          .Text("HIDE \"")
          .Bytes(c.Argument)
          .Text("\": ")
          .Number(left_out)
          .Text(left_out == 1 ? " call of today left out" : " calls of today left out")
          .End();
    }
  });
}

void Checker::CheckCollapse(int number, const ControlLine& c) {
  uint32_t minutes = 0;
  if (!ReadWholeNumber(c.Number, kCollapseMax, &minutes) || minutes == 0) {
    Problem(number)
        .Text("COLLAPSE \"")
        .Bytes(TrimChar('B', ' ', c.Number))
        .Text("\": the minutes are a number of 1 to 1440; a run folds nothing by this line")
        .End();
    return;
  }
  CollapseMinutes = static_cast<uint16_t>(minutes);
  collapse_line_ = number;
}

void Checker::CheckLineLabel(int number, const ControlLine& c) {
  uint32_t line = 0;
  if (!ReadWholeNumber(c.Number, 255, &line)) {
    Problem(number)
        .Text("LINE line number \"")
        .Bytes(TrimChar('B', ' ', c.Number))
        .Text("\" is not a number of 0 to 255: a run labels nothing by this line")
        .End();
    return;
  }
  if (c.Argument.empty()) {
    Problem(number).Text("LINE without a label: a run labels nothing by this line").End();
    return;
  }
  SetLineLabel(static_cast<uint8_t>(line), c.Argument);
  LineHead(number)
      .Text("LINE ")
      .Number(static_cast<long>(line))
      .Text(": its calls show \"")
      .Bytes(LeftPart(kLineLabelMax, c.Argument))
      .Text("\" in the Baud column")
      .End();
  if (c.Argument.length() > kLineLabelMax) {
    Problem(number)
        .Text("LINE label \"")
        .Bytes(c.Argument)
        .Text("\" is ")
        .Number(c.Argument.length())
        .Text(" bytes long: the Baud column holds 5, and a run shows its first 5")
        .End();
  }
  if (labelled_count_ < 256) labelled_[labelled_count_++] = {number, static_cast<uint8_t>(line)};
}

void Checker::ReportRowsAndLines() {
  if (collapse_line_ == 0 && labelled_count_ == 0) return;
  OrderCalls();
  FoldCalls();
  if (collapse_line_ > 0) {
    long folded = 0;
    long rows = 0;
    for (int r = 1; r <= RowCount; ++r) {
      if (RowAt(r).Count < 2) continue;
      folded += RowAt(r).Count;
      ++rows;
    }
    LineHead(collapse_line_)
        .Text("COLLAPSE ")
        .Number(CollapseMinutes)
        .Text(": ")
        .Number(folded)
        .Text(folded == 1 ? " call" : " calls")
        .Text(" of today fold into ")
        .Number(rows)
        .Text(rows == 1 ? " row" : " rows")
        .Text("; the screens show ")
        .Number(RowCount)
        .Text(RowCount == 1 ? " row for " : " rows for ")
        .Number(CallCount)
        .Text(CallCount == 1 ? " call" : " calls")
        .End();
  }
  for (int k = 0; k < labelled_count_; ++k) {
    bool used = false;
    for (int i = 1; i <= CallCount && !used; ++i) used = CallAt(i).Line == labelled_[k].Line;
    if (used) continue;
    LineHead(labelled_[k].Number)
        .Text("LINE ")
        .Number(labelled_[k].Line)
        .Text(": no call of today came in on this line")
        .End();
  }
}

}  // namespace

int CheckControlFile() {
  Checker checker;
  return checker.Run();
}

}  // namespace talvero
