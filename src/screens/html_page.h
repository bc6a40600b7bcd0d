// A screen file as a web page: one standalone HTML5 page in UTF-8 that shows
// one or more screens as the BBS shows them to a caller, the one page of
// both the run's pages (TODAYS.HTM, WELCOME1.HTM, YSTERDAY.HTM) and
// talvero-view --html. This unit holds the frame of the page: its start
// with the title and the style sheet of the DOS 16-colour palette, the
// heading over each screen, and its end.
//
// A page is, in this order: PutPageStart (the title: screen_title.h), for
// each screen PutFileHeading (PutBoardHeading on the run's pages) and the output of a ScreenHtml
// fed the screen's bytes (screen_html.h), then PutPageEnd. Every byte of a screen, the title and
// the heading is escaped: nothing in a screen (a caller's name, the BBS name) can become markup.
// The page holds no script and loads nothing. Nothing here allocates: the output goes to a
// PageSink, so the run writes its pages as it writes its screens.
#ifndef TALVERO_SCREENS_HTML_PAGE_H_
#define TALVERO_SCREENS_HTML_PAGE_H_

#include <cstddef>
#include <cstdint>

namespace talvero {

// Where a page's bytes go.
class PageSink {
 public:
  virtual void Put(const char* bytes, size_t n) = 0;

 protected:
  ~PageSink() = default;
};

// The page up to its <body>: the title (UTF-8 text, escaped here) and the
// style sheet.
void PutPageStart(PageSink* sink, const char* title, size_t n);
// The heading over one screen: a file's name, bytes of any kind. A name
// that is valid UTF-8 is shown as it is; any other is shown as the
// program's console shows names, each byte of 0x80 and above as its code
// page 437 character. A control character shows as "?".
void PutFileHeading(PageSink* sink, const uint8_t* name, size_t n);
void PutPageEnd(PageSink* sink);

// One of the links among the run's pages.
struct PageLink {
  const char* Href;  // the page's file name, beside this page
  const char* Text;
  bool Here;    // this page: shown as text, not as a link
  bool Exists;  // the page is there to link to
};

// The heading of one of the run's pages in place of PutFileHeading: the BBS
// name (code page 437 bytes, or UTF-8; none when empty) over the screen's
// title (UTF-8), when the page was made ("updated 14:05"), and the links to
// the pages that exist, this page's name as text among them.
void PutBoardHeading(PageSink* sink, const uint8_t* bbs, size_t bbs_length, const char* title,
                     size_t title_length, const char* updated, const PageLink* links, int count);

// The DOS palette colour of a 4-bit colour number, as "#RRGGBB".
const char* DosColour(int colour);

}  // namespace talvero

#endif  // TALVERO_SCREENS_HTML_PAGE_H_
