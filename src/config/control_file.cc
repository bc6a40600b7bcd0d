#include "config/control_file.h"

#include "app/console.h"
#include "calls/call_table.h"
#include "config/control_text.h"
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

void ActOnLine(const ShortString& line) {
  ControlLine c = ParseControlLine(line);
  switch (c.Kind) {
    case ControlKeyword::kComment:
      break;
    case ControlKeyword::kLastCall:
      ReadLastCalls(c.Argument);
      break;
    case ControlKeyword::kVelmox:
      ReadMailerHistory(c.LineNumber, c.Argument);
      break;
    case ControlKeyword::kBbs:
      BbsName = c.Argument;
      break;
    case ControlKeyword::kTextPath:
      TextPath = c.Argument;
      break;
    case ControlKeyword::kUnknown:
      ConsoleLine(ErrorLine("unknown keyword " + c.Keyword));
      break;
  }
}

// After the designed "opening" line: where the control file was looked for
// and how to put one there, or why an existing one cannot be read.
void ExplainMissingControlFile(DosError error, const BoundedString<kProgramDirectoryMax>& dir,
                               const ShortString& name) {
  if (error != kErrFileNotFound && error != kErrPathNotFound) {
    ConsoleLine(FailureContextLine(error, "opening", name));
    return;
  }
  ShortString line = ErrorLine("TALVERO.CTL is looked for in ");
  if (dir.empty()) {
    line.Append("the current directory");
  } else {
    line.Append(dir);
  }
  line.Append(": copy ");
  line.Append(kExampleControlFile);
  line.Append(" there and edit it");
  ConsoleLine(line);
}

}  // namespace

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
  FileHandle f = kNoFile;
  if (DosError error = Sys().OpenText(name, &f)) {
    ConsoleLine(ErrorLine("opening " + name + " file"));
    ExplainMissingControlFile(error, dir, name);
    Sys().Exit(0);
  }

  {
    ControlText text(f);
    bool warned = false;
    while (!text.AtEnd()) {
      ShortString line = text.ReadLine();
      // A file saved with LF line ends reads as one line that swallows the
      // rest: said once, before that line acts.
      if (text.had_lone_lf() && !warned) {
        ConsoleLine(
            WarningLine("TALVERO.CTL has line ends of LF alone, read as part of a line: "
                        "lines end in CR LF, see talvero --check"));
        warned = true;
      }
      ActOnLine(line);
    }
  }
  CloseOrDie(f, TALVERO_HERE);

  CompleteTextPath(&TextPath);
}

}  // namespace talvero
