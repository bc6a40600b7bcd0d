#include "config/control_file.h"
#include "config/control_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "calls/call_table.h"
#include "calls/hidden_callers.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "testing/binkd_log_fixtures.h"
#include "testing/record_fixtures.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {
namespace {

const std::string kUnknown = "\xFE ERROR unknown keyword ";
const std::string kOpening = "\xFE ERROR opening ";
const std::string kNoTextPath = "\xFE WARNING no TEXTPATH line: the screens are written into ";

// The console lines but the warning of a missing TEXTPATH line (its own
// test tells when it comes).
std::vector<std::string> WithoutTextPathWarning(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind(kNoTextPath, 0) != 0) out.push_back(l);
  }
  return out;
}

// "@" in a case's text stands for the test's directory.
std::string InDir(const std::string& text, const std::string& dir) {
  std::string out;
  for (char c : text) {
    if (c == '@') {
      out += dir;
    } else {
      out += c;
    }
  }
  return out;
}

class ControlFileTest : public ::testing::Test {
 protected:
  ControlFileTest() { platform_.set_program_path(dir_.Join("talvero")); }

  // Reads a control file of these bytes; the console lines after the
  // "Reading" line of the control file itself.
  std::vector<std::string> Read(const std::string& bytes) {
    PutFile(dir_.Join("TALVERO.CTL"), bytes);
    ReadControlFile();
    std::vector<std::string> lines = WithoutTextPathWarning(platform_.lines());
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return lines;
    EXPECT_EQ(lines[0], "Reading " + dir_.path() + "/TALVERO.CTL");
    return std::vector<std::string>(lines.begin() + 1, lines.end());
  }
  // Reads a control file of these bytes with `platform`, a case's own, as
  // Sys(), the program in the test's directory.
  void ReadOn(TestPlatform& platform, const std::string& bytes) {
    platform.set_program_path(dir_.Join("talvero"));
    PutFile(dir_.Join("TALVERO.CTL"), bytes);
    ReadControlFile();
  }
  // The console lines a read of the control file shows: its "Reading"
  // line, then these, "@" standing for the test's directory.
  std::vector<std::string> ReadingThen(const std::vector<std::string>& lines) const {
    std::vector<std::string> expected = {"Reading " + dir_.path() + "/TALVERO.CTL"};
    for (const std::string& l : lines) expected.push_back(InDir(l, dir_.path()));
    return expected;
  }
  // calls.bbs with two calls: Ann of Kiel's, the later, and Bo of Rome's.
  void PutAnnAndBo() const {
    PutFile(dir_.Join("calls.bbs"), RecordFile(std::vector<LastCallRecord>{
                                        LastCall(2, "Ann", "Kiel", 2400, "14:05", "14:20"),
                                        LastCall(1, "Bo", "Rome", 9600, "08:00", "08:10")}));
  }

  TempDir dir_;
  TestPlatform platform_;
};

TEST_F(ControlFileTest, LinesAndTheirEffects) {
  const std::string x296(296, 'x');
  static const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;  // after the control file's "Reading" line
    std::string Bbs;
    std::string TextPath;
  } kCases[] = {
      // clang-format off
      {"empty file", "", {}, "", ""},
      {"comments", "; note\r\n   ;indented\r\n;\r\n \t;\r\n", {kUnknown + "\t;"}, "", ""},
      {"a ; later on is no comment", "x ; y\r\n", {kUnknown + "X"}, "", ""},
      {"only the keyword is upper-cased", "FOO bar\r\nfoo bar\r\nbbs Board\r\n",
       {kUnknown + "FOO", kUnknown + "FOO"}, "Board", ""},
      {"blank lines", "\r\n   \r\n", {kUnknown, kUnknown}, "", ""},
      // The keyword is word 1 cut like any last word: with the spaces that
      // end its line.
      {"keyword alone with spaces behind", "TEXTPATH  \r\n", {kUnknown + "TEXTPATH  "}, "", ""},
      {"a tab is part of a word", "BBS\tName\r\n", {kUnknown + "BBS\tNAME"}, "", ""},
      {"code page letters are not upper-cased", "bbs\x84 x\r\n", {kUnknown + "BBS\x84"}, "", ""},

      {"BBS name as written", "BBS  My   Board  ", {}, "My   Board  ", ""},
      {"BBS takes a ; into the name", "BBS My Board ; x\r\n", {}, "My Board ; x", ""},
      {"BBS without a name", "BBS\r\n", {}, "", ""},
      {"the last BBS line counts", "BBS One\r\nBBS Two\r\n", {}, "Two", ""},
      {"a later empty BBS line counts", "BBS One\r\nBBS\r\n", {}, "", ""},

      {"TEXTPATH gets its separator", "TEXTPATH /srv/txt\r\n", {}, "", "/srv/txt/"},
      {"TEXTPATH ending in / unchanged", "TEXTPATH /srv/txt/\r\n", {}, "", "/srv/txt/"},
      {"TEXTPATH ending in \\ unchanged", "TEXTPATH C:\\RA\\TXT\\\r\n", {}, "", "C:\\RA\\TXT\\"},
      {"TEXTPATH DOS style", "TEXTPATH C:\\RA\\TXT\r\n", {}, "", "C:\\RA\\TXT/"},
      {"TEXTPATH \\ alone", "TEXTPATH \\\r\n", {}, "", "\\"},
      {"TEXTPATH third word ignored", "TEXTPATH txt screens\r\n", {}, "", "txt/"},
      {"TEXTPATH ; after the word", "TEXTPATH txt ; out\r\n", {}, "", "txt/"},
      {"TEXTPATH keeps the spaces ending the line", "TEXTPATH txt  \r\n", {}, "", "txt  /"},
      {"TEXTPATH keeps its case", "textpath Txt\r\n", {}, "", "Txt/"},
      {"TEXTPATH alone", "TEXTPATH\r\n", {}, "", ""},
      {"the last TEXTPATH counts, also empty", "TEXTPATH a\r\nTEXTPATH\r\n", {}, "", ""},

      {"CR alone ends a line", "BBS A\rBBS B", {}, "B", ""},
      // Every editor's line end ends a line: CR, LF and CR LF alike.
      {"LF alone ends a line", "BBS A\nBBS B\n", {}, "B", ""},
      {"LF line ends hide nothing in the title", "BBS A\nTEXTPATH t\nFOO\n", {kUnknown + "FOO"},
       "A", "t/"},
      {"LF after CR LF is an empty line", "BBS A\r\n\nBBS B\r\n", {kUnknown}, "B", ""},
      {"LF CR is two line ends", "BBS A\n\rBBS B", {kUnknown}, "B", ""},
      {"line ends mixed", "BBS A\r\nTEXTPATH t\nLASTCALL @/A\rBBS C", {"Reading @/A", kOpening + "@/A"},
       "C", "t/"},
      {"CR CR LF holds an empty line", "BBS A\r\r\nBBS B\r\n", {kUnknown}, "B", ""},
      {"last line without line end", "BBS A\r\nTEXTPATH t", {}, "A", "t/"},
      {"Ctrl-Z ends the text", "BBS A\r\n\x1A" "BBS B\r\n", {}, "A", ""},
      {"Ctrl-Z inside a line", "BBS A\x1A" "B\r\nBBS C\r\n", {}, "A", ""},
      {"Ctrl-Z first", "\x1A" "BBS B\r\n", {}, "", ""},
      {"a long line counts with its first 255 bytes", "BBS " + x296 + "\r\nTEXTPATH t\r\n", {},
       std::string(251, 'x'), "t/"},
      {"a long line's rest is skipped up to its CR", "BBS " + x296 + "\rTEXTPATH u\r\n",
       {}, std::string(251, 'x'), "u/"},
      {"a long line's rest is skipped up to its LF", "BBS " + x296 + "\nTEXTPATH u\n",
       {}, std::string(251, 'x'), "u/"},
      {"a Ctrl-Z in a long line's rest ends the text", "BBS " + x296 + "\x1A\r\nTEXTPATH t\r\n",
       {}, std::string(251, 'x'), ""},

      {"LASTCALL of a missing file", "LASTCALL @/NONE.BBS\r\nBBS after\r\n",
       {"Reading @/NONE.BBS", kOpening + "@/NONE.BBS"}, "after", ""},
      {"LASTCALL keyword in any case, path as written", "lastcall @/None.Bbs more\r\n",
       {"Reading @/None.Bbs", kOpening + "@/None.Bbs"}, "", ""},
      {"LASTCALL without a path", "LASTCALL\r\n", {"Reading ", kOpening}, "", ""},
      {"VELMOX without a path", "VELMOX 2\r\nVELMOX\r\n",
       {"Reading ", kOpening, "Reading ", kOpening}, "", ""},
      {"BINKD without a path", "BINKD 2\r\nbinkd\r\n",
       {"Reading ", kOpening, "Reading ", kOpening}, "", ""},
      {"BINKD path is the third word; the last word keeps the line's spaces",
       "BINKD 1 @/b.log more\r\nBinkd 1 @/c.log  \r\n",
       {"Reading @/b.log", kOpening + "@/b.log", "Reading @/c.log  ", kOpening + "@/c.log  "},
       "", ""},
      {"readers run in the order of the lines",
       "LASTCALL @/ONE\r\nVELMOX 1 @/TWO\r\nBINKD 3 @/FOUR\r\nLASTCALL @/THREE\r\n",
       {"Reading @/ONE", kOpening + "@/ONE", "Reading @/TWO", kOpening + "@/TWO",
        "Reading @/FOUR", kOpening + "@/FOUR", "Reading @/THREE", kOpening + "@/THREE"},
       "", ""},
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    TestPlatform platform;
    ReadOn(platform, InDir(c.Text, dir_.path()));
    EXPECT_EQ(WithoutTextPathWarning(platform.lines()), ReadingThen(c.Lines));
    EXPECT_EQ(Text(BbsName), c.Bbs);
    EXPECT_EQ(Text(TextPath), c.TextPath);
  }
}

// The bytes of a UTF-8 text in UTF-16, with its byte-order mark.
std::string Utf16(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](uint32_t u) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t cp = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= more; ++k) cp = cp << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(more) + 1;
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// A control file is read in the encoding its editor saved it in; its names
// become code page 437, its paths keep their characters.
TEST_F(ControlFileTest, EncodingsOfEveryEditorAreRead) {
  const std::string text = "BBS Kühn ∑ Board\r\nTEXTPATH txt/Müll\r\n";
  static const struct {
    const char* What;
    std::string Bytes;
    std::string Bbs;  // code page 437
    std::string TextPath;
  } kCases[] = {
      // clang-format off
      {"UTF-8", text, "K\x81hn ? Board", "txt/Müll/"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, "K\x81hn ? Board", "txt/Müll/"},
      {"UTF-16 little-endian", Utf16(text, false), "K\x81hn ? Board", "txt/Müll/"},
      {"UTF-16 big-endian", Utf16(text, true), "K\x81hn ? Board", "txt/Müll/"},
      {"UTF-16 with LF line ends", Utf16("BBS Kühn\nTEXTPATH t\n", false), "K\x81hn", "t/"},
      {"UTF-16 beyond the first plane", Utf16("BBS a\xF0\x9F\x98\x80z\r\n", false), "a?z", ""},
      // A half of a pair without its other half is one unknown character;
      // the unit after it is read as it is.
      {"UTF-16 lone half", std::string("\xFF\xFE" "B\0B\0S\0 \0" "\x00\xD8" "x\0", 14), "?x", ""},
      {"UTF-16 odd last byte", std::string("\xFF\xFE" "B\0B\0S\0 \0y\0z", 13), "y", ""},
      // Ctrl-Z ends the text as a character; its byte within another
      // character does not.
      {"UTF-16 Ctrl-Z", Utf16("BBS \xC4\x9A\r\n\x1A" "BBS b\r\n", false), "?", ""},
      // Code page 437 as designed: a byte above 0x7F that is no UTF-8.
      {"code page 437", "BBS K\x81hn\r\nTEXTPATH t\xE9\r\n", "K\x81hn", "t\xE9/"},
      {"code page 437 where one byte is no UTF-8", "BBS Kühn\r\nBBS x\x81\r\nBBS Kühn\r\n",
       "K\xC3\xBChn", ""},
      {"ASCII alone", "BBS Plain\r\n", "Plain", ""},
      {"a UTF-8 sequence cut short", "BBS ab\xC3", "ab\xC3", ""},
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    TestPlatform platform;
    ReadOn(platform, c.Bytes);
    EXPECT_EQ(Text(BbsName), c.Bbs);
    EXPECT_EQ(Text(TextPath), c.TextPath);
  }
}

// A HIDE name in UTF-8 hides the caller whose name the BBS wrote in code
// page 437.
TEST_F(ControlFileTest, HideNamesInUtf8AreComparedInCodePage437) {
  PutFile(dir_.Join("calls.bbs"), RecordFile(std::vector<LastCallRecord>{
                                      LastCall(2, "Heinz K\x81hn", "Kiel", 2400, "14:05", "14:20"),
                                      LastCall(1, "Bo", "Rome", 9600, "08:00", "08:10")}));
  for (bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16);
    TestPlatform platform;
    const std::string text = "LASTCALL " + dir_.Join("calls.bbs") + "\r\nHIDE Heinz Kühn\r\n";
    ReadOn(platform, utf16 ? Utf16(text, false) : text);
    ASSERT_EQ(CallCount, 1);
    EXPECT_EQ(Text(CallAt(1).Caller), "Bo, Rome");
  }
}

// A text longer than the copy kept of it is read from its file again, in
// the encoding the whole of it showed.
TEST_F(ControlFileTest, ALongTextIsReadAgainInItsEncoding) {
  std::string text;
  while (text.size() < kControlCopyMax) text += "; a comment that takes room\r\n";
  text += "BBS Kühn\r\nHIDE Bo\r\nLASTCALL " + dir_.Join("calls.bbs") + "\r\n";
  PutFile(dir_.Join("calls.bbs"), RecordBytes(LastCall(1, "Bo", "Rome", 9600, "08:00", "08:10")));
  for (bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16);
    TestPlatform platform;
    ReadOn(platform, utf16 ? Utf16(text, true) : text);
    EXPECT_EQ(Text(BbsName), "K\x81hn");
    EXPECT_EQ(CallCount, 0);
  }
}

// A path in double quotes is that path, spaces included, for every path
// keyword; a path's word without a closing quote is read as designed.
TEST_F(ControlFileTest, PathsInDoubleQuotesHoldSpaces) {
  static const struct {
    const char* Line;
    std::vector<std::string> Lines;  // after the control file's "Reading" line
    const char* TextPath;
    const char* HtmlPath;
  } kCases[] = {
      // clang-format off
      {"TEXTPATH \"my bbs/text files\"", {}, "my bbs/text files/", ""},
      {"TEXTPATH \"C:\\My BBS\\Text Files\" more words", {}, "C:\\My BBS\\Text Files/", ""},
      {"TEXTPATH \"a\"b\"", {}, "a/", ""},
      {"TEXTPATH \"\"", {}, "", ""},
      {"TEXTPATH \"open quote", {}, "\"open/", ""},
      {"TEXTPATH my bbs", {}, "my/", ""},
      {"TEXTPATH a\"b c\"", {}, "a\"b/", ""},
      {"HTMLPATH \"www pages\"", {}, "", "www pages/"},
      {"LASTCALL \"@/my calls.bbs\" x", {"Reading @/my calls.bbs", kOpening + "@/my calls.bbs"}, "",
       ""},
      {"VELMOX 2 \"@/mailer history.dat\"",
       {"Reading @/mailer history.dat", kOpening + "@/mailer history.dat"}, "", ""},
      {"BINKD 1 \"@/binkd log\"", {"Reading @/binkd log", kOpening + "@/binkd log"}, "", ""},
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Line);
    TestPlatform platform;
    ReadOn(platform, InDir(c.Line, dir_.path()) + "\r\n");
    EXPECT_EQ(WithoutTextPathWarning(platform.lines()), ReadingThen(c.Lines));
    EXPECT_EQ(Text(TextPath), c.TextPath);
    EXPECT_EQ(Text(HtmlPath), c.HtmlPath);
  }
}

// A misspelt TEXTPATH line would leave the screens in the current directory
// unseen: without a TEXTPATH line the run says where they go.
TEST_F(ControlFileTest, WithoutATextPathLineTheRunSaysWhereTheScreensGo) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  static const struct {
    const char* Text;
    bool Warned;
  } kCases[] = {
      {"", true},
      {"TEXTPAHT txt\r\n", true},
      {"; TEXTPATH txt\r\n", true},
      {"\x1ATEXTPATH txt\r\n", true},
      {"TEXTPATH txt\r\n", false},
      {"textpath\r\n", false},  // empty, but said so
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    TestPlatform platform;
    ReadOn(platform, c.Text);
    const std::vector<std::string>& lines = platform.lines();
    ASSERT_FALSE(lines.empty());
    if (c.Warned) {
      EXPECT_EQ(lines.back(), kNoTextPath + cwd);
    } else {
      EXPECT_EQ(WithoutTextPathWarning(lines), lines);
    }
  }
}

// HIDE compares a binkd session's SYS and ZYZ as binkd logged them, whole;
// the screen shows each cut to 40 bytes.
TEST_F(ControlFileTest, HideComparesBinkdNamesWhole) {
  const std::string sys43 = "The Very Long Named Bulletin Board System 1";  // 43 bytes
  static const struct {
    const char* What;
    std::string Hide;
    int Calls;
  } kCases[] = {
      {"the whole SYS name", sys43, 0},
      {"the SYS name as the screen cuts it", sys43.substr(0, 40), 1},
      {"the ZYZ name", "Jo Sysop", 0},
  };
  BinkdSessionLog session;
  session.Date = "07 Dec";
  session.Sys = sys43;
  PutFile(dir_.Join("binkd.log"), session.Lines());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    TestPlatform platform;
    platform.set_day_of_month(7);
    ReadOn(platform, "BINKD 1 " + dir_.Join("binkd.log") + "\r\nHIDE " + c.Hide + "\r\n");
    ASSERT_EQ(CallCount, c.Calls);
    if (c.Calls == 1) {
      EXPECT_EQ(Text(CallAt(1).Caller).substr(0, 42), sys43.substr(0, 40) + ", ");
    }
  }
}

TEST_F(ControlFileTest, LastCallLinesReadTheirFiles) {
  PutAnnAndBo();
  PutFile(dir_.Join("more.bbs"), RecordBytes(LastCall(3, "Cy", "Oslo", 1200, "01:00", "01:10")));
  // The path is handed on as written: its case, and the space that ends the
  // line, stay in the console line; the file system finds the file anyway.
  std::vector<std::string> lines = Read(
      "LASTCALL " + dir_.path() + "/Calls.BBS extra\r\nLASTCALL " + dir_.path() + "/more.bbs \r\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"Reading " + dir_.path() + "/Calls.BBS",
                                             "Reading " + dir_.path() + "/more.bbs "}));
  ASSERT_EQ(CallCount, 3);
  EXPECT_EQ(BbsCallCount, 3);
  EXPECT_EQ(Text(CallAt(1).Caller), "Ann, Kiel");
  EXPECT_EQ(Text(CallAt(2).Caller), "Bo, Rome");
  EXPECT_EQ(Text(CallAt(3).Caller), "Cy, Oslo");
}

// Every HIDE line is in force for every call, above or below it: the
// control file is read for them before any line acts.
TEST_F(ControlFileTest, HideLinesHideCallsOfEveryLineAndTellWhatHidesNothing) {
  PutAnnAndBo();
  std::string control = "HIDE\r\nLASTCALL " + dir_.path() + "/calls.bbs\r\nHIDE  bo \r\n";
  for (int i = 1; i <= kHiddenCallersMax; ++i) control += "HIDE name " + std::to_string(i) + "\r\n";
  control += "HIDE ann\r\nHIDE BO\r\n";
  const std::string empty = "\xFE WARNING empty HIDE line; it hides nothing";
  // 64 places: "bo" and names 1 to 63; "name 64" and "ann" find none,
  // "BO" is there already.
  EXPECT_EQ(Read(control), (std::vector<std::string>{
                               empty, "Reading " + dir_.path() + "/calls.bbs",
                               "\xFE WARNING more than 64 HIDE names; HIDE name 64 hides nothing",
                               "\xFE WARNING more than 64 HIDE names; HIDE ann hides nothing"}));
  ASSERT_EQ(CallCount, 1);
  EXPECT_EQ(BbsCallCount, 1);
  EXPECT_EQ(Text(CallAt(1).Caller), "Ann, Kiel");
}

TEST_F(ControlFileTest, HtmlPathFollowsTheTextPathRules) {
  static const struct {
    const char* Text;
    bool Pages;
    const char* HtmlPath;
  } kCases[] = {
      {"", false, ""},
      {"HTMLPATH /srv/www\r\n", true, "/srv/www/"},
      {"htmlpath www extra\r\n", true, "www/"},
      {"HTMLPATH www  \r\n", true, "www  /"},
      {"HTMLPATH\r\n", true, ""},
      {"HTMLPATH a\r\nHTMLPATH b/\r\n", true, "b/"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    TestPlatform platform;
    ReadOn(platform, c.Text);
    EXPECT_EQ(WithoutTextPathWarning(platform.lines()).size(), 1u);
    EXPECT_EQ(HtmlPages, c.Pages);
    EXPECT_EQ(Text(HtmlPath), c.HtmlPath);
    EXPECT_EQ(Text(TextPath), "");
  }
}

TEST_F(ControlFileTest, VelmoxLinesGiveTheLineNumber) {
  static const struct {
    const char* Number;
    uint8_t Line;
  } kCases[] = {{"2", 2}, {"two", 0}, {"258", 2}, {"$10", 16}, {"-1", 255}};
  PutFile(dir_.Join("HISTORY.DAT"),
          RecordBytes(MailerRecord("07 Dec", "10:00", 5, 2400, "1.1", "Ann", "Hub")));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Number);
    TestPlatform platform;
    TodayDay = "07";
    ReadOn(platform, std::string("VELMOX ") + c.Number + " " + dir_.path() + "/HISTORY.DAT\r\n");
    ASSERT_EQ(CallCount, 1);
    EXPECT_EQ(CallAt(1).Line, c.Line);
    EXPECT_EQ(BbsCallCount, 0);
  }
}

TEST_F(ControlFileTest, BinkdLinesGiveTheLineNumber) {
  static const struct {
    const char* Number;
    uint8_t Line;
  } kCases[] = {{"2", 2}, {"two", 0}, {"258", 2}, {"-1", 255}};
  BinkdSessionLog session;
  session.Date = "07 Dec";
  PutFile(dir_.Join("binkd.log"), session.Lines());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Number);
    TestPlatform platform;
    platform.set_day_of_month(7);
    ReadOn(platform, std::string("BINKD ") + c.Number + " " + dir_.path() + "/binkd.log\r\n");
    ASSERT_EQ(CallCount, 1);
    EXPECT_EQ(CallAt(1).Line, c.Line);
    EXPECT_TRUE(CallAt(1).OverIp);
    EXPECT_EQ(BbsCallCount, 0);
  }
}

TEST_F(ControlFileTest, OpensTheControlFileAsTextAndLeavesTheModeToTheReaders) {
  Read("BBS x\r\n");
  EXPECT_EQ(FileMode, kOpenReadWrite);
  EXPECT_TRUE(platform_.open_modes().empty());
  // The first file operation, after the "Reading" line.
  ASSERT_GE(platform_.operations().size(), 2u);
  EXPECT_EQ(platform_.operations()[1], "OpenText " + dir_.path() + "/TALVERO.CTL");

  TestPlatform platform;
  ReadOn(platform, "LASTCALL " + dir_.path() + "/NONE\r\nBBS x\r\n");
  // Set by the reader and not set back.
  EXPECT_EQ(FileMode, kOpenReadOnly);
}

TEST_F(ControlFileTest, AMissingControlFileEndsTheRunWithExitCode0) {
  ::mkdir(dir_.Join("ADIR").c_str(), 0700);
  for (const std::string& name : {std::string("talvero"), std::string("ADIR/talvero")}) {
    SCOPED_TRACE(name);
    TestPlatform platform;
    platform.set_program_path(dir_.Join(name));
    if (name == "ADIR/talvero") ::mkdir(dir_.Join("ADIR/TALVERO.CTL").c_str(), 0700);
    std::string dir = dir_.Join(name.substr(0, name.size() - 7));
    try {
      ReadControlFile();
      ADD_FAILURE() << "the run went on";
    } catch (const ExitCalled& e) {
      EXPECT_EQ(e.Code, 0);
    }
    // The designed line, then where the file is looked for and how to put
    // one there, or, for one that is there, why it cannot be read.
    const std::string why = name == "talvero"
                                ? "\xFE ERROR TALVERO.CTL is looked for in " + dir + ": copy " +
                                      kExampleControlFile + " there and edit it"
                                : "\xFE ERROR opening " + dir + "TALVERO.CTL: access denied";
    EXPECT_EQ(platform.lines(), (std::vector<std::string>{
                                    "Reading " + dir + "TALVERO.CTL",
                                    kOpening + dir + "TALVERO.CTL file",
                                    why,
                                }));
    EXPECT_EQ(CallCount, 0);
  }
}

// Notepad saves TALVERO.CTL as TALVERO.CTL.txt: the run and the check name
// that file.
TEST_F(ControlFileTest, AMissingControlFileBesideItsTxtTwinNamesIt) {
  PutFile(dir_.Join("TALVERO.CTL.txt"), "BBS x\r\n");
  EXPECT_THROW(ReadControlFile(), ExitCalled);
  ASSERT_FALSE(platform_.lines().empty());
  EXPECT_EQ(platform_.lines().back(), "\xFE ERROR TALVERO.CTL is looked for in " + dir_.path() +
                                          "/, which holds TALVERO.CTL.txt: rename that file "
                                          "TALVERO.CTL");
  TestPlatform platform;
  platform.set_program_path(dir_.Join("talvero"));
  EXPECT_EQ(CheckControlFile(), 1);
  EXPECT_NE(platform.standard_output().find("TALVERO.CTL: file not found; TALVERO.CTL.txt is "
                                            "there: rename that file TALVERO.CTL\n"),
            std::string::npos)
      << platform.standard_output();
}

TEST(ProgramDirectoryTest, IsThePathUpToItsLastSlashWithin67Bytes) {
  const std::string d65(65, 'd');
  const std::string d66(66, 'd');
  static const struct {
    std::string ProgramPath;
    std::string Dir;
  } kCases[] = {
      {"/tmp/tvp1/talvero", "/tmp/tvp1/"},
      {"/talvero", "/"},
      {"talvero", ""},
      {"", ""},                             // the path cannot be told
      {"C:talvero", ""},                    // ":" means nothing here
      {"/srv/a\\b/talvero", "/srv/a\\b/"},  // nor does "\"
      {"/srv/bbs/", "/srv/bbs/"},
      {"/" + d65 + "/talvero", "/" + d65 + "/"},  // 67 bytes: kept whole
      {"/" + d66 + "/talvero", "/" + d66},        // 68: cut, without its "/"
      {"/" + d66 + d66 + "/talvero", ("/" + d66 + d66).substr(0, 67)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ProgramPath);
    TestPlatform platform;
    platform.set_program_path(c.ProgramPath);
    EXPECT_EQ(Text(ProgramDirectory()), c.Dir);
  }
}

TEST(ProgramDirectoryTest, ADirectoryCutAtTheLimitGetsNoSeparator) {
  TestPlatform platform;
  std::string dir = "/tmp/" + std::string(62, 'd');  // 67 bytes, then "/" as the 68th
  platform.set_program_path(dir + "/talvero");
  EXPECT_THROW(ReadControlFile(), ExitCalled);
  EXPECT_EQ(platform.lines(),
            (std::vector<std::string>{
                "Reading " + dir + "TALVERO.CTL",
                "\xFE WARNING the program directory is longer than 67 bytes (its closing / "
                "included): install the program in a shorter one",
                kOpening + dir + "TALVERO.CTL file",
                "\xFE ERROR TALVERO.CTL is not found: the program directory is over 67 bytes long "
                "(its closing / included); install the program in a shorter one",
            }));
}

// The advice after a missing TALVERO.CTL fits where the program was
// started from: a directory where programs are installed holds no node.
TEST(ProgramDirectoryTest, MissingControlFileGetsTheAdviceThatFits) {
  static const struct {
    const char* ProgramPath;
    std::string Advice;
  } cases[] = {
      {"/usr/bin/talvero",
       "\xFE ERROR TALVERO.CTL is looked for in /usr/bin/, where no node belongs: start talvero "
       "by a link in the node's directory, beside its TALVERO.CTL (README, step 2)"},
      {"/usr/local/bin/talvero",
       "\xFE ERROR TALVERO.CTL is looked for in /usr/local/bin/, where no node belongs: start "
       "talvero by a link in the node's directory, beside its TALVERO.CTL (README, step 2)"},
      {"/nonexistent/bbs/node1/talvero",
       "\xFE ERROR TALVERO.CTL is looked for in /nonexistent/bbs/node1/: copy " +
           std::string(kExampleControlFile) + " there and edit it"},
      {"/nonexistent/usr/bin/talvero",
       "\xFE ERROR TALVERO.CTL is looked for in /nonexistent/usr/bin/: copy " +
           std::string(kExampleControlFile) + " there and edit it"},
  };
  for (const auto& c : cases) {
    TestPlatform platform;
    platform.set_program_path(c.ProgramPath);
    platform.FailKind("OpenText", "TALVERO.CTL", kErrFileNotFound);
    EXPECT_THROW(ReadControlFile(), ExitCalled) << c.ProgramPath;
    ASSERT_FALSE(platform.lines().empty()) << c.ProgramPath;
    EXPECT_EQ(platform.lines().back(), c.Advice) << c.ProgramPath;
  }
}

// talvero --check gives the same advice for a missing TALVERO.CTL.
TEST(ProgramDirectoryTest, CheckGivesTheAdviceThatFits) {
  const std::string deep = "/" + std::string(70, 'd') + "/";
  static const struct {
    std::string ProgramPath;
    std::string Advice;  // what the "cannot open" problem ends with
  } cases[] = {
      {"/usr/bin/talvero",
       "file not found; no node belongs in /usr/bin/: start talvero by a link in the node's "
       "directory (README, step 2)"},
      {"/nonexistent/node1/talvero",
       "file not found; copy " + std::string(kExampleControlFile) + " there and edit it"},
      {deep + "talvero", "file not found; the program directory is too long for it to be found"},
  };
  for (const auto& c : cases) {
    TestPlatform platform;
    platform.set_program_path(c.ProgramPath);
    platform.FailKind("OpenText", "TALVERO.CTL", kErrFileNotFound);
    EXPECT_EQ(CheckControlFile(), c.ProgramPath == deep + "talvero" ? 2 : 1) << c.ProgramPath;
    const std::string& out = platform.standard_output();
    EXPECT_NE(out.find("TALVERO.CTL: " + c.Advice + "\n"), std::string::npos)
        << c.ProgramPath << "\n"
        << out;
  }
}

TEST(ProgramDirectoryTest, OnlyADirectoryOverTheLimitIsWarnedOf) {
  for (size_t length : {66u, 67u, 68u}) {
    SCOPED_TRACE(length);
    TestPlatform platform;
    // length bytes with the closing "/".
    platform.set_program_path("/" + std::string(length - 2, 'd') + "/talvero");
    size_t full = 0;
    EXPECT_EQ(ProgramDirectory(&full).length(), std::min<size_t>(length, 67));
    EXPECT_EQ(full, length);
    EXPECT_THROW(ReadControlFile(), ExitCalled);
    ASSERT_GE(platform.lines().size(), 2u);
    EXPECT_EQ(platform.lines()[1].rfind("\xFE WARNING the program directory", 0) == 0, length > 67);
  }
}

TEST(ProgramDirectoryTest, WithoutAPathTheControlFileIsInTheCurrentDirectory) {
  TempDir dir;
  PutFile(dir.Join("TALVERO.CTL"), "BBS Here\r\n");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  {
    TestPlatform platform;  // no program path
    ReadControlFile();
    EXPECT_EQ(WithoutTextPathWarning(platform.lines()),
              std::vector<std::string>{"Reading TALVERO.CTL"});
    EXPECT_EQ(Text(BbsName), "Here");
  }
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(ControlFileTest, FailedReadsAndConsoleLinesEndTheRun) {
  static const struct {
    const char* Kind;
    const char* NamePart;
    DosError Error;
  } kFaults[] = {
      {"Read", "TALVERO.CTL", kErrGeneralFailure},
      {"Close", "TALVERO.CTL", kErrGeneralFailure},
      {"ConsoleLine", "Reading", kErrDriveNotReady},
      {"ConsoleLine", "unknown keyword", kErrGeneralFailure},
  };
  for (const auto& f : kFaults) {
    SCOPED_TRACE(std::string(f.Kind) + " " + f.NamePart);
    TestPlatform platform;
    platform.set_program_path(dir_.Join("talvero"));
    PutFile(dir_.Join("TALVERO.CTL"), "FOO\r\nTEXTPATH t\r\n");
    platform.FailKind(f.Kind, f.NamePart, f.Error);
    try {
      ReadControlFile();
      ADD_FAILURE() << "the run went on";
    } catch (const ExitCalled& e) {
      EXPECT_EQ(e.Code, f.Error.number());
    }
    EXPECT_EQ(platform.standard_output().substr(0, 10),
              "Error " + std::to_string(f.Error.number()) + " ");
    // Nothing after the failure ran: TextPath did not get its separator.
    EXPECT_NE(TextPath.last(), '/');
  }
}

}  // namespace
}  // namespace talvero
