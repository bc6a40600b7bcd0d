// Listings of the call-source record files for the sysop: one line per
// record with the fields a run uses, decoded, and whether a run today would
// take the record, or why not. Decoding and judging are the program's own
// (sources/last_call_record.h, sources/mailer_history_record.h), so a
// listing always tells what a run does.
#ifndef TALVERO_TOOLS_DUMP_RECORD_DUMP_H_
#define TALVERO_TOOLS_DUMP_RECORD_DUMP_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "sources/binkd_sessions.h"
#include "text/short_string.h"

namespace talvero::dump {

enum class RecordKind {
  kLastCall,  // the BBS last-callers file, 118-byte records
  kHistory,   // a mailer history file, 202-byte records
};

struct DumpSummary {
  uint32_t Records = 0;  // whole records
  uint32_t Taken = 0;
  uint32_t Skipped = 0;
  size_t PartialBytes = 0;  // bytes of a partial record at the end, 0 if none
  bool ReadError = false;
};

// One whole record as a line (without line end); number counts from 1.
// calls_before is the number of calls taken before it: a record that would
// be taken when the call table (800 calls) is full already is left out, as
// a run leaves it out.
std::string DescribeLastCallRecord(uint32_t number, const uint8_t* bytes, uint32_t calls_before,
                                   bool* taken);
std::string DescribeMailerRecord(uint32_t number, const uint8_t* bytes,
                                 const BoundedString<2>& today, uint32_t calls_before, bool* taken);

// Lists every record of the file in one line each, then a summary line,
// each line ended by "\n", to out. today is the day of the month the
// mailer records are judged against. The file is taken as the only one a
// run reads, for the limit of the call table.
DumpSummary DumpRecords(RecordKind kind, std::FILE* in, const BoundedString<2>& today,
                        std::FILE* out);

struct BinkdDumpSummary {
  uint32_t Taken = 0;
  uint32_t Failed = 0;
  uint32_t Unfinished = 0;
  uint32_t NoAddress = 0;
  uint32_t TableFull = 0;  // counted sessions beyond the call table's 800
};

// One of today's sessions of a binkd log as a line (without line end):
// number counts from 1; a session that counts shows the entry it becomes.
std::string DescribeBinkdSession(uint32_t number, const BinkdSession& session, BinkdOutcome outcome,
                                 uint32_t calls_before, bool* taken);

// Lists today's sessions of an open binkd log (today: this day and month)
// in the order in which they end, one line each, then a summary line.
// Read failures end the program as they end a run.
BinkdDumpSummary DumpBinkdLog(const OpenFile& f, int day, int month, std::FILE* out);

// The day of the month as two digits, "01" to "31".
BoundedString<2> TwoDigitDay(int day);

}  // namespace talvero::dump

#endif  // TALVERO_TOOLS_DUMP_RECORD_DUMP_H_
