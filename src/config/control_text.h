// The rules by which TALVERO.CTL is read, in one place for the run
// (control_file.h) and for talvero --check (control_check.h), so that the
// check reports exactly what a run does.
//
// A line ends at CR, and an LF right after the CR belongs to that line end;
// an LF alone is an ordinary byte of the line. The text ends at the end of
// the file or at the first Ctrl-Z. Of a line longer than 255 bytes the first
// 255 count and the rest is skipped. Words are runs of bytes other than the
// space; arguments are cut from the line as read, so a word that is the last
// of the line keeps the spaces that end the line.
#ifndef TALVERO_CONFIG_CONTROL_TEXT_H_
#define TALVERO_CONFIG_CONTROL_TEXT_H_

#include <cstdint>

#include "platform/buffered_reader.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

// The separator in the names this system shows, as a text: "\\" on
// Windows, "/" on Linux. Messages and reports write paths with it alone.
#ifdef _WIN32
#define TALVERO_SEPARATOR "\\"
#else
#define TALVERO_SEPARATOR "/"
#endif

// The program directory's limit, its closing "/" included.
constexpr int kProgramDirectoryMax = 67;

// The directory of the program's own path, up to and including its last
// "/", cut to 67 bytes; empty when the path is unknown or holds no "/".
// *full_length, when given, is its length before the cut.
[[nodiscard]] BoundedString<kProgramDirectoryMax> ProgramDirectory(size_t* full_length = nullptr);

// The control file's name: the program directory, a "/" when it lacks one
// and there is room, then "TALVERO.CTL".
[[nodiscard]] ShortString ControlFileName(const BoundedString<kProgramDirectoryMax>& dir);

// What fits a sysop whose TALVERO.CTL is not found: to put one in the
// program directory; to start the program by a link in the node's
// directory, as the program directory is one where programs are installed
// and no node belongs (/usr/bin/ and the like); or to install it in a
// shorter directory, as this one was cut at 67 bytes.
enum class MissingControlAdvice : uint8_t { kCopyExample, kLinkFromNode, kDirectoryTooLong };
[[nodiscard]] MissingControlAdvice AdviseOnMissingControlFile(
    const BoundedString<kProgramDirectoryMax>& dir, size_t full_length);

// Room for a copy of the control text in memory, so that it can be read a
// second time (the HIDE names are taken before any line acts) also when the
// file is a pipe, which gives its bytes once. A longer text is read from
// its file again.
constexpr size_t kControlCopyMax = 64 * 1024;

// The control file's text, line by line. Reading failures end the run.
class ControlText {
 public:
  explicit ControlText(const OpenFile& f) : in_(f) {}
  // The text that an earlier reading kept whole (KeepCopy).
  ControlText(const uint8_t* copy, size_t n) : in_(OpenFile()), copy_(copy), copy_end_(n) {}

  // Keeps each byte of the text, up to its end or its Ctrl-Z, in copy (room
  // for cap bytes) as it is read.
  void KeepCopy(uint8_t* copy, size_t cap) {
    keep_ = copy;
    keep_cap_ = cap;
  }
  // After the end of the text: whether the copy holds all of it, and its
  // length.
  bool copy_whole() const { return ended_ && kept_ <= keep_cap_; }
  size_t copied() const { return kept_ < keep_cap_ ? kept_ : keep_cap_; }

  bool AtEnd();
  ShortString ReadLine();

  // About the line ReadLine gave last: whether it held an LF that no CR
  // came right before (also in a part that was skipped), and whether it was
  // longer than 255 bytes.
  bool had_lone_lf() const { return lone_lf_; }
  bool was_cut() const { return cut_; }

 private:
  // The next byte of the text, or -1 at its end.
  int Next();

  BufferedReader in_;
  const uint8_t* copy_ = nullptr;  // reading a kept copy: its bytes
  size_t copy_end_ = 0;
  size_t copy_pos_ = 0;
  uint8_t* keep_ = nullptr;  // keeping a copy: where, its room, its bytes
  size_t keep_cap_ = 0;      // (kept_ passes keep_cap_ when it did not fit)
  size_t kept_ = 0;
  int held_ = -1;  // a byte looked at after a CR and given back
  bool ended_ = false;
  bool lone_lf_ = false;
  bool cut_ = false;
};

enum class ControlKeyword {
  kComment,
  kLastCall,
  kVelmox,
  kBbs,
  kTextPath,
  kHide,      // word 2 to the end of the line: a caller's name
  kHtmlPath,  // word 2: the directory of the screens' web pages
  kBinkd,     // word 2 the line number, word 3 to the end of the line the log
  kUnknown,
};

// What one line of the control file says.
struct ControlLine {
  ControlKeyword Kind = ControlKeyword::kComment;
  ShortString Keyword;     // word 1, upper-cased; empty for a comment
  ShortString Number;      // VELMOX, BINKD: word 2, as written
  int16_t LineNumber = 0;  // VELMOX, BINKD: TextToNum of word 2
  ShortString Argument;    // the path (LASTCALL, VELMOX, BINKD), the name (BBS, HIDE), the
                           // directory (TEXTPATH, HTMLPATH)
};

ControlLine ParseControlLine(const ShortString& line);

// TextPath as the run completes it: a "/" appended when it is not empty and
// ends in neither "/" nor "\" (within its 255 bytes).
void CompleteTextPath(ShortString* text_path);

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_TEXT_H_
