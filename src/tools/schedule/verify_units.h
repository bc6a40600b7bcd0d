// Test support: generated units checked by systemd's own checker,
// `systemd-analyze verify` (it needs no running systemd). The man pages
// that the units' Documentation= names are this project's, found through
// MANPATH, so that the check covers them too.
#ifndef TALVERO_TOOLS_SCHEDULE_VERIFY_UNITS_H_
#define TALVERO_TOOLS_SCHEDULE_VERIFY_UNITS_H_

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testing/process.h"
#include "testing/temp_dir.h"

namespace talvero::tools {

// Unit file name and text.
using UnitTexts = std::vector<std::pair<std::string, std::string>>;

// What systemd-analyze verify says of the units, all written to one
// directory; it passes them with exit code 0 and nothing to say.
inline ProcessResult VerifyUnits(const UnitTexts& units) {
  TempDir dir;
  std::filesystem::create_directories(dir.Join("man/man1"));
  for (const auto& e : std::filesystem::directory_iterator(TALVERO_SOURCE_DIR "/man")) {
    if (e.path().extension() == ".1") {
      std::filesystem::copy_file(e.path(), dir.Join("man/man1/" + e.path().filename().string()));
    }
  }
  std::vector<std::string> verify = {"systemd-analyze", "verify"};
  if (!HaveProgram("man")) verify.push_back("--man=no");
  for (const auto& [name, text] : units) {
    PutFile(dir.Join(name), text);
    verify.push_back(dir.Join(name));
  }
  return RunProcess(verify, "", {"MANPATH=" + dir.Join("man")});
}

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_SCHEDULE_VERIFY_UNITS_H_
