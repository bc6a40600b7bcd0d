#include "screens/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace talvero {
namespace {

class StringSink : public PageSink {
 public:
  void Put(const char* bytes, size_t n) override { Out.append(bytes, n); }
  std::string Out;
};

std::string Title(const std::string& screen) {
  static PageTitle title;
  FindScreenTitle(reinterpret_cast<const uint8_t*>(screen.data()), screen.size(), &title);
  return std::string(title.Text, title.Length);
}

std::string Heading(const std::string& name) {
  StringSink sink;
  PutFileHeading(&sink, reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return sink.Out;
}

// Feeds a screen to a ScreenHtml or a ScreenDecoder in pieces of `piece`
// bytes (0: all at once), then finishes it.
template <typename Reader>
void FeedInPieces(Reader* reader, const std::string& screen, size_t piece) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(screen.data());
  if (piece == 0) piece = screen.size() + 1;
  for (size_t at = 0; at < screen.size(); at += piece) {
    reader->Feed(bytes + at, std::min(piece, screen.size() - at));
  }
  reader->Finish();
}

std::string Html(const std::string& screen, size_t piece = 0) {
  StringSink sink;
  ScreenHtml html(&sink);
  FeedInPieces(&html, screen, piece);
  return sink.Out;
}

// The decoder's events as text: a shown byte as itself, a control byte as
// ^X, an attribute as {XX}, and <NL>, <CLS>, <PAUSE>.
class EventLog : public ScreenEvents {
 public:
  void Text(uint8_t b) override { Out += static_cast<char>(b); }
  void Control(uint8_t b) override {
    Out += '^';
    Out += b == 0x7F ? '?' : static_cast<char>(b + 0x40);
  }
  void Attribute(uint8_t a) override {
    static const char kHex[] = "0123456789ABCDEF";
    Out += '{';
    Out += kHex[a >> 4];
    Out += kHex[a & 0x0F];
    Out += '}';
  }
  void NewLine() override { Out += "<NL>"; }
  void Clear() override { Out += "<CLS>"; }
  void Pause() override { Out += "<PAUSE>"; }
  std::string Out;
};

std::string Events(const std::string& screen, bool every_control, size_t piece) {
  EventLog log;
  ScreenDecoder decoder(&log);
  if (every_control) decoder.ShowEveryControlByte();
  FeedInPieces(&decoder, screen, piece);
  return log.Out;
}

TEST(HtmlPageTest, DecoderEventsOfAScreenAndOfAFileThatIsNone) {
  static const struct {
    const char* Name;
    std::string Bytes;
    std::string Screen;        // read as a screen
    std::string EveryControl;  // with every control byte shown
  } kCases[] = {
      {"colour codes", "\x0b[0Ba\x0b[9Eb", "{0B}a{9E}b", "^K[0Ba^K[9Eb"},
      {"pause and clear",
       "a\x01\x0c"
       "b",
       "a<PAUSE><CLS>b", "a^A^Lb"},
      {"CR LF and LF alone end a line", "a\r\nb\nc", "a<NL>b<NL>c", "a<NL>b<NL>c"},
      {"a carriage return alone", "a\rb", "a^Mb", "a^Mb"},
      {"a carriage return at the end", "a\r", "a^M", "a^M"},
      {"CR CR LF", "a\r\r\n", "a^M<NL>", "a^M<NL>"},
      {"other control bytes", std::string("\x07\x1b\0\x7f", 4), "^G^[^@^?", "^G^[^@^?"},
      {"^K without [", "\x0bQ", "^KQ", "^KQ"},
      {"lower-case digits are no colour code", "\x0b[0bX", "^K[0bX", "^K[0bX"},
      {"^K twice", "\x0b\x0b[0Bc", "^K{0B}c", "^K^K[0Bc"},
      {"a code broken by a control byte", "\x0b[0\x01", "^K[0<PAUSE>", "^K[0^A"},
      {"a code cut by the end", "\x0b[0", "^K[0", "^K[0"},
      {"^K at the end", "\x0b", "^K", "^K"},
      {"nothing", "", "", ""},
  };
  for (const auto& c : kCases) {
    for (size_t piece : {0, 1, 2}) {
      EXPECT_EQ(Events(c.Bytes, false, piece), c.Screen) << c.Name << " in pieces of " << piece;
      EXPECT_EQ(Events(c.Bytes, true, piece), c.EveryControl)
          << c.Name << " in pieces of " << piece;
    }
  }
}

TEST(HtmlPageTest, TheTitleIsTheFirstLineThatShowsSomething) {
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

TEST(HtmlPageTest, HeadingIsValidUtf8WhateverTheNameHolds) {
  static const struct {
    const char* Name;
    std::string FileName;
    std::string Shown;
  } kCases[] = {
      {"plain", "txt/TODAYS.ASC", "txt/TODAYS.ASC"},
      {"UTF-8 stays as it is",
       "Gr\xc3\xbc\xc3\x9f"
       "e/\xe2\x96\xa0.ASC",
       "Gr\xc3\xbc\xc3\x9f"
       "e/\xe2\x96\xa0.ASC"},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80.ASC", "\xf0\x9f\x98\x80.ASC"},
      // Not UTF-8: every byte as the console shows it, in code page 437.
      {"code page 437 bytes", "J\x94rg.ASC", "J\xc3\xb6rg.ASC"},
      {"a UTF-8 name with one stray byte", "\xc3\xbc\xff", "\xe2\x94\x9c\xe2\x95\x9d\xc2\xa0"},
      {"an overlong form", "\xc0\xaf", "\xe2\x94\x94\xc2\xbb"},
      {"a surrogate", "\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},
      {"cut short", "a\xe2\x96", "a\xce\x93\xc3\xbb"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},
      {"control bytes",
       "a\x01\x1b\x7f"
       "b",
       "a???b"},
      {"C1 controls of UTF-8",
       "a\xc2\x85"
       "b",
       "a?b"},
      {"noncharacters",
       "a\xef\xbf\xbe\xef\xb7\x90"
       "b",
       "a??b"},
      {"markup", "<i>&\"x\"</i>", "&lt;i&gt;&amp;&quot;x&quot;&lt;/i&gt;"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Heading(c.FileName), "<h1>" + c.Shown + "</h1>\n") << c.Name;
}

TEST(HtmlPageTest, TheTitleIsEscaped) {
  StringSink sink;
  const std::string title = "a<b>&\"c\"";
  PutPageStart(&sink, title.data(), title.size());
  EXPECT_NE(sink.Out.find("<title>a&lt;b&gt;&amp;&quot;c&quot;</title>"), std::string::npos);
  EXPECT_EQ(sink.Out.find("<script"), std::string::npos);
}

// A screen in pieces of any size, and a screen whose page is many times the
// renderer's own buffer, come out as one piece of it does.
TEST(HtmlPageTest, AnyPiecesGiveThePageOfTheWholeScreen) {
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

TEST(HtmlPageTest, SpansAndBlocksOfASmallScreen) {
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
