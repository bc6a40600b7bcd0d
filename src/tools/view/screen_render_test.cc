/*
 * Compares the renderer's output with exact expected text in its terminal, plain and HTML styles.
 * Render() feeds a string through a new ScreenRenderer into a StringSink and returns what the sink
 * collected, so one call leaves no state behind for the next. The terminal and plain styles are
 * checked by a table of screens, each fed whole and then one byte at a time. Other tests go
 * through the 256 attributes, feed every byte value in search of raw control bytes, build the HTML
 * page, and check which files pass as screens.
 */
#include "tools/view/screen_render.h"

#include <gtest/gtest.h>

#include <string>

namespace talvero::view {
namespace {

// Collects the output; a pause shows as <PAUSE>.
class StringSink : public ScreenSink {
 public:
  // Appending makes the result independent of how the renderer divides its output among Write
  // calls.
  void Write(const std::string& text) override { Out += text; }
  // The marker goes into the same string as the text, so a comparison also checks where the pause
  // falls among the text and colour codes.
  void Pause() override { Out += "<PAUSE>"; }
  std::string Out;
};

// Renders in one piece, or one byte at a time when bytewise.
std::string Render(RenderStyle style, const std::string& screen, bool bytewise = false) {
  StringSink sink;
  // The renderer keeps the pointer to the sink, so the sink is declared first and is destroyed
  // after it.
  ScreenRenderer renderer(style, &sink);
  const auto* bytes = reinterpret_cast<const uint8_t*>(screen.data());
  if (bytewise) {
    // Every code is cut at each of its possible places this way. An empty screen makes no Feed
    // call here and one of length 0 in the other branch; both must render the same.
    for (size_t i = 0; i < screen.size(); ++i) renderer.Feed(bytes + i, 1);
  } else {
    renderer.Feed(bytes, screen.size());
  }
  // Needed before the output is read: a code or carriage return still undecided at the last byte,
  // as in "a\r", comes out only now, and so does the last line end.
  renderer.Finish();
  return sink.Out;
}

// SGR of the default attribute 7 and of a few others, for reading the table.
#define GREY "\x1b[0;37;40m"
// Code 0B is background 0 and foreground 11. Foreground 11 is the bright form of PC colour 3,
// cyan, which is 6 in ANSI order, so 90 + 6 = 96, and the background is 40 + 0.
#define CYAN "\x1b[0;96;40m"
#define BLUE "\x1b[0;34;40m"
#define LIGHT_BLUE "\x1b[0;94;40m"
#define MAGENTA "\x1b[0;95;40m"
// Erasing with ESC [2J leaves the cursor where it is, so the cursor is sent home as well.
#define CLEAR "\x1b[H\x1b[2J"
#define OFF "\x1b[0m"
// The sequence resets at both ends: no colour reaches the caret text, and text after it must set
// its colour again, as the GREY before "z" in the "a^Gz" case shows.
#define REVERSE(x) "\x1b[0;7m" x "\x1b[0m"

// A small screen in the layout of WELCOME1.ASC.
const std::string kSmallScreen =
    "\x0c\r\n"
    " \x0b[0BLast 2 calls to <Test & BBS>\r\n"
    " \x0b[01\xc4\xc4\xc4\r\n"
    " \x0b[0910:00-10:05 \x0b[0BJ\x94rg\r\n"
    "\r\n"
    " \x0b[0DPress [Enter]\x01\x0c";

// A colour code writes nothing by itself; its SGR sequence comes with the next text, and only if
// that attribute is not already showing. A line end, a clear or a caret form switches the colours
// off first. In the plain style ^L becomes a line end only in the middle of a line: "a", ^L, "b"
// gives two lines, while the ^L that opens the small screen adds nothing.
TEST(ScreenRenderTest, AnsiAndPlainRenderingOfScreenBytes) {
  static const struct {
    const char* Name;
    std::string Screen;
    std::string Ansi;
    std::string Plain;
  } cases[] = {
      // clang-format off
      {"small screen", kSmallScreen,
       CLEAR "\n"
       GREY " " CYAN "Last 2 calls to <Test & BBS>" OFF "\n"
       CYAN " " BLUE "───" OFF "\n"
       BLUE " " LIGHT_BLUE "10:00-10:05 " CYAN "Jörg" OFF "\n"
       "\n"
       CYAN " " MAGENTA "Press [Enter]<PAUSE>" OFF CLEAR,
       "\n"
       " Last 2 calls to <Test & BBS>\n"
       " ───\n"
       " 10:00-10:05 Jörg\n"
       "\n"
       " Press [Enter]\n"},
      // clang-format on
      {"colour code before text", "\x0b[0BHi", CYAN "Hi" OFF "\n", "Hi\n"},
      {"text before any code is light grey on black", "ab", GREY "ab" OFF "\n", "ab\n"},
      {"CR LF ends a line; colours end with it", "\x0b[0Ba\r\nb",
       CYAN "a" OFF "\n" CYAN "b" OFF "\n", "a\nb\n"},
      {"background, bright foreground and blink", "\x0b[9Ex", "\x1b[0;5;93;44mx" OFF "\n", "x\n"},
      {"dark foreground on a background", "\x0b[71x", "\x1b[0;34;47mx" OFF "\n", "x\n"},
      {"a repeated code changes nothing", "\x0b[0Ba\x0b[0Bb", CYAN "ab" OFF "\n", "ab\n"},
      {"code page 437 as UTF-8", "\xc4\xda\x94\xfe", GREY "─┌ö■" OFF "\n", "─┌ö■\n"},
      {"clear screen",
       "a\x0c"
       "b",
       GREY "a" OFF "\x1b[H\x1b[2J" GREY "b" OFF "\n", "a\nb\n"},
      {"closing prompt: pause, then clear", " Press [Enter]\x01\x0c",
       GREY " Press [Enter]<PAUSE>" OFF "\x1b[H\x1b[2J", " Press [Enter]\n"},
      {"unknown control byte", "a\x07z", GREY "a" OFF REVERSE("^G") GREY "z" OFF "\n", "a^Gz\n"},
      {"escape byte never goes out raw", "\x1b[2J", REVERSE("^[") GREY "[2J" OFF "\n", "^[[2J\n"},
      {"NUL and DEL", std::string("\0\x7f", 2), REVERSE("^@") REVERSE("^?") "\n", "^@^?\n"},
      {"lower-case digits are no colour code", "\x0b[0bX", REVERSE("^K") GREY "[0bX" OFF "\n",
       "^K[0bX\n"},
      {"^K without [", "\x0bQ", REVERSE("^K") GREY "Q" OFF "\n", "^KQ\n"},
      {"^K twice", "\x0b\x0b[0Bc", REVERSE("^K") CYAN "c" OFF "\n", "^Kc\n"},
      {"colour code cut by the end of the file", "\x0b[0", REVERSE("^K") GREY "[0" OFF "\n",
       "^K[0\n"},
      {"carriage return alone", "a\rb", GREY "a" OFF REVERSE("^M") GREY "b" OFF "\n", "a^Mb\n"},
      {"carriage return at the end", "a\r", GREY "a" OFF REVERSE("^M") "\n", "a^M\n"},
      {"line feed alone ends a line", "a\nb", GREY "a" OFF "\n" GREY "b" OFF "\n", "a\nb\n"},
      {"empty file", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Render(RenderStyle::kAnsi, c.Screen), c.Ansi) << c.Name;
    EXPECT_EQ(Render(RenderStyle::kPlain, c.Screen), c.Plain) << c.Name;
    // A code cut between two pieces of the file renders the same.
    EXPECT_EQ(Render(RenderStyle::kAnsi, c.Screen, true), c.Ansi) << c.Name << " (bytewise)";
    EXPECT_EQ(Render(RenderStyle::kPlain, c.Screen, true), c.Plain) << c.Name << " (bytewise)";
  }
}

// Works out each sequence separately from AnsiAttribute. For 0x9E the blink bit adds "5;", the
// foreground 14 is bright brown, 90 + 3 = 93, and the background 1 is blue, 40 + 4 = 44, giving
// ESC [0;5;93;44m.
TEST(ScreenRenderTest, EveryAttributeGivesItsSgrColours) {
  // PC order black, blue, green, cyan, red, magenta, brown, grey in ANSI's
  // black, red, green, yellow, blue, magenta, cyan, white.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The counter is an int because a uint8_t would wrap to 0 before reaching 256 and the loop would
  // not end.
  for (int attr = 0; attr < 256; ++attr) {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    std::string want = "\x1b[0;";
    if (attr & 0x80) want += "5;";
    want += std::to_string(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]) + ";" +
            std::to_string(40 + kAnsi[bg]) + "m";
    EXPECT_EQ(AnsiAttribute(static_cast<uint8_t>(attr)), want) << "attribute " << attr;
  }
}

TEST(ScreenRenderTest, NoRawControlByteForAnyInput) {
  std::string screen;
  // In ascending order a ^K is followed by ^L and a CR by 0x0E, so neither ever forms a complete
  // code or line end here. The second and third passes start from the state the pass before left.
  for (int i = 0; i < 3; ++i) {
    for (int b = 0; b < 256; ++b) screen += static_cast<char>(b);
  }
  // Three colour codes cut short: after "[", after one digit, and after ^K by the end of the
  // input, which only Finish can settle.
  screen += "\x0b[\x0b[1\x0b";
  for (RenderStyle style : {RenderStyle::kAnsi, RenderStyle::kPlain, RenderStyle::kHtml}) {
    std::string out = Render(style, screen);
    for (size_t i = 0; i < out.size(); ++i) {
      uint8_t b = static_cast<uint8_t>(out[i]);
      if (b == '\n') continue;
      // In the plain and HTML styles an ESC skips this branch and fails the check for raw bytes
      // below.
      if (b == 0x1b && style == RenderStyle::kAnsi) {
        // Only CSI sequences of our own: ESC [ digits/semicolons, then m, H or J.
        ASSERT_LT(i + 1, out.size());
        EXPECT_EQ(out[i + 1], '[') << "at " << i;
        size_t j = i + 2;
        while (j < out.size() && (isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';'))
          ++j;
        // Stops the test if a sequence runs to the end of the output, since the next line reads
        // out[j].
        ASSERT_LT(j, out.size());
        EXPECT_NE(std::string("mHJ").find(out[j]), std::string::npos) << "at " << i;
        // Goes on from the final letter; the loop's own ++i then steps past it.
        i = j;
        continue;
      }
      EXPECT_FALSE(b < 0x20 || b == 0x7f)
          << "raw byte " << int(b) << " at " << i << " in style " << int(style);
    }
  }
}

// The class numbers are the decimal halves of the attribute, so code 0B gives "f11 b0". An HTML
// parser drops the line end directly after <pre>; the second one is the screen's own empty line.
// Neither the ^L before any text nor the one that ends the screen makes a block of its own.
TEST(ScreenRenderTest, HtmlOfASmallScreen) {
  EXPECT_EQ(Render(RenderStyle::kHtml, kSmallScreen),
            "<pre class=\"screen\">\n"
            "\n"
            "<span class=\"f7 b0\"> </span><span class=\"f11 b0\">Last 2 calls to &lt;Test &amp; "
            "BBS&gt;</span>\n"
            "<span class=\"f11 b0\"> </span><span class=\"f1 b0\">───</span>\n"
            "<span class=\"f1 b0\"> </span><span class=\"f9 b0\">10:00-10:05 </span>"
            "<span class=\"f11 b0\">Jörg</span>\n"
            "\n"
            "<span class=\"f11 b0\"> </span><span class=\"f13 b0\">Press [Enter]</span>"
            "<span class=\"pause\" title=\"^A: the BBS waits here for Enter\">_</span></pre>\n");
}

TEST(ScreenRenderTest, HtmlShowsEachClearedScreenAsItsOwnBlock) {
  std::string html = Render(RenderStyle::kHtml, "one\x0ctwo\x07");
  EXPECT_EQ(html,
            "<pre class=\"screen\">\n<span class=\"f7 b0\">one</span></pre>\n"
            "<div class=\"cleared\">^L: the screen is cleared</div>\n"
            "<pre class=\"screen\">\n<span class=\"f7 b0\">two</span>"
            "<span class=\"ctl\" title=\"control byte\">^G</span></pre>\n");
  EXPECT_EQ(Render(RenderStyle::kHtml, ""), "<pre class=\"screen\"></pre>\n");
}

TEST(ScreenRenderTest, HtmlPageIsStandalone) {
  // The ESC at the end of the name must come out as "?" in the heading.
  std::string page = HtmlPageStart("A <title>") + HtmlFileHeading("TODAYS.ASC\x1b") +
                     Render(RenderStyle::kHtml, kSmallScreen) + HtmlPageEnd();
  // rfind with position 0 can match only at the very start, so this tests how the page begins.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>A &lt;title&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>TODAYS.ASC?</h1>"), std::string::npos);
  EXPECT_NE(page.find("width: 80ch"), std::string::npos);
  EXPECT_NE(page.find("monospace"), std::string::npos);
  for (int c = 0; c < 16; ++c) {
    // The blank after the number keeps ".f1 {" from being found within ".f11 {".
    EXPECT_NE(page.find(".f" + std::to_string(c) + " { color: " + DosColour(c) + "; }"),
              std::string::npos)
        << c;
  }
  for (int c = 0; c < 8; ++c) {
    EXPECT_NE(page.find(".b" + std::to_string(c) + " { background: " + DosColour(c) + "; }"),
              std::string::npos)
        << c;
  }
  for (const char* external : {"http:", "https:", "<link", "@import", "src=", "url("}) {
    EXPECT_EQ(page.find(external), std::string::npos) << external;
  }
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// A screen is told from other files by its share of control bytes alone: a
// run writes the BBS name as the control file gives it, so its own screen
// may hold a NUL, and is shown.
TEST(ScreenRenderTest, WhatLooksLikeAScreen) {
  // Lengths are given where a literal holds NUL bytes, as the string would otherwise end at the
  // first one. The first case has 1 counted control byte in 34, well below a quarter; the program
  // has 5 in 12 and the last case 4 in 6.
  static const struct {
    const char* Label;
    std::string Bytes;
    const char* Why;  // nullptr: a screen
  } cases[] = {
      {"a run's screen with a NUL in the BBS name",
       std::string("\r\n \x0b[0BCalls todays at Nord\0lys\r\n\x0c", 34), nullptr},
      {"plain text", "Hello\r\n", nullptr},
      {"a program", std::string("MZ\x90\0\x03\0\0\0text", 12), "most of it is control bytes"},
      {"control bytes",
       "\x02\x03\x04\x05"
       "ab",
       "most of it is control bytes"},
  };
  for (const auto& c : cases) {
    const char* why = nullptr;
    const bool screen =
        LooksLikeScreen(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size(), &why);
    EXPECT_EQ(screen, c.Why == nullptr) << c.Label;
    if (c.Why != nullptr) {
      EXPECT_STREQ(why, c.Why) << c.Label;
    }
  }
}

// Each of the colour's three low bits gives AA to its channel, and bit 3 adds 55 to all three: 11
// is 8 + 3, so 00AAAA becomes 55FFFF. Colour 6 is the exception, with its green halved to make
// brown.
TEST(ScreenRenderTest, DosPalette) {
  EXPECT_STREQ(DosColour(0), "#000000");
  EXPECT_STREQ(DosColour(1), "#0000AA");
  EXPECT_STREQ(DosColour(6), "#AA5500");
  EXPECT_STREQ(DosColour(7), "#AAAAAA");
  EXPECT_STREQ(DosColour(8), "#555555");
  EXPECT_STREQ(DosColour(11), "#55FFFF");
  EXPECT_STREQ(DosColour(14), "#FFFF55");
  EXPECT_STREQ(DosColour(15), "#FFFFFF");
}

}  // namespace
}  // namespace talvero::view
