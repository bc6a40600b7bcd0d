// The HTML of one screen, for its place in a page (html_page.h): the
// screen's events (screen_decoder.h) as <pre> blocks, one for each stretch
// between two clearings of the screen. Code page 437 becomes Unicode
// characters, attributes become the page's CSS classes of the DOS palette,
// a control byte shows in caret notation, a pause as a blinking mark; every
// byte of the screen is escaped. The output goes through a fixed buffer to
// the PageSink.
#ifndef TALVERO_SCREENS_SCREEN_HTML_H_
#define TALVERO_SCREENS_SCREEN_HTML_H_

#include <cstddef>
#include <cstdint>

#include "screens/html_page.h"
#include "screens/screen_decoder.h"

namespace talvero {

class ScreenHtml : private ScreenEvents {
 public:
  explicit ScreenHtml(PageSink* sink) : sink_(sink), decoder_(this) {}
  ScreenHtml(const ScreenHtml&) = delete;
  ScreenHtml& operator=(const ScreenHtml&) = delete;

  void ShowEveryControlByte() { decoder_.ShowEveryControlByte(); }
  void Feed(const uint8_t* bytes, size_t n);
  // The end of the screen: closes what is open and hands on the rest.
  void Finish();

 private:
  void Text(uint8_t b) override;
  void Control(uint8_t b) override;
  void Attribute(uint8_t a) override;
  void NewLine() override;
  void Clear() override;
  void Pause() override;

  void Put(const char* text);
  void Put(const char* bytes, size_t n);
  void Flush();
  void OpenBlock();
  void ApplyAttribute();
  void DropAttribute();

  PageSink* sink_;
  ScreenDecoder decoder_;
  uint8_t attribute_ = 0x07;      // in force for the next text
  bool attribute_shown_ = false;  // the output carries attribute_ now
  bool block_open_ = false;       // a <pre> block is open
  int blocks_ = 0;                // blocks so far
  size_t used_ = 0;
  char out_[4096];
};

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREEN_HTML_H_
