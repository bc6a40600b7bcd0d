// One node as talvero-schedule sets it up: the node directory that holds
// talvero (or a link to it) and TALVERO.CTL, the working directory its runs
// use, the owner of TALVERO.CTL (the runs run as that user), and every
// LASTCALL, VELMOX and BINKD file the control file names, resolved exactly as a
// run resolves them: by the program's own control-file rules and the
// platform's DOS-style names, from the working directory.
#ifndef TALVERO_TOOLS_SCHEDULE_NODE_SETUP_H_
#define TALVERO_TOOLS_SCHEDULE_NODE_SETUP_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace talvero::tools {

struct NodeSetup {
  std::string NodeDir;      // absolute, no trailing "/"
  std::string WorkDir;      // absolute, no trailing "/"
  std::string Program;      // NodeDir + "/talvero"
  std::string ControlFile;  // absolute, with its spelling on disk
  std::string User;         // the owner of TALVERO.CTL: name, or number
  uid_t OwnerId = 0;        // that owner
  gid_t OwnerGroupId = 0;   // the owner's own group (the file's without one)
  // The call files, absolute, each once, in the order of their lines.
  std::vector<std::string> CallFiles;
};

// Reads the node in node_dir whose runs start in work_dir (relative names
// from the current directory). False with the reason in *why when there is
// no such directory, no talvero or TALVERO.CTL in it, the directory is too
// long for a run to find its control file, or a path cannot be written in
// a unit file. Changes the current directory to work_dir.
bool ReadNode(const std::string& node_dir, const std::string& work_dir, NodeSetup* node,
              std::string* why);

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_SCHEDULE_NODE_SETUP_H_
