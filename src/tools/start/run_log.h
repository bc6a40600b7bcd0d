// The log of the scheduled runs that talvero-start keeps beside the node's
// talvero.exe, TALVERO.LOG, for the sysop to read in Notepad: one entry per
// run that said something or did not end with 0, headed by the run's local
// time and exit code, then the run's own lines (a quiet run writes only its
// warnings, errors and the failure line). The log is bounded: once it has
// grown to kLogLimit bytes it becomes TALVERO.OLD (replacing the one
// before) and a new log is begun, so the two hold at most about twice the
// limit.
#ifndef TALVERO_TOOLS_START_RUN_LOG_H_
#define TALVERO_TOOLS_START_RUN_LOG_H_

#include <cstddef>
#include <ctime>
#include <string>

namespace talvero::start {

inline constexpr const char* kLogName = "TALVERO.LOG";
inline constexpr const char* kOldLogName = "TALVERO.OLD";
inline constexpr size_t kLogLimit = 256 * 1024;
// The most of one run's output that goes into the log; talvero writes far
// less, so only a runaway program reaches it.
inline constexpr size_t kRunOutputLimit = 16 * 1024;

// The UTF-8 byte-order mark a new log starts with, so that every Notepad
// reads the run's lines (the error mark "■", accented names) as UTF-8.
inline constexpr const char* kLogStart = "\xEF\xBB\xBF";

// The entry of one run, every line ending in CR LF; empty when the run
// ended with 0 and wrote nothing. `output` is what the run wrote on standard
// output and standard error, as it wrote it, and `left_out` the count of the
// bytes it wrote beyond those; the entry keeps kRunOutputLimit bytes of it.
std::string RunLogEntry(const std::tm& started, const std::string& program, int exit_code,
                        const std::string& output, size_t left_out = 0);

// Whether a log of `size` bytes is made TALVERO.OLD before the next entry.
bool LogIsFull(unsigned long long size);

}  // namespace talvero::start

#endif  // TALVERO_TOOLS_START_RUN_LOG_H_
