#include "screens/web_pages.h"

#include <cstring>

#include "app/console.h"
#include "calls/call_table.h"
#include "platform/buffered_writer.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screens/html_page.h"
#include "screens/screen_html.h"
#include "screens/screen_title.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0607;

// The screen's bytes come a piece at a time; the first piece holds the
// part the title is looked for in.
constexpr size_t kReadPiece = 16 * 1024;
static_assert(kReadPiece >= kTitleScanBytes);
uint8_t ScreenPiece[kReadPiece];
PageTitle Title;

// The page's bytes into the page's file, through its writer's buffer.
class PageFile : public PageSink {
 public:
  explicit PageFile(BufferedWriter* out) : out_(out) {}
  void Put(const char* bytes, size_t n) override {
    while (n > 0) {
      const size_t piece = n < ShortString::kMax ? n : ShortString::kMax;
      out_->Text(ShortString::FromBytes(bytes, piece), TALVERO_HERE);
      bytes += piece;
      n -= piece;
    }
  }

 private:
  BufferedWriter* out_;
};

// Reads up to n bytes of the screen; fewer only at its end.
size_t ReadScreen(const OpenFile& f, size_t n) {
  return ReadOrDie(f, ScreenPiece, n, TALVERO_HERE);
}

MadePage MakePage(const char* screen_name, const ShortString& source, const char* page_name,
                  const char* temp_name) {
  MadePage made;
  made.File = ScreenFileIn(HtmlPath, page_name, temp_name);
  const ScreenFile& page = made.File;
  ConsoleLine("writing " + HtmlPath + page_name);
  RefuseReadOnlyIn(HtmlPath, page, page_name);

  const OpenFile in = OpenExistingOrDie(source, kOpenReadOnly, TALVERO_HERE);
  size_t got = ReadScreen(in, sizeof ScreenPiece);
  FindScreenTitle(ScreenPiece, got, &Title);

  BufferedWriter out(CreateNewOrDie(page.Temp, TALVERO_HERE));
  PageFile sink(&out);
  PutPageStart(&sink, Title.Text, Title.Length);
  PutFileHeading(&sink, reinterpret_cast<const uint8_t*>(screen_name), std::strlen(screen_name));
  {
    ScreenHtml html(&sink);
    while (got > 0) {
      html.Feed(ScreenPiece, got);
      got = got < sizeof ScreenPiece ? 0 : ReadScreen(in, sizeof ScreenPiece);
    }
    html.Finish();
  }
  PutPageEnd(&sink);
  CloseOrDie(in, TALVERO_HERE);
  out.Close(TALVERO_HERE);
  made.Size = out.written();
  made.Made = true;
  return made;
}

}  // namespace

void PrepareWebPages() {
  if (!HtmlPages) return;
  static const char* const kPages[][2] = {
      {kTodaysPage, kTodaysPageTemp},
      {kYesterdayPage, kYesterdayPageTemp},
      {kWelcomePage, kWelcomePageTemp},
  };
  PrepareFilesIn(HtmlPath, kPages, 3);
}

MadePage MakeTodaysPage(const ShortString& screen) {
  if (!HtmlPages) return MadePage();
  return MakePage(kTodaysName, screen, kTodaysPage, kTodaysPageTemp);
}

MadePage MakeWelcomePage(const ShortString& screen) {
  if (!HtmlPages) return MadePage();
  return MakePage(kWelcomeName, screen, kWelcomePage, kWelcomePageTemp);
}

void PutPageInPlace(const MadePage& page) {
  if (page.Made) PutScreenInPlace(page.File, page.Size, TALVERO_HERE);
}

void WriteYesterdayPage(const ScreenFile& yesterday) {
  // A directory in YSTERDAY.ASC's place was left there, and no screen saved.
  if (!HtmlPages || yesterday.Entry.Kind == EntryKind::kDirectory) return;
  PutPageInPlace(MakePage(kYesterdayName, yesterday.Target, kYesterdayPage, kYesterdayPageTemp));
}

}  // namespace talvero
