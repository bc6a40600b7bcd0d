// The console rule on a console of the test's own: what the console holds
// after a write, read back from its screen buffer.
#include "platform/windows/console_output.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace talvero::windows {
namespace {

class ConsoleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test run from a pipe has no console: it makes one.
    if (GetConsoleWindow() == nullptr && !AttachConsole(ATTACH_PARENT_PROCESS)) AllocConsole();
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console here";
    saved_ = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, screen_);
    SetConsoleTextAttribute(screen_, 0x07);
    // The characters must not depend on the console's code page.
    saved_code_page_ = GetConsoleOutputCP();
    SetConsoleOutputCP(850);
  }
  void TearDown() override {
    if (screen_ == INVALID_HANDLE_VALUE) return;
    SetConsoleOutputCP(saved_code_page_);
    SetStdHandle(STD_ERROR_HANDLE, saved_);
    CloseHandle(screen_);
  }

  // The first n characters of the buffer's first line.
  std::wstring Shown(size_t n) {
    std::wstring text(n, L'?');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(n), COORD{0, 0}, &got);
    text.resize(got);
    return text;
  }
  WORD AttributeAt(SHORT x) {
    WORD attribute = 0;
    DWORD got = 0;
    ReadConsoleOutputAttribute(screen_, &attribute, 1, COORD{x, 0}, &got);
    return attribute;
  }

  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE saved_ = nullptr;
  UINT saved_code_page_ = 0;
};

TEST_F(ConsoleOutputTest, CodePage437AndUtf8ShowTheSameCharacters) {
  ConsoleOutput out;
  out.Start(STD_ERROR_HANDLE);
  ASSERT_TRUE(out.IsConsole());
  const std::string cp437 = "\xFE Caf\x82 \xC4";
  const std::string utf8 = " \xE2\x96\xA0 Caf\xC3\xA9 \xE2\x94\x80";
  EXPECT_FALSE(out.Write(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size(),
                         ConsoleCharset::kCp437));
  EXPECT_FALSE(
      out.Write(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), ConsoleCharset::kUtf8));
  EXPECT_EQ(Shown(17), L"\u25A0 Caf\u00E9 \u2500 \u25A0 Caf\u00E9 \u2500");
  out.Restore();
}

// Where the console takes no escape sequences, the colour sequence of a
// text becomes the characters' attribute and no sequence is shown. (Wine's
// console takes the virtual-terminal mode and shows the sequences as they
// are: that way is asked for only on a console that says it has it.)
TEST_F(ConsoleOutputTest, ColourSequencesBecomeAttributes) {
  ConsoleOutput out;
  out.Start(STD_ERROR_HANDLE, true);
  ASSERT_EQ(out.way(), ConsoleWay::kAttributes);
  const std::string text = "\x1b[0;31;44mA\x1b[0mB";
  EXPECT_FALSE(
      out.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ConsoleCharset::kUtf8));
  EXPECT_EQ(Shown(2), L"AB");
  EXPECT_EQ(AttributeAt(0), 0x14);
  EXPECT_EQ(AttributeAt(1), 0x07);
  // The program's own colour: the foreground alone.
  out.SetForeground(0x0E);
  EXPECT_FALSE(out.Write(reinterpret_cast<const uint8_t*>("C"), 1, ConsoleCharset::kCp437));
  EXPECT_EQ(AttributeAt(2), 0x0E);
  out.Restore();
  EXPECT_FALSE(out.Write(reinterpret_cast<const uint8_t*>("D"), 1, ConsoleCharset::kCp437));
  EXPECT_EQ(AttributeAt(3), 0x07);
}

}  // namespace
}  // namespace talvero::windows
