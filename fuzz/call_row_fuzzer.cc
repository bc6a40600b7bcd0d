// The row of a call on arbitrary entries, and both screens around them.
// Input: a byte that tells how many entries follow and how many are the
// BBS's, the entries (per entry: three length bytes, then the start time,
// end time and caller bytes, a line byte and four bytes of speed), then the
// BBS name.
//
// Each row must be laid out exactly as promised, with every byte of the
// caller text and the times below 0x20 or 0x7F written as "?" (so the row
// holds no control byte but those of its four colour codes); both screen
// files must hold no line over 255 bytes and end with the closing prompt.

#include <cstddef>
#include <cstdint>
#include <string>

#include "calls/call_table.h"
#include "fuzz_platform.h"
#include "screens/screens.h"

namespace talvero {
namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::string Rest() { return Bytes(size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::string Cleaned(std::string s) {
  for (char& c : s) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return s;
}

std::string ModelRow(const CallEntry& e) {
  std::string caller = Cleaned(Str(e.Caller));
  caller.resize(55, ' ');
  std::string baud = std::to_string(e.Baud);
  if (baud.size() < 5) baud.insert(0, 5 - baud.size(), ' ');
  std::string row = " \x0B[09" + Cleaned(Str(e.StartTime)) + "-" + Cleaned(Str(e.EndTime)) + " " +
                    "\x0B[0B" + caller + "  " + "\x0B[09" + std::to_string(e.Line) + "  " +
                    "\x0B[0B" + baud;
  return row.substr(0, 255);
}

// The lines of a screen file: every line ends in CR LF but the last.
void CheckScreen(const std::string* file, const char* name) {
  FUZZ_CHECK(file != nullptr, std::string(name) + " was not written");
  size_t start = 0;
  for (;;) {
    size_t end = file->find("\r\n", start);
    size_t len = (end == std::string::npos ? file->size() : end) - start;
    FUZZ_CHECK(len <= 255, std::string(name) + ": a line of " + std::to_string(len) + " bytes");
    if (end == std::string::npos) break;
    start = end + 2;
  }
  static const std::string kPrompt = " \x0B[0DPress [Enter]\x01\x0C";
  FUZZ_CHECK(file->size() >= kPrompt.size() &&
                 file->compare(file->size() - kPrompt.size(), kPrompt.size(), kPrompt) == 0,
             std::string(name) + " does not end with the closing prompt");
}

}  // namespace
}  // namespace talvero

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvero;
  Input in(data, size);
  FuzzPlatform sys;
  const uint8_t shape = in.Byte();
  const int entries = 1 + shape % 16;
  for (int i = 0; i < entries; ++i) {
    CallEntry* e = AddCall();
    const size_t start_len = in.Byte() % 6, end_len = in.Byte() % 6, caller_len = in.Byte() % 56;
    const std::string start = in.Bytes(start_len), end = in.Bytes(end_len),
                      caller = in.Bytes(caller_len);
    e->StartTime = BoundedString<5>::FromBytes(start.data(), start.size());
    e->EndTime = BoundedString<5>::FromBytes(end.data(), end.size());
    e->Caller = BoundedString<55>::FromBytes(caller.data(), caller.size());
    e->Line = in.Byte();
    uint32_t baud = 0;
    for (int k = 0; k < 4; ++k) baud |= static_cast<uint32_t>(in.Byte()) << (8 * k);
    e->Baud = static_cast<int32_t>(baud);
  }
  BbsCallCount = static_cast<uint16_t>((shape >> 4) % (entries + 1));
  const std::string name = in.Rest();
  BbsName = ShortString::FromBytes(name.data(), name.size());
  TextPath = "/fuzz/txt/";

  for (int i = 1; i <= CallCount; ++i) {
    const std::string row = Str(CallRowText(i));
    FUZZ_CHECK(row == ModelRow(CallAt(i)), "row " + std::to_string(i) + ": " + row);
    int control = 0;
    for (unsigned char c : row) {
      if (c < 0x20 || c == 0x7F) {
        FUZZ_CHECK(c == 0x0B, row);
        ++control;
      }
    }
    FUZZ_CHECK(control == 4, row);
  }

  try {
    WriteTodaysScreen();
    WriteWelcomeScreen();
  } catch (const FuzzExit& e) {
    PropertyFailed("writing the screens ended the run", sys.standard_output());
  }
  CheckScreen(sys.GetFile("/fuzz/txt/TODAYS.ASC"), "TODAYS.ASC");
  CheckScreen(sys.GetFile("/fuzz/txt/WELCOME1.ASC"), "WELCOME1.ASC");
  FUZZ_CHECK(sys.GetFile("/fuzz/txt/TODAYS.BAK") == nullptr, "TODAYS.BAK left behind");
  return 0;
}
