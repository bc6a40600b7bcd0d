/*
 * Turns screen bytes into events with a state machine that takes one byte at a time. What is
 * pending stays in the members between calls of Feed, so the cuts between pieces do not matter;
 * Finish must follow the last piece to report what is still pending. A byte that breaks a pending
 * sequence is not lost: the sequence is reported first, then the byte is handled as ordinary
 * input.
 */
#include "screens/screen_decoder.h"

namespace talvero {

namespace {

bool IsControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

int HexDigit(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

}  // namespace

void CaretName(uint8_t b, char out[3]) {
  out[0] = '^';
  // 0x1B + 0x40 gives "[", but 0x7F + 0x40 would leave ASCII, hence its own case.
  out[1] = b == 0x7F ? '?' : static_cast<char>(b + 0x40);
  out[2] = '\0';
}

void ScreenDecoder::Feed(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) Byte(bytes[i]);
}

void ScreenDecoder::Byte(uint8_t b) {
  switch (state_) {
    case State::kAfterCr:
      state_ = State::kText;
      if (b == kLineFeed) {
        events_->NewLine();
        return;
      }
      // A carriage return alone would move the cursor back over the line.
      events_->Control(kCarriageReturn);
      // Leaves the switch so that b itself is still handled: in CR CR LF the first CR is shown,
      // and the second waits again and ends the line with the LF.
      break;
    case State::kAfterK:
      if (b == '[') {
        held_[0] = b;
        held_count_ = 1;
        state_ = State::kAfterBracket;
        return;
      }
      // b may itself be a ^K, which then starts a new code below.
      AbandonCode();
      break;
    case State::kAfterBracket:
      if (HexDigit(b) >= 0) {
        held_[1] = b;
        held_count_ = 2;
        state_ = State::kAfterDigit;
        return;
      }
      AbandonCode();
      break;
    case State::kAfterDigit:
      if (HexDigit(b) >= 0) {
        state_ = State::kText;
        held_count_ = 0;
        // The digits "9" and "E" give 9 * 16 + 14 = 0x9E.
        events_->Attribute(static_cast<uint8_t>(HexDigit(held_[1]) * 16 + HexDigit(b)));
        return;
      }
      AbandonCode();
      break;
    case State::kText:
      break;
  }

  // With this flag a ^K never leaves the text state, so no colour code is begun; CR and LF pass on
  // to keep the line ends working.
  if (every_control_visible_ && IsControlByte(b) && b != kCarriageReturn && b != kLineFeed) {
    events_->Control(b);
    return;
  }
  switch (b) {
    case kCarriageReturn:
      state_ = State::kAfterCr;
      return;
    case kLineFeed:
      events_->NewLine();
      return;
    case kColourCode:
      state_ = State::kAfterK;
      return;
    case kClearScreen:
      events_->Clear();
      return;
    case kPause:
      events_->Pause();
      return;
    default:
      break;
  }
  if (IsControlByte(b)) {
    events_->Control(b);
  } else {
    events_->Text(b);
  }
}

// The bytes held for a colour code that turned out not to be one: ^K is
// shown visibly, and the bytes after it are taken as text again.
void ScreenDecoder::AbandonCode() {
  const int count = held_count_;
  const uint8_t held[2] = {held_[0], held_[1]};
  held_count_ = 0;
  state_ = State::kText;
  events_->Control(kColourCode);
  // Only "[" and a digit are ever held, so both can go out as text without another look.
  for (int i = 0; i < count; ++i) events_->Text(held[i]);
}

void ScreenDecoder::Finish() {
  if (state_ == State::kAfterCr) {
    state_ = State::kText;
    events_->Control(kCarriageReturn);
  } else if (state_ != State::kText) {
    AbandonCode();
  }
}

}  // namespace talvero
