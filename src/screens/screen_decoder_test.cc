/*
 * Checks the decoder by writing its events into one string and comparing that with the expected
 * log. Each case runs in both modes, as a screen and with every control byte shown, and at three
 * piece sizes that must all give the same log.
 */
#include "screens/screen_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace talvero {
namespace {

// Feeds a screen to the decoder in pieces of `piece` bytes (0: all at
// once), then finishes it.
void FeedInPieces(ScreenDecoder* decoder, const std::string& screen, size_t piece) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(screen.data());
  // One more than the size feeds everything in one call, and keeps the step above zero for an
  // empty screen, where the loop would not run and only Finish is called.
  if (piece == 0) piece = screen.size() + 1;
  for (size_t at = 0; at < screen.size(); at += piece) {
    decoder->Feed(bytes + at, std::min(piece, screen.size() - at));
  }
  decoder->Finish();
}

// The decoder's events as text: a shown byte as itself, a control byte as
// ^X, an attribute as {XX}, and <NL>, <CLS>, <PAUSE>.
class EventLog : public ScreenEvents {
 public:
  // A "^", "{" or "<" in the input would look like an event in the log, so the cases hold none of
  // them.
  void Text(uint8_t b) override { Out += static_cast<char>(b); }
  void Control(uint8_t b) override {
    Out += '^';
    Out += b == 0x7F ? '?' : static_cast<char>(b + 0x40);
  }
  void Attribute(uint8_t a) override {
    static const char kHex[] = "0123456789ABCDEF";
    Out += '{';
    Out += kHex[a >> 4];
    Out += kHex[a & 0x0F];
    Out += '}';
  }
  void NewLine() override { Out += "<NL>"; }
  void Clear() override { Out += "<CLS>"; }
  void Pause() override { Out += "<PAUSE>"; }
  std::string Out;
};

std::string Events(const std::string& screen, bool every_control, size_t piece) {
  EventLog log;
  ScreenDecoder decoder(&log);
  // Must come before the first byte is fed, as the decoder looks at the flag for each byte as it
  // arrives.
  if (every_control) decoder.ShowEveryControlByte();
  FeedInPieces(&decoder, screen, piece);
  return log.Out;
}

TEST(ScreenDecoderTest, EventsOfAScreenAndOfAFileThatIsNone) {
  // The two expected logs differ only where a screen code takes effect: in ^K ^K [0B the first ^K
  // is shown in both, but the second sets attribute 0B only when read as a screen. The case with a
  // NUL gives its length, since a string made from the bare literal would end there.
  static const struct {
    const char* Name;
    std::string Bytes;
    std::string Screen;        // read as a screen
    std::string EveryControl;  // with every control byte shown
  } kCases[] = {
      {"colour codes", "\x0b[0Ba\x0b[9Eb", "{0B}a{9E}b", "^K[0Ba^K[9Eb"},
      {"pause and clear",
       "a\x01\x0c"
       "b",
       "a<PAUSE><CLS>b", "a^A^Lb"},
      {"CR LF and LF alone end a line", "a\r\nb\nc", "a<NL>b<NL>c", "a<NL>b<NL>c"},
      {"a carriage return alone", "a\rb", "a^Mb", "a^Mb"},
      {"a carriage return at the end", "a\r", "a^M", "a^M"},
      {"CR CR LF", "a\r\r\n", "a^M<NL>", "a^M<NL>"},
      {"other control bytes", std::string("\x07\x1b\0\x7f", 4), "^G^[^@^?", "^G^[^@^?"},
      {"^K without [", "\x0bQ", "^KQ", "^KQ"},
      {"lower-case digits are no colour code", "\x0b[0bX", "^K[0bX", "^K[0bX"},
      {"^K twice", "\x0b\x0b[0Bc", "^K{0B}c", "^K^K[0Bc"},
      {"a code broken by a control byte", "\x0b[0\x01", "^K[0<PAUSE>", "^K[0^A"},
      {"a code cut by the end", "\x0b[0", "^K[0", "^K[0"},
      {"^K at the end", "\x0b", "^K", "^K"},
      {"nothing", "", "", ""},
  };
  for (const auto& c : kCases) {
    // Size 1 cuts between all bytes, so every state has to survive from one Feed to the next; size
    // 2 cuts the code ^K[0B after its "[".
    for (size_t piece : {0, 1, 2}) {
      EXPECT_EQ(Events(c.Bytes, false, piece), c.Screen) << c.Name << " in pieces of " << piece;
      EXPECT_EQ(Events(c.Bytes, true, piece), c.EveryControl)
          << c.Name << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace talvero
