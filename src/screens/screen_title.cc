/*
 * Finds a screen's title by running its first bytes through the decoder into a listener that
 * gathers one line at a time in the caller's PageTitle. A line end either drops a blank line or
 * trims the line and fixes it as the title, after which later events change nothing.
 */
#include "screens/screen_title.h"

#include <cstring>

#include "platform/cp437.h"
#include "screens/screen_decoder.h"

namespace talvero {

namespace {

// Finds the title among a screen's events: the first line that shows
// something.
class TitleFinder : public ScreenEvents {
 public:
  explicit TitleFinder(PageTitle* title) : title_(title) { title_->Length = 0; }

  bool found() const { return found_; }

  void Text(uint8_t b) override {
    if (found_) return;
    char utf8[4];
    const size_t n = Cp437ToUtf8(b, utf8);
    Append(utf8, n);
    // Spaces are stored but do not make a line count, so a line of spaces alone is passed over.
    if (b != ' ') shows_ = true;
  }
  void Control(uint8_t b) override {
    if (found_) return;
    char name[3];
    CaretName(b, name);
    Append(name, 2);
    shows_ = true;
  }
  void Attribute(uint8_t) override {}
  void NewLine() override { EndLine(); }
  void Clear() override { EndLine(); }
  void Pause() override { Control(kPause); }

  // The end of the text looked at: the line so far counts too.
  void Finish() {
    EndLine();
    if (!found_) {
      title_->Length = 0;
      Append(kNoTitle, sizeof kNoTitle - 1);
    }
  }

 private:
  void Append(const char* bytes, size_t n) {
    // Length never passes kMax, so the subtraction cannot wrap; what does not fit is cut off.
    if (n > PageTitle::kMax - title_->Length) n = PageTitle::kMax - title_->Length;
    std::memcpy(title_->Text + title_->Length, bytes, n);
    title_->Length += n;
  }
  void EndLine() {
    if (found_) return;
    if (!shows_) {
      title_->Length = 0;
      return;
    }
    // Without the spaces around it.
    size_t start = 0;
    while (start < title_->Length && title_->Text[start] == ' ') ++start;
    size_t end = title_->Length;
    while (end > start && title_->Text[end - 1] == ' ') --end;
    // The two ranges may overlap, hence memmove. "  Board  " has start 2 and end 7, which leaves 5
    // bytes.
    std::memmove(title_->Text, title_->Text + start, end - start);
    title_->Length = end - start;
    found_ = true;
  }

  PageTitle* title_;
  bool shows_ = false;
  bool found_ = false;
};

}  // namespace

void FindScreenTitle(const uint8_t* bytes, size_t n, PageTitle* title) {
  TitleFinder finder(title);
  ScreenDecoder decoder(&finder);
  decoder.Feed(bytes, n < kTitleScanBytes ? n : kTitleScanBytes);
  // The decoder ends before the finder, so that whatever it still hands on belongs to the last
  // line.
  decoder.Finish();
  finder.Finish();
}

}  // namespace talvero
