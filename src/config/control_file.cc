#include "config/control_file.h"

#include "app/console.h"
#include "calls/call_rows.h"
#include "calls/call_table.h"
#include "calls/hidden_callers.h"
#include "calls/line_labels.h"
#include "config/control_text.h"
#include "history/first_fill.h"
#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "sources/call_sources.h"
#include "text/added_lines.h"
#include "text/text_tools.h"

#ifndef TALVERO_EXAMPLE_CONTROL_FILE
#define TALVERO_EXAMPLE_CONTROL_FILE "/usr/local/share/doc/talvero/examples/TALVERO.CTL"
#endif

namespace talvero {

const char kExampleControlFile[] = TALVERO_EXAMPLE_CONTROL_FILE;

namespace {

constexpr uint16_t kUnitId = 0x0201;

// Room for the absolute path of the current directory.
constexpr size_t kFullNameRoom = 4096;

// Whether a TEXTPATH line was read (a misspelt one leaves the screens in
// the current directory).
bool TextPathLineRead = false;

// COLLAPSE: the minutes, 1 to 1440; any other word leaves the calls as
// they were, with a warning.
void TakeCollapse(const ControlLine& c) {
  uint32_t minutes = 0;
  if (!ReadWholeNumber(c.Number, kCollapseMax, &minutes) || minutes == 0) {
    ShortString warning = WarningLine("COLLAPSE ");
    warning.Append(TrimChar('B', ' ', c.Number));
    warning.Append(": the minutes are 1 to 1440; this line folds nothing");
    ConsoleLine(warning);
    return;
  }
  CollapseMinutes = static_cast<uint16_t>(minutes);
}

// LINE: a line number of 0 to 255 and a label, of which the Baud column
// shows the first five bytes.
void TakeLineLabel(const ControlLine& c) {
  uint32_t line = 0;
  if (!ReadWholeNumber(c.Number, 255, &line) || c.Argument.empty()) {
    ShortString warning = WarningLine("LINE ");
    warning.Append(TrimChar('B', ' ', c.Number));
    if (!c.Argument.empty()) warning.Append(" " + c.Argument);
    warning.Append(": a line number of 0 to 255 and a label are wanted; this line labels nothing");
    ConsoleLine(warning);
    return;
  }
  SetLineLabel(static_cast<uint8_t>(line), c.Argument);
  if (c.Argument.length() > kLineLabelMax) {
    ShortString warning = WarningLine("LINE ");
    warning.Append(NumToText(static_cast<int32_t>(line)));
    warning.Append(" label \"");
    warning.Append(c.Argument);
    warning.Append("\" is longer than 5 bytes: the screens show \"");
    warning.Append(LeftPart(kLineLabelMax, c.Argument));
    warning.Append("\"");
    ConsoleLine(warning);
  }
}

void ActOnLine(const ShortString& line, ControlEncoding encoding) {
  ControlLine c = ParseControlLine(line, encoding);
  switch (c.Kind) {
    case ControlKeyword::kComment:
      break;
    case ControlKeyword::kLastCall:
      ReadLastCalls(c.Argument);
      NoteFillFile(FillFileKind::kLastCalls, c.Argument);
      break;
    case ControlKeyword::kVelmox:
      ReadMailerHistory(c.LineNumber, c.Argument);
      NoteFillFile(FillFileKind::kVelmox, c.Argument);
      break;
    case ControlKeyword::kBinkd:
      ReadBinkdLog(c.LineNumber, c.Argument);
      NoteFillFile(FillFileKind::kBinkd, c.Argument);
      break;
    case ControlKeyword::kBbs:
      BbsName = c.Argument;
      break;
    case ControlKeyword::kTextPath:
      TextPath = c.Argument;
      TextPathLineRead = true;
      break;
    case ControlKeyword::kHide:
      // The names were taken before the first call was read (a name met
      // again is already there); here only what hides nothing is told,
      // where it stands.
      switch (HideCaller(c.Argument)) {
        case HideResult::kEmpty:
          ConsoleLine(WarningLine("empty HIDE line; it hides nothing"));
          break;
        case HideResult::kTableFull: {
          ShortString warning = WarningLine("more than ");
          warning.Append(NumToText(kHiddenCallersMax));
          warning.Append(" HIDE names; HIDE ");
          warning.Append(c.Argument);
          warning.Append(" hides nothing");
          ConsoleLine(warning);
          break;
        }
        case HideResult::kAdded:
        case HideResult::kAlreadyHidden:
          break;
      }
      break;
    case ControlKeyword::kHtmlPath:
      HtmlPath = c.Argument;
      HtmlPages = true;
      break;
    case ControlKeyword::kStats:
      KeepStats = true;
      break;
    case ControlKeyword::kCollapse:
      TakeCollapse(c);
      break;
    case ControlKeyword::kLine:
      TakeLineLabel(c);
      break;
    case ControlKeyword::kUnknown:
      ConsoleLine(ErrorLine("unknown keyword " + c.Keyword));
      break;
  }
}

// After the designed "opening" line: where the control file was looked for
// and how to put one there, or why an existing one cannot be read.
void ExplainMissingControlFile(DosError error, const BoundedString<kProgramDirectoryMax>& dir,
                               size_t full_length, const ShortString& name) {
  if (error != kErrFileNotFound && error != kErrPathNotFound) {
    ConsoleLine(FailureContextLine(error, "opening", name));
    return;
  }
  const MissingControlAdvice advice = AdviseOnMissingControlFile(dir, full_length);
  if (advice == MissingControlAdvice::kDirectoryTooLong) {
    ConsoleLine(
        ErrorLine("TALVERO.CTL is not found: the program directory is over 67 bytes long (its "
                  "closing " TALVERO_SEPARATOR " included); install the program in a shorter one"));
    return;
  }
  ShortString line = ErrorLine("TALVERO.CTL is looked for in ");
  if (advice == MissingControlAdvice::kLinkFromNode) {
    line.Append(dir);
    line.Append(
        ", where no node belongs: start talvero by a link in the node's directory, beside its "
        "TALVERO.CTL (README, step 2)");
    ConsoleLine(line);
    return;
  }
  if (dir.empty()) {
    line.Append("the current directory");
  } else {
    line.Append(dir);
  }
  if (HasTxtTwin(name)) {
    line.Append(", which holds TALVERO.CTL.txt: rename that file TALVERO.CTL");
    ConsoleLine(line);
    return;
  }
  line.Append(": copy ");
  line.Append(kExampleControlFile);
  line.Append(" there and edit it");
  ConsoleLine(line);
}

// Opens the control file, or tells why it cannot be opened and ends the run
// with exit code 0.
OpenFile OpenControlFile(const BoundedString<kProgramDirectoryMax>& dir, size_t full_length,
                         const ShortString& name) {
  OpenFile f{kNoFile, name};
  if (DosError error = Sys().OpenText(name, &f.Handle)) {
    ConsoleLine(ErrorLine("opening " + name + " file"));
    ExplainMissingControlFile(error, dir, full_length, name);
    Sys().Exit(0);
  }
  return f;
}

// The copy of the control text that the later readings read; one serves a
// run and talvero --check alike, as a process is only ever one of them.
uint8_t ControlTextKept[kControlCopyMax];

void ActOnText(ControlText* text) {
  while (!text->AtEnd()) ActOnLine(text->ReadLine(), text->encoding());
}

// Without a TEXTPATH line the screens go into the current directory, which
// a run started by the system may not be the one the sysop thinks of.
void TellWhereScreensGo() {
  char dir[kFullNameRoom];
  const size_t n = Sys().FullName("", dir, sizeof dir);
  ShortString line = WarningLine("no TEXTPATH line: the screens are written into ");
  if (n == 0) {
    line.Append("the current directory");
  } else {
    line.Append(dir, n);
  }
  ConsoleLine(line);
}

}  // namespace

ControlCopy TakeHiddenCallers(const OpenFile& f) {
  const ControlCopy copy = KeepControlText(f, ControlTextKept, sizeof ControlTextKept);
  CloseOrDie(f, TALVERO_HERE);
  ReadControlTextAgain(copy, f.Name, [](ControlText* text) {
    while (!text->AtEnd()) {
      ControlLine c = ParseControlLine(text->ReadLine(), text->encoding());
      if (c.Kind == ControlKeyword::kHide) (void)HideCaller(c.Argument);
    }
  });
  return copy;
}

void ReadControlFile() {
  FileMode = kOpenReadWrite;

  size_t full_length = 0;
  BoundedString<kProgramDirectoryMax> dir = ProgramDirectory(&full_length);
  ShortString name = ControlFileName(dir);

  ConsoleLine("Reading " + name);
  if (full_length > static_cast<size_t>(kProgramDirectoryMax)) {
    ConsoleLine(
        WarningLine("the program directory is longer than 67 bytes (its closing " TALVERO_SEPARATOR
                    " included): "
                    "install the program in a shorter one"));
  }
  const ControlCopy copy = TakeHiddenCallers(OpenControlFile(dir, full_length, name));
  TextPathLineRead = false;
  if (copy.Whole) {
    ControlText text(copy);
    ActOnText(&text);
  } else {
    const OpenFile f = OpenControlFile(dir, full_length, name);
    {
      ControlText text(f, copy.Encoding);
      ActOnText(&text);
    }
    CloseOrDie(f, TALVERO_HERE);
  }
  if (!TextPathLineRead) TellWhereScreensGo();

  CompleteTextPath(&TextPath);
  CompleteTextPath(&HtmlPath);
}

}  // namespace talvero
