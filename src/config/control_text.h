// The rules by which TALVERO.CTL is read, in one place for the run
// (control_file.h), for talvero --check (control_check.h) and for
// talvero-schedule, so that the check reports exactly what a run does.
//
// A line ends at CR, at LF, or at CR LF (one line end). The text ends at the
// end of the file or at the first Ctrl-Z. Of a line longer than 255 bytes
// the first 255 count and the rest is skipped. Words are runs of bytes
// other than the space; arguments are cut from the line as read, so a word
// that is the last of the line keeps the spaces that end the line. A path
// that begins with a double quote runs to the next double quote, spaces
// included. A file in UTF-8 or UTF-16 is read in that encoding: its names
// (BBS, HIDE) are turned into code page 437, a character that code page
// lacks becoming "?"; its paths keep their characters (platform.h,
// NameOfUtf8).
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

// Whether a file of the control file's name with ".txt" behind it is there,
// as an editor that adds that ending to what it saves leaves it.
[[nodiscard]] bool HasTxtTwin(const ShortString& control_file);

// Room for a copy of the control text in memory, so that it can be read
// again (its encoding is known only once all of it was seen, and the HIDE
// names are taken before any line acts) also when the file is a pipe, which
// gives its bytes once. A longer text is read from its file again.
constexpr size_t kControlCopyMax = 64 * 1024;

// How the control file is written. UTF-16 is told by its byte-order mark;
// UTF-8 by its mark, or by every byte above 0x7F forming UTF-8 sequences
// with at least one such sequence there; any other text is code page 437.
enum class ControlEncoding : uint8_t { kCp437, kUtf8, kUtf8Mark, kUtf16Le, kUtf16Be };

// The encoding's name as talvero --check tells it.
[[nodiscard]] const char* EncodingName(ControlEncoding e);

// The control text's bytes as the first reading kept them (up to the first
// Ctrl-Z, and for UTF-16 to the end of the file): all of them when `Whole`,
// else only their beginning (the text is then read from its file again).
struct ControlCopy {
  const uint8_t* Bytes = nullptr;
  size_t Length = 0;
  bool Whole = false;
  ControlEncoding Encoding = ControlEncoding::kCp437;
};

// Reads the open control file to its end once (the file stays open), keeping
// its bytes in copy (room for cap bytes) and telling its encoding.
[[nodiscard]] ControlCopy KeepControlText(const OpenFile& f, uint8_t* copy, size_t cap);

// The control file's text, line by line, in the encoding it is written in.
// A line comes as bytes: code page 437 as written, or for a text in UTF-8
// or UTF-16 its characters in UTF-8 (the byte-order mark left out).
// Reading failures end the run.
class ControlText {
 public:
  // Reads the file from its start; the encoding as KeepControlText told it.
  ControlText(const OpenFile& f, ControlEncoding e);
  // Reads the bytes that KeepControlText kept.
  explicit ControlText(const ControlCopy& copy);

  ControlEncoding encoding() const { return encoding_; }

  bool AtEnd();
  ShortString ReadLine();

  // Whether the line ReadLine gave last was longer than 255 bytes.
  bool was_cut() const { return cut_; }

 private:
  // The next byte of the file or the copy, or -1 at its end.
  int NextByte();
  // The next character of the text as a byte of its line (UTF-16 made
  // UTF-8), or -1 at the end of the text or at its Ctrl-Z.
  int Next();
  // UTF-16: the next unit, and the next character; -1 at the end.
  int32_t NextUnit();
  int32_t NextCodePoint();
  // Skips the byte-order mark of the encoding.
  void SkipMark();

  BufferedReader in_;
  ControlEncoding encoding_;
  const uint8_t* copy_ = nullptr;  // reading a kept copy: its bytes
  size_t copy_end_ = 0;
  size_t copy_pos_ = 0;
  uint8_t pending_[4] = {};  // the rest of a UTF-16 character's UTF-8 bytes
  int pending_count_ = 0;
  int pending_at_ = 0;
  int32_t held_unit_ = -1;  // a UTF-16 unit given back
  int held_ = -1;           // a byte looked at after a CR and given back
  bool ended_ = false;
  bool cut_ = false;
};

// Reads the control text once more, each line handed to each(&text): from
// the copy when it holds all of it, or from the file of that name again
// (nothing when it cannot be opened now).
OpenFile ReopenControlFile(const ShortString& name);
void CloseReopenedControlFile(const OpenFile& f);
template <typename Each>
void ReadControlTextAgain(const ControlCopy& copy, const ShortString& name, Each each) {
  if (copy.Whole) {
    ControlText text(copy);
    each(&text);
    return;
  }
  const OpenFile f = ReopenControlFile(name);
  if (f.Handle == kNoFile) return;
  {
    ControlText text(f, copy.Encoding);
    each(&text);
  }
  CloseReopenedControlFile(f);
}

enum class ControlKeyword {
  kComment,
  kLastCall,
  kVelmox,
  kBbs,
  kTextPath,
  kHide,      // word 2 to the end of the line: a caller's name
  kHtmlPath,  // word 2: the directory of the screens' web pages
  kStats,     // no argument: keep the call history (CALLDAYS.DAT)
  kBinkd,     // word 2 the line number, word 3 to the end of the line the log
  kCollapse,  // word 2: the minutes within which repeats fold into one row
  kLine,      // word 2 the line number, word 3 to the end of the line its label
  kUnknown,
};

// What one line of the control file says.
struct ControlLine {
  ControlKeyword Kind = ControlKeyword::kComment;
  ShortString Keyword;     // word 1, upper-cased; empty for a comment
  ShortString Number;      // VELMOX, BINKD, COLLAPSE, LINE: word 2, as written
  int16_t LineNumber = 0;  // VELMOX, BINKD: TextToNum of word 2
  ShortString Argument;    // the path (LASTCALL, VELMOX, BINKD), the name (BBS, HIDE), the
                           // directory (TEXTPATH, HTMLPATH), as the program uses it; the
                           // label (LINE, without the spaces around it)
  uint8_t PathStart = 0;   // where the path's word begins in the line; 0 when there is none
  bool Quoted = false;     // the path was written in double quotes
  bool OpenQuote = false;  // its word begins with a double quote that no other closes:
                           // read as the word it is, quote included
  int Lost = 0;            // characters of the argument that code page 437 (a name) or
                           // the file system's names (a path) cannot hold, each now "?"
};

// What the line says, in the encoding it was read in (ControlText).
ControlLine ParseControlLine(const ShortString& line,
                             ControlEncoding encoding = ControlEncoding::kCp437);

// A name in the line's encoding as the screens show it: code page 437, a
// character it lacks becoming "?" (counted in *lost).
[[nodiscard]] ShortString NameOfText(const ShortString& text, ControlEncoding encoding, int* lost);
// A path in the line's encoding as the file system is given it.
[[nodiscard]] ShortString PathOfText(const ShortString& text, ControlEncoding encoding, int* lost);

// The value of a word of decimal digits alone (the spaces around it do not
// count) when it is at most max; false for any other word.
[[nodiscard]] bool ReadWholeNumber(const ShortString& word, uint32_t max, uint32_t* value);

// TextPath as the run completes it: a "/" appended when it is not empty and
// ends in neither "/" nor "\" (within its 255 bytes).
void CompleteTextPath(ShortString* text_path);

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_TEXT_H_
