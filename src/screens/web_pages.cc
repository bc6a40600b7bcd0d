#include "screens/web_pages.h"

#include <cstring>

#include "app/console.h"
#include "calls/call_table.h"
#include "platform/buffered_writer.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screens/activity_screen.h"
#include "screens/calls_json.h"
#include "screens/html_page.h"
#include "screens/screen_files.h"
#include "screens/screen_html.h"
#include "screens/screen_title.h"
#include "screens/topcall_screen.h"
#include "text/added_lines.h"
#include "text/text_tools.h"

namespace talvero {

KeptScreen TodaysKept;
KeptScreen YesterdayKept;
KeptScreen WelcomeKept;
KeptScreen ActivityKept;
KeptScreen TopCallKept;

namespace {

constexpr uint16_t kUnitId = 0x0607;

PageTitle Title;

// The pages' links, in the order of the screens; whether each page is
// there to link to is told when the pages are written.
PageLink Links[] = {
    {kTodaysPage, "Today", false, true},
    {kYesterdayPage, "Yesterday", false, false},
    {kWelcomePage, "Last 12 calls", false, true},
};

// "HH:MM" of the time the pages are made.
char Updated[6];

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

void Forget(KeptScreen* kept) {
  kept->Size = 0;
  kept->Kept = false;
  kept->Whole = false;
  kept->ReadError = kNoError;
  kept->ReadFrom = ShortString();
}

// The page of the screen `kept`, written under the page's temporary name
// and put in place.
void WritePage(const KeptScreen& kept, const char* screen_name, const char* page_name,
               const char* temp_name) {
  const ScreenFile page = ScreenFileIn(HtmlPath, page_name, temp_name);
  ConsoleLine("writing " + HtmlPath + page_name);
  if (kept.ReadError) FailWith(kept.ReadError, "reading", kept.ReadFrom, TALVERO_HERE);
  if (!kept.Whole) {
    // Not a screen of this program: the page would show part of it.
    ShortString line = WarningLine(HtmlPath + page_name);
    line.Append(" is left as it was: ");
    line.Append(screen_name);
    line.Append(" is over ");
    line.Append(NumToText(static_cast<int32_t>(kScreenMax)));
    line.Append(" bytes, more than a screen of talvero holds");
    ConsoleLine(line);
    return;
  }
  RefuseReadOnlyIn(HtmlPath, page, page_name);
  FindScreenTitle(kept.Bytes, kept.Size, &Title);

  BufferedWriter out(CreateNewOrDie(page.Temp, TALVERO_HERE));
  PageFile sink(&out);
  PutPageStart(&sink, Title.Text, Title.Length);
  for (PageLink& link : Links) link.Here = std::strcmp(link.Href, page_name) == 0;
  PutBoardHeading(&sink, BbsName.data(), static_cast<size_t>(BbsName.length()), Title.Text,
                  Title.Length, Updated, Links, static_cast<int>(sizeof Links / sizeof Links[0]));
  {
    ScreenHtml html(&sink);
    html.Feed(kept.Bytes, kept.Size);
    html.Finish();
  }
  PutPageEnd(&sink);
  out.Close(TALVERO_HERE);
  PutScreenInPlace(page, out.written(), TALVERO_HERE, TempOnFailure::kErased);
}

// CALLS.JSON, from the call table this run holds, put in place as a page
// is.
void WriteCallsJson(const LocalTime& made) {
  const ScreenFile feed = ScreenFileIn(HtmlPath, kCallsJson, kCallsJsonTemp);
  ConsoleLine("writing " + HtmlPath + kCallsJson);
  RefuseReadOnlyIn(HtmlPath, feed, kCallsJson);
  BufferedWriter out(CreateNewOrDie(feed.Temp, TALVERO_HERE));
  PageFile sink(&out);
  PutCallsJson(&sink, made);
  out.Close(TALVERO_HERE);
  PutScreenInPlace(feed, out.written(), TALVERO_HERE, TempOnFailure::kErased);
}

}  // namespace

void ForgetKeptScreens() {
  Forget(&TodaysKept);
  Forget(&YesterdayKept);
  Forget(&WelcomeKept);
  Forget(&ActivityKept);
  Forget(&TopCallKept);
}

void KeepForPage(BufferedWriter* out, KeptScreen* kept) {
  Forget(kept);
  if (HtmlPages) out->KeepCopy(kept->Bytes, sizeof kept->Bytes);
}

void KeepWritten(const BufferedWriter& out, KeptScreen* kept) {
  if (!HtmlPages) return;
  kept->Size = out.copied();
  kept->Whole = out.copy_whole();
  kept->Kept = true;
}

void KeepOpenScreen(FileHandle f, const ShortString& name, KeptScreen* kept) {
  Forget(kept);
  if (!HtmlPages) return;
  kept->Kept = true;
  // One byte past the room tells a screen that does not fit.
  uint8_t beyond = 0;
  size_t past = 0;
  DosError e = Sys().ReadAt(f, 0, kept->Bytes, sizeof kept->Bytes, &kept->Size);
  if (!e && kept->Size == sizeof kept->Bytes) {
    e = Sys().ReadAt(f, static_cast<int64_t>(kept->Size), &beyond, 1, &past);
  }
  kept->Whole = !e && past == 0;
  kept->ReadError = e;
  if (e) kept->ReadFrom = name;
}

void PrepareWebPages() {
  static const char* const kPages[][2] = {
      {kTodaysPage, kTodaysPageTemp},
      {kYesterdayPage, kYesterdayPageTemp},
      {kWelcomePage, kWelcomePageTemp},
      {kCallsJson, kCallsJsonTemp},
  };
  PrepareFilesIn(HtmlPath, kPages, 4);
  if (KeepStats) {
    static const char* const kStatsPages[][2] = {
        {kActivityPage, kActivityPageTemp},
        {kTopCallPage, kTopCallPageTemp},
    };
    PrepareFilesIn(HtmlPath, kStatsPages, 2);
  }
}

void WriteWebPages() {
  const LocalTime now = Sys().Now();
  Updated[0] = static_cast<char>('0' + now.Hour / 10 % 10);
  Updated[1] = static_cast<char>('0' + now.Hour % 10);
  Updated[2] = ':';
  Updated[3] = static_cast<char>('0' + now.Minute / 10 % 10);
  Updated[4] = static_cast<char>('0' + now.Minute % 10);
  Updated[5] = '\0';
  // Today's and the welcome page are written by every run; yesterday's
  // when this run saved its screen, else when an earlier run left it.
  Links[1].Exists =
      YesterdayKept.Kept ||
      ScreenFileIn(HtmlPath, kYesterdayPage, kYesterdayPageTemp).Entry.Kind == EntryKind::kFile;
  if (TodaysKept.Kept) WritePage(TodaysKept, kTodaysName, kTodaysPage, kTodaysPageTemp);
  if (YesterdayKept.Kept) {
    WritePage(YesterdayKept, kYesterdayName, kYesterdayPage, kYesterdayPageTemp);
  }
  if (WelcomeKept.Kept) WritePage(WelcomeKept, kWelcomeName, kWelcomePage, kWelcomePageTemp);
  if (ActivityKept.Kept) WritePage(ActivityKept, kActivityName, kActivityPage, kActivityPageTemp);
  if (TopCallKept.Kept) WritePage(TopCallKept, kTopCallName, kTopCallPage, kTopCallPageTemp);
  WriteCallsJson(now);
}

}  // namespace talvero
