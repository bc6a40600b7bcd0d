// Renders a screen file (TODAYS.ASC, WELCOME1.ASC, YSTERDAY.ASC) as the BBS
// shows it to a caller, for a Linux terminal, as plain text, or as HTML.
// The file's format is told in screens/screen_decoder.h; no control byte
// ever reaches the output raw.
//
// The renderer is fed the file in pieces of any size; the program's screen
// decoder reads the codes, one cut between two pieces too, so a file of any
// length streams through.
#ifndef TALVERO_TOOLS_VIEW_SCREEN_RENDER_H_
#define TALVERO_TOOLS_VIEW_SCREEN_RENDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/html_page.h"
#include "screens/screen_decoder.h"
#include "screens/screen_html.h"

namespace talvero::view {

// Where the rendered screen goes.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void Write(const std::string& text) = 0;
  // The screen's ^A, in the terminal style only: everything written so far
  // must be shown, then the caller's Enter awaited.
  virtual void Pause() = 0;
};

enum class RenderStyle {
  kAnsi,   // ANSI SGR colours, ^L clears the screen, ^A pauses
  kPlain,  // the text alone: no escape sequences, no pauses
  kHtml,   // the body of one file for the HTML page (see HtmlPageStart),
           // by the program's own renderer (screens/screen_html.h)
};

class ScreenRenderer : private ScreenEvents {
 public:
  ScreenRenderer(RenderStyle style, ScreenSink* sink);
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;

  // Every control byte but the CR LF line ends is shown in caret notation,
  // screen codes too: for a file that is not a screen (talvero-view --force).
  void ShowEveryControlByte();

  void Feed(const uint8_t* bytes, size_t n);
  // The end of the file: completes a code cut short, resets the colours and
  // ends the last line.
  void Finish();

 private:
  // The screen's events, as the program's decoder reads them from the
  // bytes, in the terminal and the plain style.
  void Text(uint8_t b) override;
  void Control(uint8_t b) override;
  void Attribute(uint8_t a) override;
  void NewLine() override;
  void Clear() override;
  void Pause() override;

  void ApplyAttribute();
  void DropAttribute();

  // The HTML style hands its output to the sink through this.
  class HtmlSink : public PageSink {
   public:
    explicit HtmlSink(ScreenSink* to) : to_(to) {}
    void Put(const char* bytes, size_t n) override { to_->Write(std::string(bytes, n)); }

   private:
    ScreenSink* to_;
  };

  RenderStyle style_;
  ScreenSink* sink_;
  ScreenDecoder decoder_;
  uint8_t attribute_ = 0x07;      // in force for the next text
  bool attribute_shown_ = false;  // the output carries attribute_ now
  bool at_line_start_ = true;
  std::string out_;
  HtmlSink html_sink_;
  ScreenHtml html_;
};

// Whether the beginning of a file looks like a screen file: false, with the
// reason in *why, when more than a quarter of its bytes are control bytes
// other than the line ends and the screen codes (^A, ^K, ^L) and the tab.
// A NUL is one of those control bytes, no more: a run writes the BBS name
// into its screens as the control file gives it, NUL bytes and all.
bool LooksLikeScreen(const uint8_t* bytes, size_t n, const char** why);

// The SGR escape sequence of a PC text attribute: bits 0-3 the foreground
// (16 colours), bits 4-6 the background (8 colours), bit 7 blink.
std::string AnsiAttribute(uint8_t attribute);

// The HTML page around the screens, the program's own (screens/html_page.h):
// a standalone page with the DOS 16-colour palette, a monospace font and
// 80-column screens, without external resources. Between HtmlPageStart and
// HtmlPageEnd come, for each file, HtmlFileHeading and the renderer's kHtml
// output.
std::string HtmlPageStart(const std::string& title);
std::string HtmlFileHeading(const std::string& name);
std::string HtmlPageEnd();

// The page's title for these files: the title line of a single screen file,
// as the program's page of that screen has it; "TALVERO screens" for
// several files.
std::string HtmlPageTitle(const std::vector<std::string>& files);

using talvero::DosColour;

}  // namespace talvero::view

#endif  // TALVERO_TOOLS_VIEW_SCREEN_RENDER_H_
