#include "tools/schedule/node_setup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "config/control_text.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/short_string.h"
#include "tools/common/tool_cli.h"

namespace talvero::tools {

namespace {

constexpr uint16_t kUnitId = 0x0B01;

std::string Absolute(const std::string& path, std::string* why) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    *why = "cannot use " + PrintableName(path) + ": " + std::strerror(errno);
    return "";
  }
  return resolved;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute path the platform gives a name, as every run's file
// operation resolves it; empty when it cannot be told.
std::string FullNameOf(const ShortString& name) {
  char buf[4096];
  const size_t n = Sys().FullName(name, buf, sizeof buf);
  return std::string(buf, n);
}

// A unit file's value ends at the line's end and loses the spaces that end
// it; such paths cannot be named there.
bool FitsAUnitFile(const std::string& path) {
  if (path.empty() || path.back() == ' ' || path.back() == '\t') return false;
  return std::none_of(path.begin(), path.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

std::string OwnerOf(const struct stat& st) {
  struct passwd* pw = getpwuid(st.st_uid);
  if (pw != nullptr && pw->pw_name != nullptr && pw->pw_name[0] != '\0') return pw->pw_name;
  return std::to_string(st.st_uid);
}

}  // namespace

bool ReadNode(const std::string& node_dir, const std::string& work_dir, NodeSetup* node,
              std::string* why) {
  *node = NodeSetup();
  node->NodeDir = Absolute(node_dir, why);
  if (node->NodeDir.empty()) return false;
  if (!IsDirectory(node->NodeDir)) {
    *why = PrintableName(node_dir) + " is not a directory";
    return false;
  }
  node->WorkDir = Absolute(work_dir, why);
  if (node->WorkDir.empty()) return false;
  if (!IsDirectory(node->WorkDir)) {
    *why = "the working directory " + PrintableName(work_dir) + " is not a directory";
    return false;
  }
  for (const std::string* path : {&node->NodeDir, &node->WorkDir}) {
    if (!FitsAUnitFile(*path)) {
      *why = PrintableName(*path) +
             " holds a control character or ends in a space, which a unit file cannot hold";
      return false;
    }
  }
  // systemd starts no program whose path holds a quote or a backslash.
  if (node->NodeDir.find_first_of("\"'\\") != std::string::npos) {
    *why = "the node directory " + PrintableName(node->NodeDir) +
           " holds a quote or a backslash, which systemd takes in no program's path";
    return false;
  }
  // The node directory is where a run looks for TALVERO.CTL: the run keeps
  // 67 bytes of it, the closing "/" included.
  const std::string with_slash = node->NodeDir == "/" ? "/" : node->NodeDir + "/";
  if (with_slash.size() > static_cast<size_t>(kProgramDirectoryMax)) {
    *why = "the node directory " + PrintableName(with_slash) + " is " +
           std::to_string(with_slash.size()) +
           " bytes long with its closing /, over the 67 that talvero keeps of its own "
           "directory: it would not find its TALVERO.CTL; use a shorter directory";
    return false;
  }
  node->Program = with_slash + "talvero";
  struct stat st;
  if (stat(node->Program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(node->Program.c_str(), X_OK) != 0) {
    *why = "no talvero in " + PrintableName(node->NodeDir) +
           ": put the program there, or a link to it (ln -s /usr/bin/talvero " +
           PrintableName(node->Program) + ")";
    return false;
  }

  // TALVERO.CTL as a run finds it: any spelling of the name.
  const std::string control = with_slash + "TALVERO.CTL";
  const ShortString control_name = ShortString::FromBytes(control.data(), control.size());
  OpenFile f{kNoFile, control_name};
  if (Sys().OpenText(control_name, &f.Handle) != kNoError) {
    *why = "no TALVERO.CTL in " + PrintableName(node->NodeDir) +
           " that talvero can open: copy the example control file there and edit it";
    return false;
  }
  node->ControlFile = FullNameOf(control_name);
  if (node->ControlFile.empty() || stat(node->ControlFile.c_str(), &st) != 0) {
    (void)Sys().Close(f.Handle);
    *why = "cannot look at " + PrintableName(control) + ": " + std::strerror(errno);
    return false;
  }
  node->User = OwnerOf(st);
  node->OwnerId = st.st_uid;
  struct passwd* pw = getpwuid(st.st_uid);
  node->OwnerGroupId = pw != nullptr ? pw->pw_gid : st.st_gid;

  // The call files' names start in the working directory, as a run's do.
  if (chdir(node->WorkDir.c_str()) != 0) {
    (void)Sys().Close(f.Handle);
    *why = "cannot change to " + PrintableName(node->WorkDir) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  // Read as a run reads it: in its encoding, found once the whole text
  // was seen.
  static uint8_t kept[kControlCopyMax];
  const ControlCopy copy = KeepControlText(f, kept, sizeof kept);
  CloseOrDie(f, TALVERO_HERE);
  ReadControlTextAgain(copy, control_name, [&](ControlText* text) {
    while (ok && !text->AtEnd()) {
      const ControlLine c = ParseControlLine(text->ReadLine(), text->encoding());
      if (c.Kind != ControlKeyword::kLastCall && c.Kind != ControlKeyword::kVelmox &&
          c.Kind != ControlKeyword::kBinkd) {
        continue;
      }
      // A line without a path opens no file: nothing to watch.
      if (c.Argument.empty()) continue;
      const std::string path = FullNameOf(c.Argument);
      if (path.empty() || !FitsAUnitFile(path)) {
        const std::string written(reinterpret_cast<const char*>(c.Argument.data()),
                                  c.Argument.length());
        *why = "cannot tell the file that " + PrintableName(written) +
               " names in a form a unit file can hold";
        ok = false;
        break;
      }
      if (std::find(node->CallFiles.begin(), node->CallFiles.end(), path) ==
          node->CallFiles.end()) {
        node->CallFiles.push_back(path);
      }
    }
  });
  return ok;
}

}  // namespace talvero::tools
