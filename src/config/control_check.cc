#include "config/control_check.h"

#include <cstdio>
#include <cstring>

#include "calls/call_table.h"
#include "config/control_file.h"
#include "config/control_text.h"
#include "platform/buffered_reader.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_name_cut.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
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
  void CheckLine(int number, const ShortString& line);
  void CheckCallFile(int number, const char* keyword, const ControlLine& c);
  void CheckTextPath(int number, const ShortString& dir);
  void CheckBbsName(int number, const ShortString& name);

  ReportLine out_;
  int problems_ = 0;
  long calls_ = 0;
  BoundedString<2> today_;
};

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
  today_ = TwoDigits(Sys().Today().Day);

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

  FileHandle f = kNoFile;
  if (DosError error = Sys().OpenText(name, &f)) {
    Problem(0).Text("cannot open ").Bytes(name).Text(": ").Bytes(ErrorReason(error));
    if (error == kErrFileNotFound || error == kErrPathNotFound) {
      out_.Text("; copy ").Text(kExampleControlFile).Text(" there and edit it");
    }
    out_.End();
  } else {
    {
      ControlText text(f);
      int number = 0;
      while (!text.AtEnd()) {
        ShortString line = text.ReadLine();
        ++number;
        if (text.had_lone_lf()) {
          Problem(number)
              .Text(
                  "holds an LF without a CR before it; lines end in CR LF, and a run reads "
                  "LF line ends as bytes of one long line")
              .End();
        }
        if (text.was_cut()) {
          Problem(number).Text("longer than 255 bytes: a run reads only its first 255").End();
        }
        CheckLine(number, line);
      }
    }
    CloseOrDie(f, TALVERO_HERE);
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

void Checker::CheckLine(int number, const ShortString& line) {
  ControlLine c = ParseControlLine(line);
  switch (c.Kind) {
    case ControlKeyword::kComment:
      LineHead(number).Text("comment").End();
      break;
    case ControlKeyword::kLastCall:
      CheckCallFile(number, "LASTCALL", c);
      break;
    case ControlKeyword::kVelmox:
      if (c.Number.empty()) {
        Problem(number).Text("VELMOX without a line number: a run uses line 0").End();
      } else if (!IsNumber(c.Number)) {
        Problem(number)
            .Text("VELMOX line number \"")
            .Bytes(c.Number)
            .Text("\" is not a number: a run uses line 0")
            .End();
      }
      CheckCallFile(number, "VELMOX", c);
      break;
    case ControlKeyword::kBbs:
      CheckBbsName(number, c.Argument);
      break;
    case ControlKeyword::kTextPath:
      CheckTextPath(number, c.Argument);
      break;
    case ControlKeyword::kUnknown:
      if (c.Keyword.empty()) {
        Problem(number).Text("empty line: a run reports it as an unknown keyword").End();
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

void Checker::CheckCallFile(int number, const char* keyword, const ControlLine& c) {
  const bool bbs = c.Kind == ControlKeyword::kLastCall;
  const size_t record_size = bbs ? kLastCallRecordSize : kMailerHistoryRecordSize;
  const ShortString& path = c.Argument;
  if (path.length() > kDosNameMax) {
    Problem(number)
        .Text("the name is ")
        .Number(path.length())
        .Text(" bytes long: the file system is given only its first 79")
        .End();
  }
  FileHandle f = kNoFile;
  if (DosError error = Sys().OpenExisting(path, kOpenReadOnly, &f)) {
    Problem(number)
        .Text(keyword)
        .Text(" cannot open \"")
        .Bytes(path)
        .Text("\": ")
        .Bytes(ErrorReason(error))
        .Text("; a run reports it and reads on")
        .End();
    return;
  }
  int32_t size = 0;
  // The file was just opened; should the search still fail, the size stays
  // 0 and no records are counted.
  (void)Sys().FindEntry(path, &size);
  const uint32_t records = static_cast<uint32_t>(size) / record_size;
  long counted = 0;
  long damaged = 0;
  {
    BufferedReader in(f);
    for (uint32_t i = 0; i < records && !in.AtEnd(TALVERO_HERE); ++i) {
      const uint8_t* bytes = in.NextRecord(record_size, TALVERO_HERE);
      if (bbs) {
        LastCallRecord r = DecodeLastCallRecord(bytes);
        damaged += r.Damaged;
        counted += JudgeLastCall(r) == LastCallVerdict::kTaken;
      } else {
        MailerHistoryRecord r = DecodeMailerHistoryRecord(bytes);
        damaged += r.Damaged;
        counted += MailerRecordIsToday(bytes, today_) &&
                   JudgeMailerRecord(r, today_) == MailerVerdict::kTaken;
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
      .Text(" count today")
      .End();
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

void Checker::CheckTextPath(int number, const ShortString& dir) {
  ShortString completed = dir;
  CompleteTextPath(&completed);
  if (DosError error = Sys().CanCreateIn(dir)) {
    Problem(number).Text("TEXTPATH \"").Bytes(dir).Text("\" ");
    if (error == kErrPathNotFound || error == kErrFileNotFound) {
      out_.Text("is not a directory that exists");
    } else {
      out_.Text("cannot be written: ").Bytes(ErrorReason(error));
    }
    out_.Text("; a run ends when it writes the screens").End();
  } else {
    LineHead(number).Text("TEXTPATH ").FullPath(dir).Separator();
    out_.Text(" (the screens are written there)").End();
  }
  if (completed.length() > kTextPathMax) {
    Problem(number)
        .Text("TEXTPATH is ")
        .Number(completed.length())
        .Text(" bytes long with its closing " TALVERO_SEPARATOR
              ", over the limit of 67: the screens' names would be cut at 79 bytes")
        .End();
  }
}

void Checker::CheckBbsName(int number, const ShortString& name) {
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
}

}  // namespace

int CheckControlFile() {
  Checker checker;
  return checker.Run();
}

}  // namespace talvero
