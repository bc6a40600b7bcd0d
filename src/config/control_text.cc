#include "config/control_text.h"

#include "platform/cp437.h"
#include "platform/fatal.h"
#include "platform/files.h"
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

bool HasTxtTwin(const ShortString& control_file) {
  int32_t size = 0;
  return !Sys().FindEntry(control_file + ".txt", &size);
}

const char* EncodingName(ControlEncoding e) {
  switch (e) {
    case ControlEncoding::kCp437:
      break;
    case ControlEncoding::kUtf8:
      return "UTF-8";
    case ControlEncoding::kUtf8Mark:
      return "UTF-8 with a byte-order mark";
    case ControlEncoding::kUtf16Le:
      return "UTF-16 (little-endian)";
    case ControlEncoding::kUtf16Be:
      return "UTF-16 (big-endian)";
  }
  return "code page 437";
}

namespace {

// Checks, a byte at a time, that bytes above 0x7F form UTF-8 sequences (no
// overlong forms, no surrogates, nothing above U+10FFFF).
class Utf8Check {
 public:
  void Take(uint8_t b) {
    if (!valid_) return;
    if (need_ > 0) {
      if (b < low_ || b > high_) {
        valid_ = false;
        return;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (--need_ == 0) any_ = true;
      return;
    }
    if (b < 0x80) return;
    low_ = 0x80;
    high_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
  // Whether the text ended as UTF-8 with at least one sequence in it.
  bool IsUtf8() const { return valid_ && need_ == 0 && any_; }

 private:
  bool valid_ = true;
  bool any_ = false;
  int need_ = 0;
  uint8_t low_ = 0x80;
  uint8_t high_ = 0xBF;
};

// The encoding that the first bytes mark, if any.
ControlEncoding MarkedEncoding(const uint8_t* b, size_t n) {
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return ControlEncoding::kUtf16Le;
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return ControlEncoding::kUtf16Be;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return ControlEncoding::kUtf8Mark;
  return ControlEncoding::kCp437;
}

bool IsUtf16(ControlEncoding e) {
  return e == ControlEncoding::kUtf16Le || e == ControlEncoding::kUtf16Be;
}

// Writes a code point as UTF-8 into out; its length.
int EncodeUtf8(uint32_t cp, uint8_t out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

constexpr int32_t kReplacement = 0xFFFD;
constexpr uint8_t kQuote = '"';

}  // namespace

ControlCopy KeepControlText(const OpenFile& f, uint8_t* copy, size_t cap) {
  ControlCopy kept;
  kept.Bytes = copy;
  BufferedReader in(f);
  size_t seen = 0;
  uint8_t first[3] = {};
  Utf8Check utf8;
  bool utf16 = false;
  while (!in.AtEnd(TALVERO_HERE)) {
    const uint8_t b = in.NextByte(TALVERO_HERE);
    if (seen < 3) {
      first[seen] = b;
      // A Ctrl-Z byte may be half of a UTF-16 character: that text ends
      // only at the character Ctrl-Z.
      if (seen == 1) utf16 = IsUtf16(MarkedEncoding(first, 2));
    }
    if (b == kCtrlZ && !utf16) break;
    if (seen < cap) copy[seen] = b;
    ++seen;
    utf8.Take(b);
  }
  kept.Length = seen < cap ? seen : cap;
  kept.Whole = seen <= cap;
  kept.Encoding = MarkedEncoding(first, seen < 3 ? seen : 3);
  if (kept.Encoding == ControlEncoding::kCp437 && utf8.IsUtf8()) {
    kept.Encoding = ControlEncoding::kUtf8;
  }
  return kept;
}

ControlText::ControlText(const OpenFile& f, ControlEncoding e) : in_(f), encoding_(e) {
  SkipMark();
}

ControlText::ControlText(const ControlCopy& copy)
    : in_(OpenFile()), encoding_(copy.Encoding), copy_(copy.Bytes), copy_end_(copy.Length) {
  SkipMark();
}

void ControlText::SkipMark() {
  int mark = 0;
  if (encoding_ == ControlEncoding::kUtf8Mark) mark = 3;
  if (IsUtf16(encoding_)) mark = 2;
  for (int i = 0; i < mark; ++i) (void)NextByte();
}

bool ControlText::AtEnd() {
  int b = Next();
  if (b < 0) return true;
  held_ = b;
  return false;
}

ShortString ControlText::ReadLine() {
  ShortString line;
  cut_ = false;
  for (;;) {
    int b = Next();
    if (b < 0 || b == kLf) break;
    if (b == kCr) {
      int after = Next();
      if (after >= 0 && after != kLf) held_ = after;
      break;
    }
    if (line.length() == ShortString::kMax) cut_ = true;
    line.AppendByte(static_cast<uint8_t>(b));  // past 255 bytes, dropped
  }
  return line;
}

int ControlText::NextByte() {
  if (copy_ != nullptr) return copy_pos_ < copy_end_ ? copy_[copy_pos_++] : -1;
  if (in_.AtEnd(TALVERO_HERE)) return -1;
  return in_.NextByte(TALVERO_HERE);
}

int ControlText::Next() {
  if (held_ >= 0) {
    int b = held_;
    held_ = -1;
    return b;
  }
  if (pending_at_ < pending_count_) return pending_[pending_at_++];
  if (ended_) return -1;
  int b;
  if (!IsUtf16(encoding_)) {
    b = NextByte();
  } else {
    const int32_t cp = NextCodePoint();
    if (cp < 0 || cp == kCtrlZ) {
      b = -1;
    } else {
      uint8_t bytes[4];
      const int n = EncodeUtf8(static_cast<uint32_t>(cp), bytes);
      b = bytes[0];
      for (int i = 1; i < n; ++i) pending_[i - 1] = bytes[i];
      pending_count_ = n - 1;
      pending_at_ = 0;
    }
  }
  if (b < 0 || b == kCtrlZ) {
    ended_ = true;
    return -1;
  }
  return b;
}

int32_t ControlText::NextUnit() {
  if (held_unit_ >= 0) {
    const int32_t u = held_unit_;
    held_unit_ = -1;
    return u;
  }
  const int first = NextByte();
  if (first < 0) return -1;
  const int second = NextByte();
  if (second < 0) return -1;  // an odd last byte is dropped
  return encoding_ == ControlEncoding::kUtf16Be ? (first << 8 | second) : (second << 8 | first);
}

int32_t ControlText::NextCodePoint() {
  const int32_t u = NextUnit();
  if (u < 0) return -1;
  if (u >= 0xDC00 && u <= 0xDFFF) return kReplacement;
  if (u < 0xD800 || u > 0xDBFF) return u;
  // A half of a pair: the next unit must be the other half; a unit that is
  // not is read again as a character of its own.
  const int32_t low = NextUnit();
  if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
  held_unit_ = low;
  return kReplacement;
}

OpenFile ReopenControlFile(const ShortString& name) {
  OpenFile f{kNoFile, name};
  if (Sys().OpenText(name, &f.Handle)) return OpenFile();
  return f;
}

void CloseReopenedControlFile(const OpenFile& f) { CloseOrDie(f, TALVERO_HERE); }

ShortString NameOfText(const ShortString& text, ControlEncoding encoding, int* lost) {
  if (encoding == ControlEncoding::kCp437) return text;
  // Each UTF-8 sequence becomes its code page 437 byte or "?"; a byte that
  // begins no whole sequence (a line cut at 255 bytes) is one "?" too.
  ShortString out;
  int i = 1;
  while (i <= text.length()) {
    const uint8_t b = text.at(i);
    int more = 0;
    uint32_t cp = b;
    if (b >= 0xC0 && b <= 0xDF) {
      more = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF7) {
      more = 3;
      cp = b & 0x07;
    } else if (b >= 0x80) {
      more = -1;
    }
    bool whole = more >= 0 && i + more <= text.length();
    for (int k = 1; whole && k <= more; ++k) {
      const uint8_t c = text.at(i + k);
      if ((c & 0xC0) != 0x80) whole = false;
      cp = cp << 6 | (c & 0x3F);
    }
    uint8_t byte = '?';
    if (!whole || !Cp437OfCodePoint(cp, &byte)) {
      byte = '?';
      ++*lost;
    }
    out.AppendByte(byte);
    i += whole ? more + 1 : 1;
  }
  return out;
}

ShortString PathOfText(const ShortString& text, ControlEncoding encoding, int* lost) {
  if (encoding == ControlEncoding::kCp437) return text;
  ShortString name;
  *lost += Sys().NameOfUtf8(text, &name);
  return name;
}

namespace {

// The path whose word is word `n` of the line: that word as a single-word
// argument is cut, or, when it begins with a double quote that another one
// closes, what stands between the two.
void TakePath(const ShortString& line, uint8_t n, ControlEncoding encoding, ControlLine* c) {
  c->PathStart = WordStart(1, n, line);
  ShortString path = ExtractWords(n, 1, line);
  if (c->PathStart != 0 && line.at(c->PathStart) == kQuote) {
    int close = 0;
    for (int i = c->PathStart + 1; i <= line.length() && close == 0; ++i) {
      if (line.at(i) == kQuote) close = i;
    }
    if (close != 0) {
      path = Substring(line, c->PathStart + 1, close - c->PathStart - 1);
      c->Quoted = true;
    } else {
      c->OpenQuote = true;
    }
  }
  c->Argument = PathOfText(path, encoding, &c->Lost);
}

}  // namespace

ControlLine ParseControlLine(const ShortString& line, ControlEncoding encoding) {
  ControlLine c;
  if (LeftPart(1, TrimChar('B', ' ', line)) == ShortString(";")) return c;

  // Arguments are cut from the line as read: a word that is the last of
  // the line keeps the spaces that end the line.
  int keyword_lost = 0;
  c.Keyword = NameOfText(UpperText(ExtractWords(1, 1, line)), encoding, &keyword_lost);
  if (c.Keyword == ShortString("LASTCALL")) {
    c.Kind = ControlKeyword::kLastCall;
    TakePath(line, 2, encoding, &c);
  } else if (c.Keyword == ShortString("VELMOX") || c.Keyword == ShortString("BINKD")) {
    c.Kind = c.Keyword == ShortString("VELMOX") ? ControlKeyword::kVelmox : ControlKeyword::kBinkd;
    c.Number = ExtractWords(2, 1, line);
    c.LineNumber = static_cast<int16_t>(TextToNum(c.Number));
    TakePath(line, 3, encoding, &c);
  } else if (c.Keyword == ShortString("BBS")) {
    c.Kind = ControlKeyword::kBbs;
    c.Argument = NameOfText(ExtractWords(2, static_cast<uint8_t>(WordCount(line) - 1), line),
                            encoding, &c.Lost);
  } else if (c.Keyword == ShortString("TEXTPATH")) {
    c.Kind = ControlKeyword::kTextPath;
    TakePath(line, 2, encoding, &c);
  } else if (TrimChar('R', ' ', c.Keyword) == ShortString("HIDE")) {
    // The name is cut as BBS cuts it; the spaces around it do not count
    // when it is compared (hidden_callers.h). "HIDE" with nothing but spaces
    // behind it is a HIDE line without a name, which says it hides nothing.
    c.Kind = ControlKeyword::kHide;
    c.Argument = NameOfText(ExtractWords(2, static_cast<uint8_t>(WordCount(line) - 1), line),
                            encoding, &c.Lost);
  } else if (c.Keyword == ShortString("STATS")) {
    c.Kind = ControlKeyword::kStats;
  } else if (c.Keyword == ShortString("HTMLPATH")) {
    c.Kind = ControlKeyword::kHtmlPath;
    TakePath(line, 2, encoding, &c);
  } else if (c.Keyword == ShortString("COLLAPSE")) {
    c.Kind = ControlKeyword::kCollapse;
    c.Number = ExtractWords(2, 1, line);
  } else if (c.Keyword == ShortString("LINE")) {
    c.Kind = ControlKeyword::kLine;
    c.Number = ExtractWords(2, 1, line);
    // The label is shown as a name is: in code page 437.
    c.Argument =
        TrimChar('B', ' ',
                 NameOfText(ExtractWords(3, static_cast<uint8_t>(WordCount(line) - 2), line),
                            encoding, &c.Lost));
  } else {
    c.Kind = ControlKeyword::kUnknown;
  }
  return c;
}

bool ReadWholeNumber(const ShortString& word, uint32_t max, uint32_t* value) {
  const ShortString digits = TrimChar('B', ' ', word);
  if (digits.empty()) return false;
  uint32_t n = 0;
  for (int i = 1; i <= digits.length(); ++i) {
    const uint8_t b = digits.at(i);
    if (b < '0' || b > '9') return false;
    n = n * 10 + (b - '0');
    if (n > max) return false;
  }
  *value = n;
  return true;
}

void CompleteTextPath(ShortString* text_path) {
  if (!text_path->empty() && text_path->last() != kSlash && text_path->last() != kDosSeparator) {
    text_path->AppendByte(kSeparator);
  }
}

}  // namespace talvero
