// Today's sessions of a binkd log: the scan finds where today's lines begin
// (binkd_log_scan.h), then those lines are read forward in fixed-size
// blocks, each line through the line parser (binkd_log_line.h) into the
// session rules (binkd_sessions.h). A line longer than kBinkdLineMax bytes
// counts with its first kBinkdLineMax; lines not of binkd's form are
// skipped. Also the entry a counted session becomes.
#ifndef TALVERO_SOURCES_BINKD_LOG_READER_H_
#define TALVERO_SOURCES_BINKD_LOG_READER_H_

#include <cstddef>
#include <cstdint>

#include "calls/call_table.h"
#include "platform/files.h"
#include "sources/binkd_log_scan.h"
#include "sources/binkd_sessions.h"

namespace talvero {

constexpr size_t kBinkdLineMax = 1024;

// Tells the sink of each of today's sessions. Read failures end the run,
// naming the file.
BinkdLogSpan ReadTodaysSessions(const OpenFile& f, uint8_t day, uint8_t month,
                                BinkdSessionSink* sink);

// Reads the lines of [begin, end) forward into the sessions (then Finish).
void ReadBinkdLines(const OpenFile& f, int64_t begin, int64_t end, BinkdSessions* sessions);

// Fills the entry of a counted session: its start and done times, the caller
// text SYS + ", " + ZYZ (the host when both are missing or empty) cut or padded to
// 52 bytes less the tag, then " [", the tag and "]" (55 bytes), the low 8
// bits of the BINKD line's number, and "IP" for the speed.
void FillEntryFromBinkd(const BinkdSession& session, uint16_t line, CallEntry* entry);

// The HIDE name that leaves the session out, by its place in the table of
// hidden callers: its SYS name, else its ZYZ name; -1 when neither is
// hidden.
[[nodiscard]] int HiddenIndexOfBinkd(const BinkdSession& session);

}  // namespace talvero

#endif  // TALVERO_SOURCES_BINKD_LOG_READER_H_
