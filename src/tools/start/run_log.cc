/*
 * Turns the outcome of one run into the text of a log entry and decides by size alone when a log
 * is full; neither function touches a clock or a file, which is left to the caller.
 */
#include "tools/start/run_log.h"

#include <cstdio>

namespace talvero::start {

std::string RunLogEntry(const std::tm& started, const std::string& program, int exit_code,
                        const std::string& output, size_t left_out) {
  if (exit_code == 0 && output.empty() && left_out == 0) return "";
  char head[128];
  std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d ", started.tm_year + 1900,
                started.tm_mon + 1, started.tm_mday, started.tm_hour, started.tm_min,
                started.tm_sec);
  std::string entry = head;
  entry += program;
  entry += ": exit code ";
  entry += std::to_string(exit_code);
  entry += "\r\n";
  const size_t kept = output.size() < kRunOutputLimit ? output.size() : kRunOutputLimit;
  // Lines end in CR LF in Notepad, whichever end the run wrote.
  for (size_t i = 0; i < kept; ++i) {
    const char c = output[i];
    if (c == '\r') continue;
    if (c == '\n') {
      entry += "\r\n";
      continue;
    }
    entry += c;
  }
  // Ends a last line that the run left open; with no output the heading's own CR LF meets the
  // test, so no blank line is added.
  if (entry.size() < 2 || entry.compare(entry.size() - 2, 2, "\r\n") != 0) entry += "\r\n";
  // Bytes cut here join those the caller had already dropped: 16394 bytes with left_out 5 keep
  // 16384 and report 15.
  left_out += output.size() - kept;
  if (left_out > 0) {
    entry += "(";
    entry += std::to_string(left_out);
    entry += " more bytes of output left out)\r\n";
  }
  return entry;
}

bool LogIsFull(unsigned long long size) { return size >= kLogLimit; }

}  // namespace talvero::start
