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

// The control file's text, line by line. Reading failures end the run.
class ControlText {
 public:
  explicit ControlText(FileHandle f) : in_(f) {}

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
  int held_ = -1;  // a byte looked at after a CR and given back
  bool ended_ = false;
  bool lone_lf_ = false;
  bool cut_ = false;
};

enum class ControlKeyword { kComment, kLastCall, kVelmox, kBbs, kTextPath, kUnknown };

// What one line of the control file says.
struct ControlLine {
  ControlKeyword Kind = ControlKeyword::kComment;
  ShortString Keyword;     // word 1, upper-cased; empty for a comment
  ShortString Number;      // VELMOX: word 2, as written
  int16_t LineNumber = 0;  // VELMOX: TextToNum of word 2
  ShortString Argument;    // the path (LASTCALL, VELMOX), the name (BBS), the directory (TEXTPATH)
};

ControlLine ParseControlLine(const ShortString& line);

// TextPath as the run completes it: a "/" appended when it is not empty and
// ends in neither "/" nor "\" (within its 255 bytes).
void CompleteTextPath(ShortString* text_path);

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_TEXT_H_
