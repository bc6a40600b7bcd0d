/*
 * Runs tables of names through the three functions and compares the results; the tables for
 * refused bytes and directory parts pass their paths in directly, without translating them first.
 */
#include "platform/windows/dos_name.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/short_text.h"

namespace talvero {
namespace {

// The buffer is just as large as the header demands, and the NUL is looked for at the length given
// back, so the two must agree.
std::string Translated(const std::string& s) {
  char out[kWindowsNameMax + 1];
  size_t n = TranslateWindowsName(Name(s), out);
  EXPECT_EQ('\0', out[n]) << s;
  return std::string(out, n);
}

TEST(TranslateWindowsName, CutsEndsAndDropsPadding) {
  // With 78 letters, "bc" makes 80 bytes and the cut keeps the b as byte 79. With " c" the cut
  // leaves a space at the end, which is then dropped, giving 78; dropping before cutting would
  // leave 79.
  const std::string a78(78, 'a');
  static const struct {
    std::string Name;
    std::string WindowsName;
  } kCases[] = {
      // Separators and letter case are the file system's own business.
      {"A\\B\\c.txt", "A\\B\\c.txt"},
      {"a/b\\c", "a/b\\c"},
      {"C:\\RA\\LASTCALL.BBS", "C:\\RA\\LASTCALL.BBS"},
      {"data.bbs ", "data.bbs"},
      {"a b  \\c d  ", "a b\\c d"},
      {"txt  /x", "txt/x"},
      {" lead", " lead"},
      {"\\root", "\\root"},
      {"a\\.\\..\\b", "a\\.\\..\\b"},
      {"dir\\", "dir\\"},
      // A directory of spaces alone does not make a relative name absolute.
      {"  \\x", "x"},
      {"a\\   \\b", "a\\b"},
      {"", ""},
      {"   ", ""},
      {std::string("\0abc", 4), ""},
      {std::string("x.txt\0.bak", 10), "x.txt"},
      // The cut comes first: byte 80 on is never part of the name.
      {a78 + "bc", a78 + "b"},
      {a78 + " c", a78},
      {std::string(100, 'z'), std::string(79, 'z')},
  };
  for (const auto& c : kCases) {
    // The brackets make spaces at the end of a name visible in a failure message.
    EXPECT_EQ(c.WindowsName, Translated(c.Name)) << "name [" << c.Name << "]";
  }
}

TEST(FindRefusedByte, TellsWhereTheNameCannotBe) {
  static const struct {
    std::string Path;
    RefusedByte Where;
  } kCases[] = {
      {"C:\\RA\\LASTCALL.BBS", RefusedByte::kNone},
      {"a b\\c.d", RefusedByte::kNone},
      {"\xE9t\xE9", RefusedByte::kNone},
      {"*.bbs", RefusedByte::kInLastComponent},
      {"dir\\a?b", RefusedByte::kInLastComponent},
      {"d|r\\ab", RefusedByte::kInDirectory},
      {"d\"r/ab", RefusedByte::kInDirectory},
      {"a\\<b>", RefusedByte::kInLastComponent},
      {"tab\there", RefusedByte::kInLastComponent},
      {"x\x1f\\y", RefusedByte::kInDirectory},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Where, FindRefusedByte(c.Path.data(), c.Path.size())) << c.Path;
  }
}

// In C:\RA\TODAYS.ASC the last separator is at index 5, so the length is 6.
TEST(DirectoryPartLength, EndsAtTheLastSeparatorOrDrive) {
  static const struct {
    std::string Path;
    size_t Length;
  } kCases[] = {
      {"C:\\RA\\TODAYS.ASC", 6}, {"txt/x", 4}, {"x", 0}, {"C:x", 2}, {"\\x", 1}, {"", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Length, DirectoryPartLength(c.Path.data(), c.Path.size())) << c.Path;
  }
}

}  // namespace
}  // namespace talvero
