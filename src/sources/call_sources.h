// The call-source readers: each reads one file named by a control-file line
// and appends its calls to the call table.
#ifndef TALVERO_SOURCES_CALL_SOURCES_H_
#define TALVERO_SOURCES_CALL_SOURCES_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

// The BBS last-callers file: every record but a logoff before its logon;
// raises CallCount and BbsCallCount.
void ReadLastCalls(const ShortString& path);

// A mailer history file: today's connections that end before midnight;
// raises CallCount only.
void ReadMailerHistory(int16_t line, const ShortString& path);

// Forgets the call files tried so far (at the start of a run).
void ClearCallFileCounts();

// After the control file: when call files were named and not one of them
// could be opened, one warning line that the screens show no calls.
void ReportNoCallFileRead();

// A binkd log: today's sessions that ended OK with an address, read from
// the log's end; raises CallCount only.
void ReadBinkdLog(int16_t line, const ShortString& path);

}  // namespace talvero

#endif  // TALVERO_SOURCES_CALL_SOURCES_H_
