// The console of NativePlatform, seen from the other end of standard error:
// a plain file (no terminal) and a pseudo-terminal. Each case runs in a
// child process, as Exit ends the process.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/native_platform.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

void Line(NativePlatform* p, const std::string& text) {
  if (p->ConsoleLine(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != kNoError)
    _exit(99);
}

// What the program shows at its start: the banner's colours, an error
// line, a long line, then the end of the run.
[[noreturn]] void RunConsoleInChild() {
  NativePlatform p;
  p.StartConsole();
  Line(&p, "");
  p.ConsoleColour(14);
  Line(&p, "A");
  p.ConsoleColour(11);
  Line(&p, "B");
  p.ConsoleColour(7);
  Line(&p, "\xFE ERROR opening \x80t\xE9");
  Line(&p, std::string(400, '\xB0'));
  p.Exit(7);
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const std::string kLines = std::string("\r\n") + "A\r\n" + "B\r\n" +
                           "\u25A0 ERROR opening \u00C7t\u0398\r\n" + Repeat("\u2591", 400) +
                           "\r\n";

// A pseudo-terminal in raw mode, which passes the bytes as written (no LF
// to CR LF): the program writes to `Slave`, the test reads what it showed.
struct Terminal {
  int Master = -1;
  int Slave = -1;

  bool Open() {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return false;
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    struct termios raw;
    if (Slave < 0 || tcgetattr(Slave, &raw) != 0) return false;
    cfmakeraw(&raw);
    return tcsetattr(Slave, TCSANOW, &raw) == 0;
  }

  // Everything shown so far; closes the terminal.
  std::string Drain() {
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    std::string shown;
    char buf[4096];
    ssize_t n;
    while ((n = read(Master, buf, sizeof buf)) > 0) shown.append(buf, static_cast<size_t>(n));
    close(Slave);
    close(Master);
    Slave = Master = -1;
    return shown;
  }

  ~Terminal() {
    if (Slave >= 0) close(Slave);
    if (Master >= 0) close(Master);
  }
};

// Runs `child`, which ends the process, in a child process whose standard
// output (1) and standard error (2), as `targets` name them, are `fd`;
// *exit_code is how the child ended.
void RunInChild(int fd, std::initializer_list<int> targets, void (*child)(), int* exit_code) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int target : targets) {
      if (dup2(fd, target) < 0) _exit(98);
    }
    child();
  }
  *exit_code = WaitForExit(pid);
}

// The same on a plain file; *written is what the file holds then.
void RunOnPlainFile(std::initializer_list<int> targets, void (*child)(), int* exit_code,
                    std::string* written) {
  TempDir dir;
  int fd = open(dir.Join("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  RunInChild(fd, targets, child, exit_code);
  close(fd);
  *written = GetFile(dir.Join("out"));
}

TEST(LinuxConsole, NoEscapeSequenceWhenNotATerminal) {
  int exit_code = 0;
  std::string written;
  ASSERT_NO_FATAL_FAILURE(RunOnPlainFile({2}, RunConsoleInChild, &exit_code, &written));
  EXPECT_EQ(7, exit_code);
  EXPECT_EQ(kLines, written);
}

TEST(LinuxConsole, ColoursOnATerminalAndResetAtExit) {
  Terminal term;
  ASSERT_TRUE(term.Open());
  int exit_code = 0;
  ASSERT_NO_FATAL_FAILURE(RunInChild(term.Slave, {2}, RunConsoleInChild, &exit_code));
  EXPECT_EQ(7, exit_code);

  const std::string shown = term.Drain();

  const std::string expected = std::string("\r\n") + "\x1b[0;93mA\r\n" + "\x1b[0;96mB\r\n" +
                               "\x1b[0;37m" + kLines.substr(8) + "\x1b[0m";
  EXPECT_EQ(expected, shown);
}

// Standard output on the same terminal as the console: the failure line
// shows without the console's colour, which is reset once, before it.
TEST(LinuxConsole, FailureLineOnTheTerminalIsNotInConsoleColour) {
  Terminal term;
  ASSERT_TRUE(term.Open());
  int exit_code = 0;
  ASSERT_NO_FATAL_FAILURE(RunInChild(
      term.Slave, {1, 2},
      [] {
        NativePlatform p;
        p.StartConsole();
        p.ConsoleColour(7);
        Line(&p, "x");
        p.StandardOutput("Error 003 at 0102:001F.\r\n", 25);
        p.Exit(3);
      },
      &exit_code));
  EXPECT_EQ(3, exit_code);

  const std::string shown = term.Drain();
  EXPECT_EQ("\x1b[0;37mx\r\n\x1b[0mError 003 at 0102:001F.\r\n", shown);
}

TEST(LinuxConsole, InterruptOnlyRaisesAFlag) {
  struct sigaction old;
  ASSERT_EQ(0, sigaction(SIGINT, nullptr, &old));
  NativePlatform p;
  p.StartConsole();
  struct sigaction now;
  ASSERT_EQ(0, sigaction(SIGINT, nullptr, &now));
  EXPECT_NE(0, now.sa_flags & SA_RESTART);

  EXPECT_FALSE(p.TakeInterrupt());
  ASSERT_EQ(0, raise(SIGINT));
  EXPECT_TRUE(p.TakeInterrupt());
  EXPECT_FALSE(p.TakeInterrupt());
  ASSERT_EQ(0, sigaction(SIGINT, &old, nullptr));
}

TEST(LinuxConsole, StandardOutputGetsTheBytesAlone) {
  int exit_code = 0;
  std::string written;
  ASSERT_NO_FATAL_FAILURE(RunOnPlainFile(
      {1},
      [] {
        NativePlatform p;
        p.StandardOutput("Error 003 at 0102:001F.\r\n", 25);
        p.Exit(3);
      },
      &exit_code, &written));
  EXPECT_EQ(3, exit_code);
  EXPECT_EQ("Error 003 at 0102:001F.\r\n", written);
}

}  // namespace
}  // namespace talvero
