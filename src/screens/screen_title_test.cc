/*
 * Checks the title search on small screens, each given as raw bytes with the UTF-8 title expected
 * of it. The cases cover blank lines, colour codes, control bytes, clears, the fallback title and
 * the limit of the scan.
 */
#include "screens/screen_title.h"

#include <gtest/gtest.h>

#include <string>

namespace talvero {
namespace {

std::string Title(const std::string& screen) {
  // Static and reused, so each case starts with the title of the one before still in it, which the
  // search has to reset.
  static PageTitle title;
  FindScreenTitle(reinterpret_cast<const uint8_t*>(screen.data()), screen.size(), &title);
  return std::string(title.Text, title.Length);
}

TEST(ScreenTitleTest, TheTitleIsTheFirstLineThatShowsSomething) {
  // The last two cases test the 1024-byte limit: after 1100 spaces "late" is out of reach, and
  // after 1020 only four bytes are left, so "abcdefgh" gives "abcd".
  static const struct {
    const char* Name;
    std::string Screen;
    std::string Title;
  } kCases[] = {
      {"today's screen",
       "\r\n \x0b[0B"
       "Calls todays at Nordlys BBS\r\n\r\n rest",
       "Calls todays at Nordlys BBS"},
      {"the welcome screen clears first",
       "\x0c\r\n \x0b[0B"
       "Last 12 calls to Board\r\n",
       "Last 12 calls to Board"},
      {"spaces around it go", "   \r\n  \x0b[0B  Board  \x0b[09  \r\n", "Board"},
      {"code page 437 as Unicode", "\x0b[0B\x94rjan \xc4\xfe\r\n",
       "\xc3\xb6rjan \xe2\x94\x80\xe2\x96\xa0"},
      {"control bytes as the viewer shows them",
       " Calls todays at A\x07"
       "B\x01\x1b\x7f\r\n",
       "Calls todays at A^GB^A^[^?"},
      {"a ^K that starts no code", " \x0b[0Bat \x0b[xy\r\n", "at ^K[xy"},
      {"markup stays text here", " <b>&\"</b>\r\n", "<b>&\"</b>"},
      {"a clear ends a line", " one\x0ctwo\r\n", "one"},
      {"nothing that shows", "\r\n \x0b[0B  \r\n\x0c", kNoTitle},
      {"an empty screen", "", kNoTitle},
      {"a last line without line end", "\r\n Board", "Board"},
      {"only the scanned part counts", std::string(1100, ' ') + "late\r\n", kNoTitle},
      {"a line cut by the scan", std::string(1020, ' ') + "abcdefgh", "abcd"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Title(c.Screen), c.Title) << c.Name;
}

}  // namespace
}  // namespace talvero
