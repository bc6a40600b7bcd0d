// The title of a screen, for the page that shows it (html_page.h): the
// first line of the screen that shows something, as a caller sees it,
// without the spaces around it. That is the screen's own title line, with
// the BBS name ("Calls todays at Nordlys BBS").
#ifndef TALVERO_SCREENS_SCREEN_TITLE_H_
#define TALVERO_SCREENS_SCREEN_TITLE_H_

#include <cstddef>
#include <cstdint>

namespace talvero {

// Only the screen's first kTitleScanBytes bytes are looked at, so the run
// and the viewer find the same title; without a line that shows something
// in them it is kNoTitle.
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

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREEN_TITLE_H_
