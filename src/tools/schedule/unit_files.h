// The unit files of a node in /etc/systemd/system (or below another root):
// install writes the four units and, where systemd runs, reloads it,
// enables and starts the .path and the .timer, and runs the .service once,
// so that the screens are there before the first call; remove undoes
// exactly that and forgets a failed run of its units.
// Only files that this tool wrote for the node, known by their first line,
// are ever replaced or deleted. What systemd is asked goes through Systemd,
// so that tests can stand in for it.
#ifndef TALVERO_TOOLS_SCHEDULE_UNIT_FILES_H_
#define TALVERO_TOOLS_SCHEDULE_UNIT_FILES_H_

#include <string>
#include <vector>

#include "tools/schedule/node_setup.h"

namespace talvero::tools {

constexpr char kUnitDirectory[] = "/etc/systemd/system";

struct UnitFile {
  std::string Name;  // e.g. talvero-bbs-node1.path
  std::string Text;
};

// The .service, the -again.service, the .path and the .timer of the node,
// in that order.
std::vector<UnitFile> UnitsOf(const NodeSetup& node);

class Systemd {
 public:
  virtual ~Systemd() = default;
  // Whether systemd runs this machine.
  virtual bool Runs() = 0;
  // systemctl with these arguments; whether it succeeded.
  virtual bool Systemctl(const std::vector<std::string>& args) = 0;
};

// root is "" for the machine's own root, else an absolute directory;
// below_root leaves systemd alone. Each step is said on standard output;
// false with the reason in *why when refused or a step failed.
bool InstallUnits(const NodeSetup& node, const std::string& root, bool below_root, Systemd& systemd,
                  std::string* why);
// node.NodeDir is all that is used of the node.
bool RemoveUnits(const NodeSetup& node, const std::string& root, bool below_root, Systemd& systemd,
                 std::string* why);

// A path made absolute against the current directory, its "." and ".."
// steps and empty components taken out, without looking at the disk (for
// a node directory that may be gone).
std::string NormalizedPath(const std::string& path);

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_SCHEDULE_UNIT_FILES_H_
