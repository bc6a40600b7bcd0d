// talvero-mkdemo: makes the demo BBS's record files from their text
// description, with the mailer's dates counted from today.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/tool_cli.h"
#include "tools/common/tool_console.h"
#include "tools/demo/demo_description.h"

namespace {

namespace tools = talvero::tools;
constexpr tools::ToolText kTool{
    "talvero-mkdemo", "talvero-mkdemo [--force] DESCRIPTION DIRECTORY",
    "Makes the record files that DESCRIPTION names, inside DIRECTORY: a BBS\n"
    "last-callers file and mailer history files, with the mailer records dated\n"
    "from today. The format is told at the head of examples/demo/calls.txt.\n"
    "A file that is there already is left as it is and nothing is written,\n"
    "unless --force is given: then the files are replaced.\n"};

}  // namespace

// Works in three stages: read and build all files in memory, look for names already taken, then
// write. A mistake in the description or a taken name thus ends the program before it touches the
// disk.
int main(int argc, char** argv) {
  tools::PrepareConsoleOutput();
  std::vector<std::string> args;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--force") {
      force = true;
      continue;
    }
    if (tools::AnswersHelpOrVersion(kTool, arg)) return tools::kExitOk;
    // A lone "-" is not an option here and counts as a file name.
    if (arg.size() > 1 && arg[0] == '-') {
      return tools::UsageError(kTool, "unknown option '" + tools::PrintableName(arg) + "'");
    }
    args.push_back(arg);
  }
  if (args.size() != 2) return tools::UsageError(kTool, "two arguments are needed");

  // Binary, so the bytes arrive unchanged on each platform; the reader drops carriage returns
  // itself.
  std::ifstream in(args[0], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The input stream is tested and not text: copying an empty file sets the fail state of text,
  // though the file was read.
  if (!in) {
    tools::Print(stderr, "%s: cannot read %s\n", kTool.Name, tools::PrintableName(args[0]).c_str());
    return tools::kExitFailure;
  }
  std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);

  std::vector<talvero::demo::DemoFile> files;
  std::string error;
  if (!talvero::demo::BuildDemoFiles(text.str(), today, &files, &error)) {
    tools::Print(stderr, "%s: %s: %s\n", kTool.Name, tools::PrintableName(args[0]).c_str(),
                 error.c_str());
    return tools::kExitFailure;
  }
  // A call file of a real BBS in the wrong folder must not be lost: every
  // name is looked at before anything is written.
  if (!force) {
    for (const auto& file : files) {
      std::filesystem::path path = std::filesystem::path(args[1]) / file.Path;
      path.make_preferred();
      std::error_code ec;
      // symlink_status looks at the link itself, so a link whose target is gone still counts as a
      // name that is taken.
      if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        tools::Print(stderr, "%s: %s is there already; nothing written (--force replaces it)\n",
                     kTool.Name, tools::PrintableName(path.string()).c_str());
        return tools::kExitFailure;
      }
    }
  }
  // The files are written in the order of their sections. When one fails, those written before it
  // stay.
  for (const auto& file : files) {
    std::filesystem::path path = std::filesystem::path(args[1]) / file.Path;
    path.make_preferred();
    std::error_code ec;
    // The result is not looked at here: if the folder could not be made, opening the file fails
    // and is told below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.Bytes.data(), static_cast<std::streamsize>(file.Bytes.size()));
    // Closed before the test, because the last buffered bytes are written only now and that can
    // fail too.
    out.close();
    if (!out) {
      tools::Print(stderr, "%s: cannot write %s\n", kTool.Name, path.string().c_str());
      return tools::kExitFailure;
    }
    tools::Print(stdout, "%s: %d records\n", path.string().c_str(), file.Records);
  }
  return tools::kExitOk;
}
