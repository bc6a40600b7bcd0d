// talvero --check, --help and --version as the one and only argument: the
// check reads TALVERO.CTL as a run does, reports each line and each
// problem, writes no file, and ends with 0 when all is well and 1 when
// anything was reported. Any other command line is a normal run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "program_runner.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

// Runs the built program with --check, --help, --version, --quiet and plain command lines, then
// compares its output, exit code and files with the expected ones. A typical case fills a
// ProgramDir with call files and directories, writes TALVERO.CTL, takes a Snapshot, runs, splits
// standard output with OutLines and compares a second Snapshot with the first. The layout has to
// be complete before the first Snapshot, or the test's own files would count as written by the
// program. Expected texts may hold $D, which Replaced turns into the directory of the case at
// hand. Cases that rely on file modes are left out under root.
std::vector<std::string> OutLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // A last line without a newline is still kept, while a closing newline adds no empty line:
    // "a\n\nb" gives "a", "" and "b", but "a\n" gives just "a".
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Every entry of the directory, with sizes, to see that nothing was written.
std::string Snapshot(const std::string& dir) {
  std::string s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // The size is asked for regular files alone, because file_size has no portable answer for a
    // directory and may throw.
    s += e.path().string() + " " +
         (e.is_regular_file() ? std::to_string(e.file_size()) : std::string("dir")) + "\n";
  }
  return s;
}

std::string Replaced(std::string s, const std::string& dir) {
  // The directory put in ends with a slash, so "$Dtxt/WELCOME1.ASC" needs none after $D. The
  // search goes on one character past the start of the last replacement, which lets a text hold
  // the mark more than once.
  for (size_t at = s.find("$D"); at != std::string::npos; at = s.find("$D", at + 1)) {
    s.replace(at, 2, dir);
  }
  return s;
}

// Lays out call files whose counts the tests know: three last-caller records of which two count,
// and two mailer records of which one counts. The mailer dates are built from the current day, so
// the result is the same whenever the test runs.
void LayOutGoodBbs(const ProgramDir& p) {
  const std::string today = TodayTwoDigits();
  // A day number that is sure to differ from today's: "02" on the first of a month, "01" on the
  // other days.
  const std::string other = today == "01" ? "02" : "01";
  p.MakeDir("txt");
  p.MakeDir("ra");
  // The second record starts at 23:50 and ends at 00:10, past midnight, so it is among the 3
  // records but not among the 2 that count today.
  p.Put("ra/LASTCALL.BBS", RecordFile(std::vector<LastCallRecord>{
                               LastCall(1, "Ann", "Kiel", 2400, "10:00", "10:05"),
                               LastCall(2, "Bo", "Rome", 9600, "23:50", "00:10"),  // skipped
                               LastCall(1, "Cy", "Oslo", 1200, "11:00", "11:30")}));
  // The two records differ in day and time alone; the one dated with the other day is read but not
  // counted.
  p.Put("HISTORY.DAT",
        RecordFile(std::vector<MailerHistoryRecord>{
            MailerRecord((today + " Dec 26").c_str(), "03:00", 5, 2400, "2:1/1", "Hub", "Nord"),
            MailerRecord((other + " Dec 26").c_str(), "04:00", 5, 2400, "2:1/1", "Hub", "Nord")}));
}

const std::vector<std::string> kGoodLines = {
    // clang-format off
    "; the sysop's note",
    "BBS The Night Owl",
    "TEXTPATH txt",
    "LASTCALL RA\\lastcall.bbs",
    "VELMOX 2 history.dat",
    // clang-format on
};

TEST(CheckProgramTest, AGoodControlFileIsReportedLineByLineAndEndsWith0) {
  ProgramDir p;
  LayOutGoodBbs(p);
  p.WriteControl(kGoodLines);
  const std::string before = Snapshot(p.dir());
  // The exit code, the empty error output and the full list of report lines are all compared, so
  // one additional line anywhere in the report fails the test.
  ProcessResult r = p.Run(0, {"--check"});
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::string d = p.dir();
  EXPECT_EQ(OutLines(r.Out),
            (std::vector<std::string>{
                "control file: " + d + "TALVERO.CTL",
                "current directory: " + d.substr(0, d.size() - 1) +
                    " (relative names in TALVERO.CTL start here)",
                "encoding: code page 437",
                "line 2: BBS name \"The Night Owl\"",
                "line 3: TEXTPATH " + d + "txt/ (the screens are written there)",
                // The names as the file system finds them.
                "line 4: LASTCALL " + d + "ra/LASTCALL.BBS: 3 records, 2 count today",
                "line 5: VELMOX line 2, " + d + "HISTORY.DAT: 2 records, 1 count today",
                "comments: 1 line",
                "calls counted: 3 (a run takes at most 800)",
                "no problems found",
            }));
  EXPECT_EQ(Snapshot(p.dir()), before) << "the check wrote a file";
}

TEST(CheckProgramTest, EachKindOfProblemIsReportedWithItsLineAndEndsWith1) {
  // The name has 3 + 80 + 4 = 87 bytes. Its first 79 are "ra/" and 76 times "n", with the
  // extension cut off, and a file is laid out under that cut name below.
  const std::string long_name = "ra/" + std::string(80, 'n') + ".BBS";
  // Each case adds its text to a control file that is otherwise in order, so the problems found
  // belong to the added text. The size cases follow from the records: two mailer records of 202
  // bytes make 404, which leaves 50 over when divided by 118, and three last-caller records of 118
  // bytes make 354, which leaves 152 over when divided by 202.
  static const struct {
    const char* What;
    // Raw bytes that carry their own line ends, so that a case can hold tabs, control bytes, mixed
    // encodings or more than one line.
    std::string Text;                   // the control file's bytes after the good lines
    // In the order the program prints them, since the lists are compared as a whole. Byte
    // positions count from 1 within the name: in "Night\x07Owl\x1b[5m" the \x07 follows five
    // letters and is byte 6, and the \x1B is byte 10.
    std::vector<std::string> Problems;  // the report's problem lines
  } kCases[] = {
      // clang-format off
      {"unknown keyword", "FOO bar\r\n",
       {"line 6: problem: unknown keyword FOO: a run reports the line and skips it"}},
      {"a misspelt keyword", "TEXTPAHT txt\r\n",
       {"line 6: problem: unknown keyword TEXTPAHT: a run reports the line and skips it"}},
      {"VELMOX without a line number", "VELMOX\r\n",
       {"line 6: problem: VELMOX without a line number: a run uses line 0",
        "line 6: problem: VELMOX cannot open \"\": file not found; a run reports it and reads on"}},
      {"VELMOX line number not a number", "VELMOX two history.dat\r\n",
       {"line 6: problem: VELMOX line number \"two\" is not a number: a run uses line 0"}},
      {"LASTCALL file missing", "LASTCALL ra/GONE.BBS\r\n",
       {"line 6: problem: LASTCALL cannot open \"ra/GONE.BBS\": file not found; a run reports it "
        "and reads on"}},
      {"LASTCALL names a mailer history", "LASTCALL history.dat\r\n",
       {"line 6: problem: its size, 404 bytes, is not a whole number of 118-byte records: not a "
        "last-callers file? A run ends on its last part with error 100",
        "line 6: problem: 2 records hold a text longer than its field: not a last-callers file?"}},
      {"VELMOX names a last-callers file", "VELMOX 1 ra/LASTCALL.BBS\r\n",
       {"line 6: problem: its size, 354 bytes, is not a whole number of 202-byte records: not a "
        "mailer history file? A run ends on its last part with error 100"}},
      {"TEXTPATH missing", "TEXTPATH screens\r\n",
       {"line 6: problem: TEXTPATH \"screens\" is not a directory that exists; a run ends when it "
        "writes the screens"}},
      {"TEXTPATH a file", "TEXTPATH history.dat\r\n",
       {"line 6: problem: TEXTPATH \"history.dat\" is not a directory that exists; a run ends "
        "when it writes the screens"}},
      {"name over 79 bytes", "LASTCALL " + long_name + "\r\n",
       {"line 6: problem: the name is 87 bytes long: the file system is given only its first 79"}},
      {"TEXTPATH over its limit", "TEXTPATH " + std::string(67, 't') + "\r\n",
       {"line 6: problem: TEXTPATH is 68 bytes long with its closing /, over the limit of 67: the "
        "screens' names would be cut at 79 bytes"}},
      {"control bytes in the BBS name", "BBS Night\x07Owl\x1b[5m\r\n",
       {"line 6: problem: the BBS name holds control bytes, which go into the screens' titles "
        "unchanged: \\x07 at byte 6 \\x1B at byte 10"}},
      {"line over 255 bytes", "BBS " + std::string(300, 'x') + "\r\n",
       {"line 6: problem: longer than 255 bytes: a run reads only its first 255"}},
      {"a tab between words", "LASTCALL\tra/LASTCALL.BBS\r\n",
       {"line 6: problem: holds a tab: only spaces separate words, so a run reads the tab as part "
        "of a word",
        "line 6: problem: unknown keyword LASTCALL\\x09RA/LASTCALL.BBS: a run reports the line "
        "and skips it"}},
      {"a tab in a name", "TEXTPATH txt\t\r\n",
       {"line 6: problem: holds a tab: only spaces separate words, so a run reads the tab as part "
        "of a word",
        "line 6: problem: TEXTPATH \"txt\\x09\" is not a directory that exists; a run ends when "
        "it writes the screens"}},
      // UTF-8 where another byte of the file is not: all of it reads as
      // code page 437.
      {"UTF-8 in the BBS name of a code page 437 file", "BBS J\xC3\xB6rg's BBS\r\n; \x94\r\n",
       {"line 6: problem: the BBS name is written in UTF-8, but other bytes of TALVERO.CTL are "
        "not, so it reads as code page 437 and callers see \"J\u251C\u2562rg's BBS\"; save the "
        "whole file as UTF-8"}},
      {"a character code page 437 lacks", "BBS Jörg \xE2\x82\xAC BBS\r\nHIDE \xE2\x82\xAC\r\n",
       {"line 6: problem: the BBS name holds 1 character that code page 437 lacks: the screens "
        "show \"?\" in its place",
        "line 7: problem: the HIDE name holds 1 character that code page 437 lacks, compared as "
        "\"?\": it hides only a caller whose name holds \"?\" there"}},
      {"a quote left open", "TEXTPATH \"txt\r\n",
       {"line 6: problem: TEXTPATH path begins with a double quote that no other closes: a run "
        "reads \"\"txt\", quote included",
        "line 6: problem: TEXTPATH \"\"txt\" is not a directory that exists; a run ends when it "
        "writes the screens"}},
      {"a path with spaces unquoted", "TEXTPATH my bbs/text files\r\n",
       {"line 6: problem: TEXTPATH takes \"my\" alone, the path ends at a space; \"my bbs/text "
        "files\" exists: write the line as TEXTPATH \"my bbs/text files\"",
        "line 6: problem: TEXTPATH \"my\" is not a directory that exists; a run ends when it "
        "writes the screens"}},
      {"a drive letter", "LASTCALL C:\\RA\\LASTCALL.BBS\r\n",
       {"line 6: problem: LASTCALL \"C:\\RA\\LASTCALL.BBS\" begins with a drive letter, which "
        "means nothing on Linux: a run takes it for a name in the current directory; write the "
        "Linux path",
        "line 6: problem: LASTCALL cannot open \"C:\\RA\\LASTCALL.BBS\": path not found; a run "
        "reports it and reads on"}},
      {"BINKD naming a directory", "BINKD 1 ra\r\n",
       {"line 6: problem: BINKD cannot open \"ra\": it is a directory, not a file; a run reports "
        "it and reads on"}},
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    // A new directory for each case, so nothing left by one case can change the next.
    ProgramDir p;
    LayOutGoodBbs(p);
    // The name cut at 79 bytes is the one the file system is given.
    p.Put(long_name.substr(0, 79), RecordBytes(LastCall(1, "Di", "Lund", 2400, "12:00", "12:01")));
    // The directory of 67 letters exists, so the length is the one thing wrong with that TEXTPATH:
    // 67 bytes and the closing slash make 68. Were it missing, a report that it is not a directory
    // could join the expected problem.
    p.MakeDir(std::string(67, 't'));
    // "my bbs/text files" has to exist for the report to suggest quoting it, while "my", the part
    // before the space, must not exist, as the case expects a second problem about it.
    p.MakeDir("my bbs");
    p.MakeDir("my bbs/text files");
    std::string text;
    for (const auto& l : kGoodLines) text += l + "\r\n";
    // Put writes the bytes as they are; the good lines get CR LF here and the case's text brings
    // its own.
    p.Put("TALVERO.CTL", text + c.Text);
    const std::string before = Snapshot(p.dir());
    ProcessResult r = p.Run(0, {"--check"});
    EXPECT_EQ(r.ExitCode, 1) << r.Out;
    std::vector<std::string> lines = OutLines(r.Out);
    std::vector<std::string> problems;
    for (const auto& l : lines) {
      // The colon keeps the closing summary out: "1 problem found" has no "problem: " in it, so it
      // is checked apart from the list.
      if (l.find("problem: ") != std::string::npos) problems.push_back(l);
    }
    std::vector<std::string> want;
    for (const auto& w : c.Problems) want.push_back(Replaced(w, p.dir()));
    EXPECT_EQ(problems, want) << r.Out;
    // Calling back() on an empty vector is undefined, so an empty report has to stop the test
    // here.
    ASSERT_FALSE(lines.empty());
    // The summary's number is tied to the length of the expected list, with the singular for one:
    // the case of VELMOX without a line number lists two and wants "2 problems found".
    EXPECT_EQ(lines.back(), want.size() == 1 ? std::string("1 problem found")
                                             : std::to_string(want.size()) + " problems found");
    EXPECT_EQ(Snapshot(p.dir()), before) << "the check wrote a file";
  }
}

// Comments and blank lines are counted in one line each, so that the lines
// that do something and their problems stand out; a blank line is no
// problem. The report says which encoding the file was read in.
TEST(CheckProgramTest, CommentsAndBlankLinesAreCountedAndTheEncodingIsTold) {
  static const struct {
    const char* What;
    // A hex escape in a C++ literal takes in as many hex digits as follow, so the UTF-16 text is
    // split into two literals after \xFE; otherwise the letter B would become part of the escape.
    std::string Text;
    std::vector<std::string> Lines;  // after the two lines of where things are
  } cases[] = {
      {"comments around a BBS name of code page 437",
       "; one\r\n  ; two\r\nBBS J\x94rg's BBS\r\n;three\r\nTEXTPATH .\r\n",
       {"encoding: code page 437", "line 3: BBS name \"J\u00F6rg's BBS\"",
        "line 5: TEXTPATH $D (the screens are written there)", "comments: 3 lines",
        "calls counted: 0 (a run takes at most 800)", "no problems found"}},
      {"blank lines, the last one most of all",
       "\r\nBBS Owl\r\n  \r\nTEXTPATH .\r\n\r\n",
       {"encoding: code page 437", "line 2: BBS name \"Owl\"",
        "line 4: TEXTPATH $D (the screens are written there)",
        "blank lines: 3 (a run reports each as an unknown keyword and reads on)",
        "calls counted: 0 (a run takes at most 800)", "no problems found"}},
      {"LF line ends",
       "BBS Owl\nTEXTPATH .\n",
       {"encoding: code page 437", "line 1: BBS name \"Owl\"",
        "line 2: TEXTPATH $D (the screens are written there)",
        "calls counted: 0 (a run takes at most 800)", "no problems found"}},
      {"UTF-8 with a byte-order mark before a comment",
       "\xEF\xBB\xBF; note\r\nBBS J\xC3\xB6rg\r\nTEXTPATH .\r\n",
       {"encoding: UTF-8 with a byte-order mark", "line 2: BBS name \"J\u00F6rg\"",
        "line 3: TEXTPATH $D (the screens are written there)", "comments: 1 line",
        "calls counted: 0 (a run takes at most 800)", "no problems found"}},
      {"UTF-8",
       "BBS J\xC3\xB6rg\r\nTEXTPATH .\r\n",
       {"encoding: UTF-8", "line 1: BBS name \"J\u00F6rg\"",
        "line 2: TEXTPATH $D (the screens are written there)",
        "calls counted: 0 (a run takes at most 800)", "no problems found"}},
      {"UTF-16",
       std::string("\xFF\xFE"
                   "B\0B\0S\0 \0\xF6\0\n\0T\0E\0X\0T\0P\0A\0T\0H\0 \0.\0",
                   30),
       {"encoding: UTF-16 (little-endian)", "line 1: BBS name \"\u00F6\"",
        "line 2: TEXTPATH $D (the screens are written there)",
        "calls counted: 0 (a run takes at most 800)", "no problems found"}},
  };
  for (const auto& c : cases) {
    ProgramDir p;
    p.Put("TALVERO.CTL", c.Text);
    ProcessResult r = p.Run(0, {"--check"});
    // The wanted exit code is read from the case's own last line, so a case added with problems
    // expects 1 without another field.
    EXPECT_EQ(r.ExitCode, c.Lines.back() == "no problems found" ? 0 : 1) << c.What;
    std::vector<std::string> lines = OutLines(r.Out);
    // The comparison below starts two lines in, past the control file's name and the current
    // directory; with fewer lines begin() + 2 would lie outside the vector.
    ASSERT_GE(lines.size(), 2u) << c.What;
    std::vector<std::string> want;
    for (const auto& w : c.Lines) {
      want.push_back(Replaced(w, p.dir()));
    }
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), want) << c.What;
  }
}

TEST(CheckProgramTest, ProblemsOutsideTheLines) {
  {
    // No control file: where it is looked for and where the example is.
    ProgramDir p;
    // No TALVERO.CTL has been put there. The report still opens with its two lines of where things
    // are, so the problem is the third, and it has no line number because there was no line to
    // read.
    ProcessResult r = p.Run(0, {"--check"});
    EXPECT_EQ(r.ExitCode, 1);
    std::vector<std::string> lines = OutLines(r.Out);
    ASSERT_GE(lines.size(), 3u) << r.Out;
    EXPECT_EQ(lines[2], "problem: cannot open " + p.dir() + "TALVERO.CTL: file not found; copy " +
                            kExampleControlFile + " there and edit it");
  }
  if (geteuid() != 0) {
    // A text directory that may not be written (root may write any).
    ProgramDir p;
    LayOutGoodBbs(p);
    p.MakeDir("ro");
    // Mode 0555 leaves the directory there and readable, so the check gets past the test for
    // existence and comes to the one for writing.
    chmod(p.Path("ro").c_str(), 0555);
    std::vector<std::string> lines = kGoodLines;
    lines.push_back("TEXTPATH ro");
    p.WriteControl(lines);
    ProcessResult r = p.Run(0, {"--check"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Out.find("line 6: problem: TEXTPATH \"ro\" cannot be written: access denied"),
              std::string::npos)
        << r.Out;
  }
  if (geteuid() != 0) {
    // What a run stops at in the screens' directory: a read-only screen, a
    // directory every user may write; and, without a TEXTPATH line, the
    // current directory is the one looked at.
    static const struct {
      const char* What;
      std::vector<std::string> Lines;
      std::string Problem;
    } kCases[] = {
        {"read-only screen",
         {"TEXTPATH txt"},
         "line 1: problem: TEXTPATH screen $Dtxt/WELCOME1.ASC is read-only: a run ends with "
         "error 5 when it replaces it"},
        {"open directory",
         {"TEXTPATH open"},
         "line 1: problem: TEXTPATH \"open\" can be written by every user: a run ends with error 5 "
         "before it writes a screen; make it 0755 or give it the sticky bit"},
        {"no TEXTPATH line",
         {"BBS x"},
         "problem: screen $DWELCOME1.ASC is read-only: a run ends with error 5 when it replaces "
         "it"},
    };
    // Every case gets the same layout, with a read-only screen in txt and in the program directory
    // and a directory open to all; the control file's line alone decides which of them the check
    // looks at.
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.What);
      ProgramDir p;
      p.MakeDir("txt");
      p.MakeDir("open");
      // The mode is set by chmod because, unlike the mode given when a directory is made, it is
      // not reduced by the umask.
      chmod(p.Path("open").c_str(), 0777);
      p.Put("txt/WELCOME1.ASC", "old");
      // The screen is written first and made read-only afterwards; the other way round an ordinary
      // user could not fill it.
      chmod(p.Path("txt/WELCOME1.ASC").c_str(), 0444);
      p.Put("WELCOME1.ASC", "old");
      chmod(p.Path("WELCOME1.ASC").c_str(), 0444);
      p.WriteControl(c.Lines);
      ProcessResult r = p.Run(0, {"--check"});
      EXPECT_EQ(r.ExitCode, 1) << r.Out;
      // The added newline makes the match run to the end of the report line, so text after the
      // expected wording would fail it.
      EXPECT_NE(r.Out.find(Replaced(c.Problem, p.dir()) + "\n"), std::string::npos) << r.Out;
    }
  }
  {
    // A program directory over 67 bytes: the link to the program lies there.
    ProgramDir p;
    // Seventy letters are over the limit of 67 by themselves, however short the path of the
    // directory above is.
    const std::string deep = p.Path(std::string(70, 'd'));
    fs::create_directories(deep);
    fs::create_symlink(p.Path("talvero"), deep + "/talvero");
    // The program is started through the link, and the expected length is that of the link's
    // directory, not of the one where the program itself lies. The 1 added is for the closing
    // slash.
    ProcessResult r = RunCommand({deep + "/talvero", "--check"}, p.dir());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Out.find("problem: the program directory is " + std::to_string(deep.size() + 1) +
                         " bytes long with its closing /, over the limit of 67"),
              std::string::npos)
        << r.Out;
  }
}

TEST(CheckProgramTest, HelpAndVersionPrintAndWriteNothingElse) {
  ProgramDir p;
  p.WriteControl({"TEXTPATH ."});
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    const std::string before = Snapshot(p.dir());
    ProcessResult r = p.Run(0, {arg});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "");
    // Just the start of the version is compared, so a new number after "1." does not break the
    // test.
    EXPECT_NE(r.Out.find(std::string(arg) == "--help" ? "Usage: talvero" : "talvero 1."),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(Snapshot(p.dir()), before);
  }
}

// The words count only when they stand alone and are spelled exactly so: a second argument,
// capitals or a short form leads to a normal run. Two signs tell the run from a report: standard
// output stays empty, and TODAYS.ASC appears, which a check would not write.
TEST(CheckProgramTest, TheWordsAmongOtherArgumentsAreIgnoredAsAnyArgumentIs) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "now"}, std::vector<std::string>{"x", "--help"},
        std::vector<std::string>{"--CHECK"}, std::vector<std::string>{"-h"}}) {
    ProgramDir p;
    p.WriteControl({"TEXTPATH ."});
    ProcessResult r = p.Run(0, args);
    EXPECT_EQ(r.ExitCode, 0) << args[0];
    EXPECT_EQ(r.Out, "") << args[0];
    EXPECT_TRUE(p.Has("TODAYS.ASC")) << args[0] << ": no run";
  }
}

// A quiet run writes only its warnings and errors; the run itself is the
// same, screens and exit code alike.
TEST(CheckProgramTest, AQuietRunWritesOnlyWarningsAndErrors) {
  ProgramDir p;
  p.MakeDir("txt");
  // The missing call file brings one error and, as no other is named, one warning, yet the exit
  // code stays 0. That gives the quiet run something to print.
  p.WriteControl({"TEXTPATH txt", "LASTCALL none.bbs", "BBS Owl"});
  ProcessResult loud = p.Run(0);
  ASSERT_EQ(loud.ExitCode, 0) << loud.Err;
  // Kept now because the quiet run writes the same screen again.
  const std::string screen = p.Get("txt/WELCOME1.ASC");
  ProcessResult quiet = p.Run(0, {"--quiet"});
  EXPECT_EQ(quiet.ExitCode, 0) << quiet.Err;
  EXPECT_EQ(quiet.Out, "");
  EXPECT_EQ(quiet.Err, kMark + " ERROR opening none.bbs\r\n" + kMark +
                           " WARNING no call file could be read; the screens show no calls\r\n");
  EXPECT_EQ(p.Get("txt/WELCOME1.ASC"), screen);
  // More than five lines show that the normal run says more than the two that --quiet lets
  // through; without this the quiet result would prove little.
  EXPECT_GT(loud.lines().size(), 5u);

  // All is well: nothing at all.
  p.WriteControl({"TEXTPATH txt", "BBS Owl"});
  // With no call file named at all, the warning that none could be read does not appear either.
  EXPECT_EQ(p.Run(0, {"--quiet"}).Err, "");
}

// A control file saved on Linux reads line by line, and its title holds no
// other line.
TEST(CheckProgramTest, ARunReadsLfLineEndsAsLines) {
  ProgramDir p;
  // If LF did not end a line, all three would be read as the BBS line and its title would hold
  // "Secret Name". The checks below look for that: TODAYS.ASC must exist, hold "One" and not hold
  // "Secret".
  p.Put("TALVERO.CTL", "BBS One\nTEXTPATH .\nHIDE Secret Name\n");
  ProcessResult r = p.Run();
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  for (const auto& l : r.lines()) EXPECT_EQ(l.find("WARNING"), std::string::npos) << l;
  ASSERT_TRUE(p.Has("TODAYS.ASC"));
  const std::string todays = p.Get("TODAYS.ASC");
  EXPECT_NE(todays.find("One"), std::string::npos);
  EXPECT_EQ(todays.find("Secret"), std::string::npos);
}

}  // namespace
}  // namespace talvero
