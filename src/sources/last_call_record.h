// The BBS last-callers record: 118 bytes, little-endian, no header.
//
// The one implementation of this layout: the reader, the dump tool and the
// tests' fixtures all encode and decode through it.
#ifndef TALVERO_SOURCES_LAST_CALL_RECORD_H_
#define TALVERO_SOURCES_LAST_CALL_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "calls/call_table.h"
#include "text/short_string.h"

namespace talvero {

constexpr size_t kLastCallRecordSize = 118;

struct LastCallRecord {
  uint8_t LineNumber = 0;        // byte 0
  BoundedString<35> CallerName;  // bytes 1..36
  BoundedString<25> CallerCity;  // bytes 73..98
  uint16_t Speed = 0;            // bytes 99..100
  BoundedString<5> LogonTime;    // bytes 105..110
  BoundedString<5> LogoffTime;   // bytes 111..116
  bool Damaged = false;          // a length byte above its field's capacity was cut
};

// Decodes one record from exactly kLastCallRecordSize bytes.
LastCallRecord DecodeLastCallRecord(const uint8_t* bytes);
// Encodes a record; bytes the layout does not use are 0.
void EncodeLastCallRecord(const LastCallRecord& record, uint8_t* out);

enum class LastCallVerdict { kTaken, kLogoffBeforeLogon };

// Whether a run takes the record: only a logoff before the logon is left out.
LastCallVerdict JudgeLastCall(const LastCallRecord& record);

// The HIDE name (hidden_callers.h) the record's caller name matches, or -1:
// a record of a hidden caller is left out, as if it were not in the file.
int HiddenIndexOfLastCall(const LastCallRecord& record);

// Fills a call entry from a record that is taken.
void FillEntryFromLastCall(const LastCallRecord& record, CallEntry* entry);

}  // namespace talvero

#endif  // TALVERO_SOURCES_LAST_CALL_RECORD_H_
