// One line of the text log of binkd, the binkp mailer: its date, time and
// id, and the messages that tell of a session, picked out.
//
// A line of binkd's form is a mark ("!", "?", "+", "-" or a space), a space,
// the day of the month as two digits, a space, the month as an English
// three-letter abbreviation ("Jan" to "Dec"), a space, the local time
// HH:MM:SS in digits, " [", the id of the process or thread, "] ", and the
// message. Every other line is not binkd's (the empty line with which binkd
// begins a new run of its log among them). The parser sees a line without
// its line end; a CR that ends it is not part of it.
#ifndef TALVERO_SOURCES_BINKD_LOG_LINE_H_
#define TALVERO_SOURCES_BINKD_LOG_LINE_H_

#include <cstddef>
#include <cstdint>

namespace talvero {

// The longest id taken as one: binkd writes a decimal process or thread id.
constexpr size_t kBinkdIdMax = 32;

// What the message of a line tells of the id's session.
enum class BinkdEvent : uint8_t {
  kOther,
  kStart,    // "incoming session with HOST...", "outgoing session with
             // HOST..." or, from older versions, "session with HOST..."
  kAddress,  // "addr: ADDRESS", possibly with a note after a space
  kSystem,   // "SYS NAME"
  kSysop,    // "ZYZ NAME"
  kDone,     // "done (from ADDRESS, OK, ..." or "done (to ADDRESS, failed, ..."
};

struct BinkdLine {
  uint8_t Day = 0;              // as its two digits say
  uint8_t Month = 0;            // 1..12
  uint8_t Time[5] = {};         // HH:MM of the line's time
  uint32_t Second = 0;          // the line's time in seconds since 00:00:00
  const uint8_t* Id = nullptr;  // within the line, 1 to kBinkdIdMax bytes
  size_t IdLength = 0;
  BinkdEvent Event = BinkdEvent::kOther;
  // kStart: the host, up to a space or ":"; kAddress: the address, up to a
  // space; kSystem, kSysop: the name, the rest of the line. Within the line.
  const uint8_t* Value = nullptr;
  size_t ValueLength = 0;
  bool Ok = false;  // kDone: the second item is "OK"
};

// Whether the line is of binkd's form; when it is, *out describes it.
bool ParseBinkdLine(const uint8_t* line, size_t n, BinkdLine* out);

}  // namespace talvero

#endif  // TALVERO_SOURCES_BINKD_LOG_LINE_H_
