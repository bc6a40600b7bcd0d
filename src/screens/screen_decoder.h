// The screen file's format, and the decoder that reads it: the one reader of
// screen bytes for the run's web pages and for talvero-view alike.
//
// A screen file (TODAYS.ASC, WELCOME1.ASC, YSTERDAY.ASC) is bytes in code
// page 437, each shown as its character, with the BBS's control codes:
//   ^K[XX  (0x0B, "[", two upper-case hexadecimal digits) sets the PC text
//          attribute XX for the text after it: first digit the background
//          (bits 4-6, bit 7 blink), second the foreground (16 colours);
//   ^A     (0x01) the BBS waits until the caller presses Enter;
//   ^L     (0x0C) the caller's screen is cleared;
//   CR LF  ends a line (an LF alone does too).
// Every other control byte (below 0x20, and 0x7F), a CR without its LF and
// a ^K that does not start a colour code are shown visibly, in caret
// notation (^X), never as the raw byte.
#ifndef TALVERO_SCREENS_SCREEN_DECODER_H_
#define TALVERO_SCREENS_SCREEN_DECODER_H_

#include <cstddef>
#include <cstdint>

namespace talvero {

// The control bytes a screen file holds.
constexpr uint8_t kPause = 0x01;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kColourCode = 0x0B;
constexpr uint8_t kClearScreen = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;

// The caret notation of a control byte: "^@" for 0x00, "^A" for 0x01 ...
// "^_" for 0x1F, "^?" for 0x7F; two bytes and a NUL.
void CaretName(uint8_t b, char out[3]);

// The events of a screen's bytes as the BBS shows them.
class ScreenEvents {
 public:
  virtual void Text(uint8_t b) = 0;       // a byte shown as its character
  virtual void Control(uint8_t b) = 0;    // a control byte, shown as ^X
  virtual void Attribute(uint8_t a) = 0;  // the text after it in attribute a
  virtual void NewLine() = 0;             // CR LF
  virtual void Clear() = 0;               // ^L
  virtual void Pause() = 0;               // ^A

 protected:
  ~ScreenEvents() = default;
};

// Reads a screen's bytes, in pieces of any size, into ScreenEvents: a code
// cut between two pieces is completed from the next.
class ScreenDecoder {
 public:
  explicit ScreenDecoder(ScreenEvents* events) : events_(events) {}

  // Every control byte but the CR LF line ends is shown in caret notation,
  // screen codes too: for a file that is not a screen.
  void ShowEveryControlByte() { every_control_visible_ = true; }
  void Feed(const uint8_t* bytes, size_t n);
  // The end of the file: a code cut short is shown as the bytes it is.
  void Finish();

 private:
  enum class State : uint8_t { kText, kAfterCr, kAfterK, kAfterBracket, kAfterDigit };
  void Byte(uint8_t b);
  void AbandonCode();

  ScreenEvents* events_;
  bool every_control_visible_ = false;
  State state_ = State::kText;
  uint8_t held_[2] = {0, 0};  // "[" and the first digit of a colour code
  int held_count_ = 0;
};

}  // namespace talvero

#endif  // TALVERO_SCREENS_SCREEN_DECODER_H_
