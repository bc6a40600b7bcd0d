// talvero-view --html on files whose names are not UTF-8: the page is valid
// UTF-8 and HTML5 throughout (html5lib's strict parser), the name shown as
// the program's console shows names, and the title is the screen's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testing/process.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

const char kPython[] = "/usr/bin/python3";

// The page's title and heading, or the parse error of html5lib.
const char kTitleAndHeading[] = R"PY(
import sys, html5lib
raw = sys.stdin.buffer.read()
raw.decode('utf-8')
doc = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(raw)
print(doc.find('head/title').text)
print(doc.find('body/h1').text)
)PY";

TEST(ViewHtmlTest, AnyFileNameGivesAValidPage) {
  if (access(kPython, X_OK) != 0 || RunProcess({kPython, "-c", "import html5lib"}).ExitCode != 0) {
    GTEST_SKIP() << "/usr/bin/python3 with html5lib is not installed (Debian: python3-html5lib)";
  }
  static const struct {
    const char* Label;
    std::string Name;
    std::string Heading;
  } kCases[] = {
      {"UTF-8",
       "Gr\xc3\xbc\xc3\x9f"
       "e.ASC",
       "Gr\xc3\xbc\xc3\x9f"
       "e.ASC"},
      {"code page 437", "J\x94rg.ASC", "J\xc3\xb6rg.ASC"},
      {"Latin-1", "caf\xe9.ASC", "caf\xce\x98.ASC"},
      {"control bytes", "a\x1b[2Jb.ASC", "a?[2Jb.ASC"},
      {"markup", "<b>&amp;.ASC", "<b>&amp;.ASC"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    PutFile(dir.Join(c.Name), "\x0c\r\n \x0b[0BLast 12 calls to Board \x84\r\n\r\n");
    ProcessResult page = RunProcess({TALVERO_VIEW_BINARY, "--html", c.Name}, dir.path());
    ASSERT_EQ(page.ExitCode, 0) << c.Label << page.Err;
    PutFile(dir.Join("page.html"), page.Out);
    ProcessResult parsed =
        RunProcess({"sh", "-c", std::string(kPython) + " -c \"$0\" < page.html", kTitleAndHeading},
                   dir.path());
    EXPECT_EQ(parsed.Out + parsed.Err, "Last 12 calls to Board \xc3\xa4\n" + c.Heading + "\n")
        << c.Label;
  }
}

}  // namespace
}  // namespace talvero
