#include "config/control_file.h"

#include "app/console.h"
#include "calls/call_table.h"
#include "platform/buffered_reader.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "sources/call_sources.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0201;

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
#ifdef _WIN32
constexpr uint8_t kSeparator = '\\';
#else
constexpr uint8_t kSeparator = '/';
#endif
constexpr uint8_t kDosSeparator = '\\';
constexpr uint8_t kSlash = '/';  // a separator to both file systems

// Where the directory part of the program's path ends: after "\" or ":" on
// Windows, as on DOS; after "/" on Linux.
bool EndsDirectory(uint8_t b) {
#ifdef _WIN32
  return b == kSeparator || b == ':';
#else
  return b == kSeparator;
#endif
}

// Room for the program's path as the system tells it; only its directory
// part up to the 67-byte limit is kept.
constexpr size_t kPathRoom = 4096;

// The control file's text, line by line. A line ends at CR, and an LF right
// after the CR belongs to that line end; an LF alone is an ordinary byte.
// The text ends at the end of the file or at the first Ctrl-Z. Of a line
// longer than 255 bytes the first 255 count and the rest is skipped.
class ControlText {
 public:
  explicit ControlText(FileHandle f) : in_(f) {}

  bool AtEnd() {
    int b = Next();
    if (b < 0) return true;
    held_ = b;
    return false;
  }

  ShortString ReadLine() {
    ShortString line;
    for (;;) {
      int b = Next();
      if (b < 0) break;
      if (b == kCr) {
        int after = Next();
        if (after >= 0 && after != kLf) held_ = after;
        break;
      }
      line.AppendByte(static_cast<uint8_t>(b));  // past 255 bytes, dropped
    }
    return line;
  }

 private:
  // The next byte of the text, or -1 at its end.
  int Next() {
    if (held_ >= 0) {
      int b = held_;
      held_ = -1;
      return b;
    }
    if (ended_) return -1;
    if (in_.AtEnd(TALVERO_HERE)) {
      ended_ = true;
      return -1;
    }
    uint8_t b = in_.NextByte(TALVERO_HERE);
    if (b == kCtrlZ) {
      ended_ = true;
      return -1;
    }
    return b;
  }

  BufferedReader in_;
  int held_ = -1;  // a byte looked at after a CR and given back
  bool ended_ = false;
};

ShortString ErrorLine(const char* what, const ShortString& name) {
  ShortString line = kErrorMark;
  line.Append(" ERROR ");
  line.Append(what);
  line.Append(name);
  return line;
}

void ActOnLine(const ShortString& line) {
  if (LeftPart(1, TrimChar('B', ' ', line)) == ShortString(";")) return;

  // Arguments are cut from the line as read: a word that is the last of
  // the line keeps the spaces that end the line.
  ShortString keyword = UpperText(ExtractWords(1, 1, line));
  if (keyword == ShortString("LASTCALL")) {
    ReadLastCalls(ExtractWords(2, 1, line));
  } else if (keyword == ShortString("VELMOX")) {
    int16_t number = static_cast<int16_t>(TextToNum(ExtractWords(2, 1, line)));
    ReadMailerHistory(number, ExtractWords(3, 1, line));
  } else if (keyword == ShortString("BBS")) {
    BbsName = ExtractWords(2, static_cast<uint8_t>(WordCount(line) - 1), line);
  } else if (keyword == ShortString("TEXTPATH")) {
    TextPath = ExtractWords(2, 1, line);
  } else {
    ConsoleLine(ErrorLine("unknown keyword ", keyword));
  }
}

}  // namespace

BoundedString<67> ProgramDirectory() {
  char path[kPathRoom];
  size_t n = Sys().ProgramPath(path, sizeof path);
  size_t through = 0;  // bytes up to and including the last separator
  for (size_t i = 0; i < n; ++i) {
    if (EndsDirectory(static_cast<uint8_t>(path[i]))) through = i + 1;
  }
  // Kept to its first 67 bytes; a directory cut there has lost its "/",
  // which is not put back (it would be the 68th byte).
  return BoundedString<67>::FromBytes(path, through);
}

void ReadControlFile() {
  FileMode = kOpenReadWrite;

  BoundedString<67> dir = ProgramDirectory();
  // Only a directory cut at the limit lacks the separator, and there is no
  // room for it then; the append keeps the rule for any other form.
  if (!dir.empty() && dir.last() != kSeparator) dir.AppendByte(kSeparator);
  ShortString name = dir + "TALVERO.CTL";

  ConsoleLine("Reading " + name);
  FileHandle f = kNoFile;
  if (Sys().OpenText(name, &f) != 0) {
    ConsoleLine(ErrorLine("opening ", name + " file"));
    Sys().Exit(0);
  }

  {
    ControlText text(f);
    while (!text.AtEnd()) ActOnLine(text.ReadLine());
  }
  CloseOrDie(f, TALVERO_HERE);

  if (!TextPath.empty() && TextPath.last() != kSlash && TextPath.last() != kDosSeparator) {
    TextPath.AppendByte(kSeparator);
  }
}

}  // namespace talvero
