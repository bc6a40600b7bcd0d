/*
 * Checks the two places where outside text enters a page, the heading and the title. Each heading
 * is compared whole with the exact bytes expected, while the title is searched for inside the page
 * start, which also holds the style sheet.
 */
#include "screens/html_page.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/string_page_sink.h"

namespace talvero {
namespace {

std::string Heading(const std::string& name) {
  StringSink sink;
  PutFileHeading(&sink, reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return sink.Out;
}

TEST(HtmlPageTest, HeadingIsValidUtf8WhateverTheNameHolds) {
  // A name is judged as a whole: in C3 BC FF the last byte is not UTF-8, so the valid pair before
  // it is also shown as two code page 437 characters. Some literals are split because a
  // hexadecimal escape would take a following "b" or "e" as one more digit.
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
  // Looks for the opening of the tag without its ">", so a script element with attributes would be
  // found too.
  EXPECT_EQ(sink.Out.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace talvero
