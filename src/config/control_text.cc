#include "config/control_text.h"

#include "platform/fatal.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0203;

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

}  // namespace

BoundedString<kProgramDirectoryMax> ProgramDirectory(size_t* full_length) {
  char path[kPathRoom];
  size_t n = Sys().ProgramPath(path, sizeof path);
  size_t through = 0;  // bytes up to and including the last separator
  for (size_t i = 0; i < n; ++i) {
    if (EndsDirectory(static_cast<uint8_t>(path[i]))) through = i + 1;
  }
  if (full_length != nullptr) *full_length = through;
  // Kept to its first 67 bytes; a directory cut there has lost its "/",
  // which is not put back (it would be the 68th byte).
  return BoundedString<kProgramDirectoryMax>::FromBytes(path, through);
}

ShortString ControlFileName(const BoundedString<kProgramDirectoryMax>& dir) {
  BoundedString<kProgramDirectoryMax> d = dir;
  // Only a directory cut at the limit lacks the separator, and there is no
  // room for it then; the append keeps the rule for any other form.
  if (!d.empty() && d.last() != kSeparator) d.AppendByte(kSeparator);
  return d + "TALVERO.CTL";
}

MissingControlAdvice AdviseOnMissingControlFile(const BoundedString<kProgramDirectoryMax>& dir,
                                                size_t full_length) {
  if (full_length > static_cast<size_t>(kProgramDirectoryMax)) {
    return MissingControlAdvice::kDirectoryTooLong;
  }
  static const char* const kProgramDirectories[] = {
      "/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/usr/local/sbin/",
  };
  for (const char* d : kProgramDirectories) {
    if (dir == BoundedString<kProgramDirectoryMax>(d)) return MissingControlAdvice::kLinkFromNode;
  }
  return MissingControlAdvice::kCopyExample;
}

bool ControlText::AtEnd() {
  int b = Next();
  if (b < 0) return true;
  held_ = b;
  return false;
}

ShortString ControlText::ReadLine() {
  ShortString line;
  lone_lf_ = false;
  cut_ = false;
  for (;;) {
    int b = Next();
    if (b < 0) break;
    if (b == kCr) {
      int after = Next();
      if (after >= 0 && after != kLf) held_ = after;
      break;
    }
    if (b == kLf) lone_lf_ = true;
    if (line.length() == ShortString::kMax) cut_ = true;
    line.AppendByte(static_cast<uint8_t>(b));  // past 255 bytes, dropped
  }
  return line;
}

int ControlText::Next() {
  if (held_ >= 0) {
    int b = held_;
    held_ = -1;
    return b;
  }
  if (ended_) return -1;
  if (copy_ != nullptr) {
    if (copy_pos_ < copy_end_) return copy_[copy_pos_++];
    ended_ = true;
    return -1;
  }
  if (in_.AtEnd(TALVERO_HERE)) {
    ended_ = true;
    return -1;
  }
  uint8_t b = in_.NextByte(TALVERO_HERE);
  if (b == kCtrlZ) {
    ended_ = true;
    return -1;
  }
  if (keep_ != nullptr && kept_ <= keep_cap_) {
    if (kept_ < keep_cap_) keep_[kept_] = b;
    ++kept_;
  }
  return b;
}

ControlLine ParseControlLine(const ShortString& line) {
  ControlLine c;
  if (LeftPart(1, TrimChar('B', ' ', line)) == ShortString(";")) return c;

  // Arguments are cut from the line as read: a word that is the last of
  // the line keeps the spaces that end the line.
  c.Keyword = UpperText(ExtractWords(1, 1, line));
  if (c.Keyword == ShortString("LASTCALL")) {
    c.Kind = ControlKeyword::kLastCall;
    c.Argument = ExtractWords(2, 1, line);
  } else if (c.Keyword == ShortString("VELMOX")) {
    c.Kind = ControlKeyword::kVelmox;
    c.Number = ExtractWords(2, 1, line);
    c.LineNumber = static_cast<int16_t>(TextToNum(c.Number));
    c.Argument = ExtractWords(3, 1, line);
  } else if (c.Keyword == ShortString("BINKD")) {
    c.Kind = ControlKeyword::kBinkd;
    c.Number = ExtractWords(2, 1, line);
    c.LineNumber = static_cast<int16_t>(TextToNum(c.Number));
    c.Argument = ExtractWords(3, 1, line);
  } else if (c.Keyword == ShortString("BBS")) {
    c.Kind = ControlKeyword::kBbs;
    c.Argument = ExtractWords(2, static_cast<uint8_t>(WordCount(line) - 1), line);
  } else if (c.Keyword == ShortString("TEXTPATH")) {
    c.Kind = ControlKeyword::kTextPath;
    c.Argument = ExtractWords(2, 1, line);
  } else if (TrimChar('R', ' ', c.Keyword) == ShortString("HIDE")) {
    // The name is cut as BBS cuts it; the spaces around it do not count
    // when it is compared (hidden_callers.h). "HIDE" with nothing but spaces
    // behind it is a HIDE line without a name, which says it hides nothing.
    c.Kind = ControlKeyword::kHide;
    c.Argument = ExtractWords(2, static_cast<uint8_t>(WordCount(line) - 1), line);
  } else if (c.Keyword == ShortString("HTMLPATH")) {
    c.Kind = ControlKeyword::kHtmlPath;
    c.Argument = ExtractWords(2, 1, line);
  } else {
    c.Kind = ControlKeyword::kUnknown;
  }
  return c;
}

void CompleteTextPath(ShortString* text_path) {
  if (!text_path->empty() && text_path->last() != kSlash && text_path->last() != kDosSeparator) {
    text_path->AppendByte(kSeparator);
  }
}

}  // namespace talvero
