// A screen file as a web page: one standalone HTML5 page in UTF-8 that shows
// the screen as the BBS shows it to a caller, the one renderer of both the
// run's pages (TODAYS.HTM, WELCOME1.HTM, YSTERDAY.HTM) and talvero-view
// --html.
//
// A screen file is code page 437 with the BBS's control codes: ^K[XX (0x0B,
// "[", two upper-case hexadecimal digits) sets the PC text attribute XX
// (first digit background, second foreground), ^A (0x01) waits until the
// caller presses Enter, ^L (0x0C) clears the screen; lines end in CR LF.
// Every other control byte, and a ^K that does not start a colour code, is
// shown visibly in caret notation (^X). Code page 437 becomes Unicode
// characters, colours become CSS classes of the DOS 16-colour palette, and
// every byte of the screen, the title and the heading is escaped: nothing
// in a screen (a caller's name, the BBS name) can become markup. The page
// holds no script and loads nothing.
//
// A page is, in this order: PutPageStart (the title), for each screen
// PutFileHeading and the output of a ScreenHtml fed the screen's bytes,
// then PutPageEnd. Nothing here allocates: the output goes through a fixed
// buffer to a PageSink, so the run writes its pages as it writes its
// screens.
#ifndef TALVERO_SCREENS_HTML_PAGE_H_
#define TALVERO_SCREENS_HTML_PAGE_H_

#include <cstddef>
#include <cstdint>

namespace talvero {

// The control bytes a screen file holds (see above).
constexpr uint8_t kPause = 0x01;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kColourCode = 0x0B;
constexpr uint8_t kClearScreen = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;

// Where a page's bytes go.
class PageSink {
 public:
  virtual void Put(const char* bytes, size_t n) = 0;

 protected:
  ~PageSink() = default;
};

// The page's title is the first line of the screen that shows something,
// as a caller sees it, without the spaces around it: the screen's own title
// line, with the BBS name ("Calls todays at Nordlys BBS"). Only the
// screen's first kTitleScanBytes bytes are looked at, so the run and the
// viewer find the same title; without a line that shows something in them
// it is kNoTitle.
constexpr size_t kTitleScanBytes = 1024;
constexpr char kNoTitle[] = "TALVERO screen";

// A title as UTF-8 text (not yet escaped for HTML).
struct PageTitle {
  // A screen line is at most 255 bytes of the scan; each shows as at most
  // three bytes of UTF-8.
  static constexpr size_t kMax = 3 * kTitleScanBytes;
  char Text[kMax];
  size_t Length = 0;
};

// The title of a screen that begins with these bytes (any length; only the
// first kTitleScanBytes count).
void FindScreenTitle(const uint8_t* bytes, size_t n, PageTitle* title);

// The page up to its <body>: the title (UTF-8 text, escaped here) and the
// style sheet.
void PutPageStart(PageSink* sink, const char* title, size_t n);
// The heading over one screen: a file's name, bytes of any kind. A name
// that is valid UTF-8 is shown as it is; any other is shown as the
// program's console shows names, each byte of 0x80 and above as its code
// page 437 character. A control character shows as "?".
void PutFileHeading(PageSink* sink, const uint8_t* name, size_t n);
void PutPageEnd(PageSink* sink);

// The events of a screen's bytes as the BBS shows them.
class ScreenEvents {
 public:
  virtual void Text(uint8_t b) = 0;       // a byte shown as its character
  virtual void Control(uint8_t b) = 0;    // a control byte, shown as ^X
  virtual void Attribute(uint8_t a) = 0;  // the text after it in attribute a
  virtual void NewLine() = 0;             // CR LF
  virtual void Clear() = 0;               // ^L
  virtual void Pause() = 0;               // ^A

 protected:
  ~ScreenEvents() = default;
};

// Reads a screen's bytes, in pieces of any size, into ScreenEvents: a code
// cut between two pieces is completed from the next.
class ScreenDecoder {
 public:
  explicit ScreenDecoder(ScreenEvents* events) : events_(events) {}

  // Every control byte but the CR LF line ends is shown in caret notation,
  // screen codes too: for a file that is not a screen.
  void ShowEveryControlByte() { every_control_visible_ = true; }
  void Feed(const uint8_t* bytes, size_t n);
  // The end of the file: a code cut short is shown as the bytes it is.
  void Finish();

 private:
  enum class State : uint8_t { kText, kAfterCr, kAfterK, kAfterBracket, kAfterDigit };
  void Byte(uint8_t b);
  void AbandonCode();

  ScreenEvents* events_;
  bool every_control_visible_ = false;
  State state_ = State::kText;
  uint8_t held_[2] = {0, 0};  // "[" and the first digit of a colour code
  int held_count_ = 0;
};

// The HTML of one screen: its <pre> blocks, one for each stretch between
// two clearings of the screen.
class ScreenHtml : private ScreenEvents {
 public:
  explicit ScreenHtml(PageSink* sink) : sink_(sink), decoder_(this) {}
  ScreenHtml(const ScreenHtml&) = delete;
  ScreenHtml& operator=(const ScreenHtml&) = delete;

  void ShowEveryControlByte() { decoder_.ShowEveryControlByte(); }
  void Feed(const uint8_t* bytes, size_t n);
  // The end of the screen: closes what is open and hands on the rest.
  void Finish();

 private:
  void Text(uint8_t b) override;
  void Control(uint8_t b) override;
  void Attribute(uint8_t a) override;
  void NewLine() override;
  void Clear() override;
  void Pause() override;

  void Put(const char* text);
  void Put(const char* bytes, size_t n);
  void Flush();
  void OpenBlock();
  void ApplyAttribute();
  void DropAttribute();

  PageSink* sink_;
  ScreenDecoder decoder_;
  uint8_t attribute_ = 0x07;      // in force for the next text
  bool attribute_shown_ = false;  // the output carries attribute_ now
  bool block_open_ = false;       // a <pre> block is open
  int blocks_ = 0;                // blocks so far
  size_t used_ = 0;
  char out_[4096];
};

// The DOS palette colour of a 4-bit colour number, as "#RRGGBB".
const char* DosColour(int colour);

}  // namespace talvero

#endif  // TALVERO_SCREENS_HTML_PAGE_H_
