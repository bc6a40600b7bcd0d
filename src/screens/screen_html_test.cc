#include "screens/screen_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/string_page_sink.h"

namespace talvero {
namespace {

// The HTML of a screen fed in pieces of `piece` bytes (0: all at once).
std::string Html(const std::string& screen, size_t piece = 0) {
  StringSink sink;
  ScreenHtml html(&sink);
  const auto* bytes = reinterpret_cast<const uint8_t*>(screen.data());
  if (piece == 0) piece = screen.size() + 1;
  for (size_t at = 0; at < screen.size(); at += piece) {
    html.Feed(bytes + at, std::min(piece, screen.size() - at));
  }
  html.Finish();
  return sink.Out;
}

// A screen in pieces of any size, and a screen whose page is many times the
// renderer's own buffer, come out as one piece of it does.
TEST(ScreenHtmlTest, AnyPiecesGiveThePageOfTheWholeScreen) {
  std::string screen = "\x0c\r\n \x0b[0BLast 12 calls to <Board>\r\n";
  for (int i = 0; i < 400; ++i) {
    screen += " \x0b[0910:00-10:05 \x0b[0BCaller " + std::to_string(i) + " & \"Co\"\x0b";
    screen += i % 7 == 0 ? "\x0b[1E\r\r\n" : "\r\n";
  }
  screen += " \x0b[0DPress [Enter]\x01\x0c";
  const std::string whole = Html(screen);
  ASSERT_GT(whole.size(), 40000u);
  for (size_t piece : {1, 2, 3, 5, 7, 4096, 4097}) EXPECT_EQ(Html(screen, piece), whole) << piece;
  EXPECT_EQ(whole.find("<Board>"), std::string::npos);
  EXPECT_NE(whole.find("&lt;Board&gt;"), std::string::npos);
}

TEST(ScreenHtmlTest, SpansAndBlocksOfASmallScreen) {
  EXPECT_EQ(Html(" \x0b[0BHi\x0b[9E!\r\nx\x01\x0c\x0c"
                 "after"),
            "<pre class=\"screen\">\n"
            "<span class=\"f7 b0\"> </span><span class=\"f11 b0\">Hi</span>"
            "<span class=\"f14 b1 k\">!</span>\n"
            "<span class=\"f14 b1 k\">x</span>"
            "<span class=\"pause\" title=\"^A: the BBS waits here for Enter\">_</span></pre>\n"
            "<div class=\"cleared\">^L: the screen is cleared</div>\n"
            "<pre class=\"screen\">\n"
            "<span class=\"f14 b1 k\">after</span></pre>\n");
  EXPECT_EQ(Html(""), "<pre class=\"screen\"></pre>\n");
}

}  // namespace
}  // namespace talvero
