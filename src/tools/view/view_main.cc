// talvero-view: shows screen files as the BBS shows them to a caller.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"
#include "tools/view/screen_render.h"

namespace {

namespace tools = talvero::tools;
using talvero::view::RenderStyle;
using talvero::view::ScreenRenderer;

// The help text is written by hand, so a change to the options or exit statuses in main has to be
// made here too. The name also begins the error messages below.
constexpr tools::ToolText kTool{
    "talvero-view", "talvero-view [--plain | --ansi | --html] [--no-pause] [--force] FILE...",
    "Shows BBS screen files (TODAYS.ASC, WELCOME1.ASC, YSTERDAY.ASC) as a caller\n"
    "sees them: colour codes as colours, code page 437 as UTF-8, ^L as a cleared\n"
    "screen and ^A as a pause that waits for Enter. Other control bytes are shown\n"
    "as ^X in reverse video.\n"
    "\n"
    "  --plain     the text alone, without escape sequences and without pauses;\n"
    "              the default when standard output is not a terminal\n"
    "  --ansi      colours and pauses even when standard output is not a terminal\n"
    "  --html      one standalone HTML page of all the FILEs on standard output\n"
    "  --no-pause  do not wait for Enter at the screens' pauses\n"
    "  --force     show a file that is not a screen (mostly control bytes) all\n"
    "              the same, every control byte in caret notation\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when every FILE was shown, 1 when one could not be read or\n"
    "is not a screen file, 2 for bad arguments.\n"};

// Output gathers in stdio's buffer until a pause, an error message or the end of main flushes it.
// Write failures are not reported here; main asks for them once, after the last file.
class StdoutSink : public talvero::view::ScreenSink {
 public:
  explicit StdoutSink(bool pauses) : pauses_(pauses) {}
  void Write(const std::string& text) override {
    (void)tools::Write(stdout, text.data(), text.size());
  }
  void Pause() override {
    // Comes before the test of pauses_, so that with --no-pause the text up to this point still
    // appears at once. Without it the prompt could stay in the buffer while read() waits.
    std::fflush(stdout);
    if (!pauses_) return;
    // Waits for a line from standard input; the end of the input ends the
    // wait as well, so a viewer without a keyboard never hangs.
    char c;
    // Reads past whatever was typed before Enter, one byte at a time, so input after the line end
    // is left for the next pause. c is looked at only when a byte has arrived.
    while (true) {
      ssize_t got = read(STDIN_FILENO, &c, 1);
      if (got <= 0 || c == '\n' || c == '\r') break;
    }
  }

 private:
  bool pauses_;
};

// Ctrl-C during a pause or a long screen leaves the terminal in its normal
// colours.
void ResetTerminalAndExit(int) {
  static const char kReset[] = "\x1b[0m\n";
  // Uses write() because the signal may have interrupted stdio in the middle of its own work. The
  // length leaves out the literal's closing NUL.
  ssize_t ignored = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  (void)ignored;
  tools::RestoreConsoleOutput();
  // 130 is the shell's convention for an end by SIGINT, 128 + 2. _exit drops any text still in
  // stdio's buffer.
  _exit(130);
}

// Returns false when the file cannot be opened, is refused as no screen, or fails during reading;
// in the last case the part that was read has already been shown.
bool ShowFile(const std::string& path, RenderStyle style, bool force,
              talvero::view::ScreenSink* sink) {
  std::string why;
  std::FILE* f = tools::OpenScreenName(kTool.Name, path, &why);
  if (f == nullptr) {
    // Flushing first puts the message after the output of the earlier files when both streams go
    // to the same terminal.
    std::fflush(stdout);
    tools::Print(stderr, "%s: cannot read %s: %s\n", kTool.Name, tools::PrintableName(path).c_str(),
                 why.c_str());
    return false;
  }
  // A new renderer for each file, so that no colour or half-read code carries over from the one
  // before.
  ScreenRenderer renderer(style, sink);
  unsigned char buf[65536];
  // The file is judged by this first piece alone, at most 65536 bytes.
  size_t got = std::fread(buf, 1, sizeof buf, f);
  const char* not_screen = "";
  if (!talvero::view::LooksLikeScreen(buf, got, &not_screen)) {
    if (!force) {
      std::fclose(f);
      std::fflush(stdout);
      tools::Print(stderr, "%s: %s is not a screen file: %s (--force shows it anyway)\n",
                   kTool.Name, tools::PrintableName(path).c_str(), not_screen);
      return false;
    }
    // Set before the first Feed, so that it holds from the file's first byte.
    renderer.ShowEveryControlByte();
  }
  // The first round feeds the piece already read for the check; reading again before it would lose
  // that piece. An empty file is never fed.
  for (; got > 0; got = std::fread(buf, 1, sizeof buf, f)) renderer.Feed(buf, got);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
  // and it must be asked before the file is closed.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // Runs after a read error too, so the colours are reset before the message appears.
  renderer.Finish();
  if (failed) {
    std::fflush(stdout);
    tools::Print(stderr, "%s: read error in %s\n", kTool.Name, tools::PrintableName(path).c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tools::PrepareConsoleOutput();
  enum class Choice { kAuto, kPlain, kAnsi, kHtml } choice = Choice::kAuto;
  bool no_pause = false;
  bool force = false;
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A single "-" is too short to be an option and is taken as a file name, as is everything
    // after "--".
    if (!options_done && (tools::AsksForHelp(arg) || (arg.size() > 1 && arg[0] == '-'))) {
      Choice wanted = Choice::kAuto;
      if (arg == "--") {
        options_done = true;
        continue;
      } else if (tools::AnswersHelpOrVersion(kTool, arg)) {
        return tools::kExitOk;
      } else if (arg == "--no-pause") {
        no_pause = true;
        continue;
      } else if (arg == "--force") {
        force = true;
        continue;
      } else if (arg == "--plain") {
        wanted = Choice::kPlain;
      } else if (arg == "--ansi") {
        wanted = Choice::kAnsi;
      } else if (arg == "--html") {
        wanted = Choice::kHtml;
      } else {
        return tools::UsageError(kTool, "unknown option '" + tools::PrintableName(arg) + "'");
      }
      // Giving the same style twice is accepted; "--plain --ansi" is not.
      if (choice != Choice::kAuto && choice != wanted) {
        return tools::UsageError(kTool, "--plain, --ansi and --html exclude each other");
      }
      choice = wanted;
      continue;
    }
    // One argument may add several files. They are only collected here, so options may also follow
    // the file names.
    for (std::string& file : tools::MatchingFiles(arg)) files.push_back(file);
  }
  if (files.empty()) return tools::UsageError(kTool, "no FILE given");

  RenderStyle style = RenderStyle::kPlain;
  // Without a style option, a terminal gets colours and pauses, while a pipe or a file gets plain
  // text.
  if (choice == Choice::kAnsi || (choice == Choice::kAuto && isatty(STDOUT_FILENO))) {
    style = RenderStyle::kAnsi;
  } else if (choice == Choice::kHtml) {
    style = RenderStyle::kHtml;
  }
  if (style == RenderStyle::kAnsi) signal(SIGINT, ResetTerminalAndExit);

  StdoutSink sink(!no_pause);
  bool all_shown = true;
  if (style == RenderStyle::kHtml) {
    // The title of the run's own page of the screen (TODAYS.HTM, ...).
    sink.Write(talvero::view::HtmlPageStart(talvero::view::HtmlPageTitle(files)));
  }
  for (const std::string& path : files) {
    if (style == RenderStyle::kHtml) {
      sink.Write(talvero::view::HtmlFileHeading(path));
    } else if (files.size() > 1) {
      sink.Write("==> " + tools::PrintableName(path) + " <==\n");
    }
    // A failure does not stop the loop: the remaining files are still shown and the exit status
    // tells of it.
    if (!ShowFile(path, style, force, &sink)) all_shown = false;
  }
  if (style == RenderStyle::kHtml) sink.Write(talvero::view::HtmlPageEnd());
  // A full disk may show only when the buffer is written out, so the flush comes first; ferror
  // still remembers a failure from earlier writes.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !tools::ConsoleWritesOk()) {
    tools::Print(stderr, "%s: cannot write standard output\n", kTool.Name);
    return tools::kExitFailure;
  }
  return all_shown ? tools::kExitOk : tools::kExitFailure;
}
