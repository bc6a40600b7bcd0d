// The systemd units and the crontab lines that run one node's talvero after
// every call and once a day just after midnight, as text, one function per
// format. They are built from a NodeSetup (node_setup.h) and refer to the
// node's paths only; nothing is read or written here.
//
// The units share one name, "talvero-" and the node directory escaped as
// `systemd-escape --path` escapes it: the .path unit starts the .service of
// its name whenever one of the call files is written and closed, the .timer
// starts it daily at 00:00:30 and kQuietRunAfter after the service was last
// active. The service runs talvero --scheduled, and after each run that
// went well the -again.service runs it once more: the .path watches nothing
// while the service is active, so a change in the moment between a run's
// last look at the call files and its end is read by that run.
#ifndef TALVERO_TOOLS_SCHEDULE_SYSTEMD_UNITS_H_
#define TALVERO_TOOLS_SCHEDULE_SYSTEMD_UNITS_H_

#include <string>

#include "tools/schedule/node_setup.h"

namespace talvero::tools {

// How long after the end of the last run the .timer starts one, in
// systemd's notation.
constexpr char kQuietRunAfter[] = "5min";

// An absolute, normalized path as a unit name part, as systemd escapes it:
// "/" alone is "-"; otherwise the leading "/" goes, each other "/" becomes
// "-", and every byte but ASCII letters, digits, ":", "_" and "." (a
// leading "." too) is written as \xNN in lower-case hexadecimal.
// REQUIRES: path is absolute with no empty, "." or ".." component and no
// trailing "/".
std::string EscapePath(const std::string& path);

// "talvero-" + EscapePath(node_dir): the name of the units without their
// suffix.
std::string UnitBaseName(const std::string& node_dir);

// The first line of every file this tool writes; remove deletes only files
// that begin with it.
std::string MadeByLine(const NodeSetup& node);

// UnitBaseName + "-again.service": the run after each run.
std::string AgainUnitName(const std::string& node_dir);

std::string ServiceUnit(const NodeSetup& node);
std::string AgainUnit(const NodeSetup& node);
std::string PathUnit(const NodeSetup& node);
std::string TimerUnit(const NodeSetup& node);

// The crontab lines of the node's owner, for a machine without systemd:
// a run every minute and one at 00:00:30, their console lines to the
// system log.
std::string CrontabLines(const NodeSetup& node);

}  // namespace talvero::tools

#endif  // TALVERO_TOOLS_SCHEDULE_SYSTEMD_UNITS_H_
