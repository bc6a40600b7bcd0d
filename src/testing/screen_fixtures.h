// What the screen tests share: the set-up of a run that writes screens, a
// small call table to print, the screens written of it and of an empty
// table, and a way to take a written screen apart into its lines.
#ifndef TALVERO_TESTING_SCREEN_FIXTURES_H_
#define TALVERO_TESTING_SCREEN_FIXTURES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "testing/temp_dir.h"
#include "testing/test_platform.h"

namespace talvero {

// A screen test's run: the test platform is Sys() (with an empty call
// table) and TextPath names a fresh directory under /tmp, as text_path.
struct ScreenRun {
  ScreenRun() { TextPath = text_path.c_str(); }

  TestPlatform sys;
  TempDir dir;
  const std::string text_path = dir.path() + "/";
};

// clang-format off
inline const std::string kRule = " \x0B[01" + std::string(77, '\xC4');
inline const std::string kHeader =
    " \x0B[09" "Call        Name                                         Node      Line  Baud ";
inline const std::string kPrompt = " \x0B[0D" "Press [Enter]" "\x01" "\x0C";
// clang-format on

// Adds a call to the table; the texts are taken byte for byte (NUL and
// control bytes included), as a call source would store them.
inline void PutEntry(const std::string& start, const std::string& end, const std::string& caller,
                     uint8_t line, int32_t baud) {
  CallEntry* e = AddCall();
  ASSERT_NE(e, nullptr);
  e->StartTime = BoundedString<5>::FromBytes(start.data(), start.size());
  e->EndTime = BoundedString<5>::FromBytes(end.data(), end.size());
  e->Caller = BoundedString<55>::FromBytes(caller.data(), caller.size());
  e->Line = line;
  e->Baud = baud;
}

// Two BBS calls (one of them on line 120) and two mailer calls with their
// node tags, one at a six-digit speed: 25 + 12 + 5 + 45 minutes.
inline void PutSmallTable() {
  PutEntry("08:15", "08:40", "Anna Berg, Oslo", 1, 28800);
  PutEntry("09:30", "09:42", "Mail Point, Bremen                           [2:280/17]", 2, 9600);
  PutEntry("11:00", "11:05", "Carl Dahl, Umea", 120, 2400);
  PutEntry("13:45", "14:30", "Dora Eck, Graz                                [2:240/5]", 3, 115200);
  BbsCallCount = 2;
  BbsName = "Nordlys BBS";
}

// The rows of PutSmallTable, each with its CR LF.
// clang-format off
inline const std::string kSmallTableRows = std::string() +
    " \x0B[09" "08:15-08:40 \x0B[0B" "Anna Berg, Oslo                                        "
        "  \x0B[09" "1" "  \x0B[0B" "28800" "\r\n" +
    " \x0B[09" "09:30-09:42 \x0B[0B" "Mail Point, Bremen                           [2:280/17]"
        "  \x0B[09" "2" "  \x0B[0B" " 9600" "\r\n" +
    " \x0B[09" "11:00-11:05 \x0B[0B" "Carl Dahl, Umea                                        "
        "  \x0B[09" "120" "  \x0B[0B" " 2400" "\r\n" +
    " \x0B[09" "13:45-14:30 \x0B[0B" "Dora Eck, Graz                                [2:240/5]"
        "  \x0B[09" "3" "  \x0B[0B" "115200" "\r\n";
// clang-format on

// TODAYS.ASC and WELCOME1.ASC as they are written of PutSmallTable and of
// an empty table.
// clang-format off
inline const std::string kTodaysOfSmallTable = std::string() +
    "\r\n" +
    " \x0B[0B" "Calls todays at " "Nordlys BBS" "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    kSmallTableRows +
    "\r\n" +
    " \x0B[0B" "4" "\x0B[09 calls today (" "\x0B[0B" "2"
        "\x0B[09 on bbs), total online time " "1 hrs 27 mins" "." "\r\n" +
    "\r\n" +
    kPrompt;

inline const std::string kTodaysOfEmptyTable = std::string() +
    "\r\n" +
    " \x0B[0B" "Calls todays at " "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    "\r\n" +
    " \x0B[0B" "0" "\x0B[09 calls today (" "\x0B[0B" "0"
        "\x0B[09 on bbs), total online time " "0 mins" "." "\r\n" +
    "\r\n" +
    kPrompt;

inline const std::string kWelcomeOfSmallTable = std::string() +
    "\x0C" "\r\n" +
    " \x0B[0B" "Last 12 calls to " "Nordlys BBS" "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    kSmallTableRows +
    "\r\n" +
    " \x0B[09" "Total Minutes Online : " "\x0B[0B" "1 hrs 27 mins" "\r\n" +
    " \x0B[09" "Total Callers Today  : " "\x0B[0B" "4" "\r\n" +
    " \x0B[09" "Bbs Callers Today    : " "\x0B[0B" "2" "\r\n" +
    "\r\n" +
    kPrompt;

inline const std::string kWelcomeOfEmptyTable = std::string() +
    "\x0C" "\r\n" +
    " \x0B[0B" "Last 12 calls to " "\r\n" +
    "\r\n" +
    kHeader + "\r\n" +
    kRule + "\r\n" +
    "\r\n" +
    " \x0B[09" "Total Minutes Online : " "\x0B[0B" "0 mins" "\r\n" +
    " \x0B[09" "Total Callers Today  : " "\x0B[0B" "0" "\r\n" +
    " \x0B[09" "Bbs Callers Today    : " "\x0B[0B" "0" "\r\n" +
    "\r\n" +
    kPrompt;
// clang-format on

// What the caller sees of screen text: the colour codes (^K, "[" and two
// hexadecimal digits) take no room on the screen.
inline std::string Visible(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x0B' && i + 3 < text.size() && text[i + 1] == '[') {
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The lines of a screen file, split at CR LF; the closing prompt is last.
inline std::vector<std::string> ScreenLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace talvero

#endif  // TALVERO_TESTING_SCREEN_FIXTURES_H_
