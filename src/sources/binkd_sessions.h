// The sessions of a binkd log, put together from its lines (in the order of
// the file) by the id of the process or thread that logged them.
//
// A start line opens the id's session and ends whatever the id had open. The
// first "addr:" line gives the remote's main address, the "SYS" and "ZYZ"
// lines its system's and its sysop's names, and the done line ends it, OK or
// failed. A session is of today when its start line and its done line both
// carry today's day and month; only those are told of, as counted or as left
// out with the reason. Sessions of other days are dropped unseen.
//
// At most kBinkdOpenMax ids have a session open at once: a start that finds
// them all in use ends the session that was started first (binkd never runs
// that many sessions at a time; only sessions that a stopped binkd left
// without their done line stay open that long).
#ifndef TALVERO_SOURCES_BINKD_SESSIONS_H_
#define TALVERO_SOURCES_BINKD_SESSIONS_H_

#include <cstdint>

#include "sources/binkd_log_line.h"
#include "text/short_string.h"

namespace talvero {

constexpr int kBinkdOpenMax = 128;
// The host and the tag are each kept to the room of the mailer record's
// fields; SYS and ZYZ whole (up to 255 bytes), as HIDE compares them, and
// cut to that room only for the screen.
constexpr int kBinkdTextMax = 40;
constexpr int kBinkdNameMax = 255;

struct BinkdSession {
  BoundedString<5> StartTime;           // HH:MM of the start line
  BoundedString<5> EndTime;             // HH:MM of the done line; empty while open
  uint32_t StartSecond = 0;             // the start line's time, in seconds of the day
  uint32_t EndSecond = 0;               // the done line's
  BoundedString<kBinkdTextMax> Host;    // of the start line
  BoundedString<kBinkdTextMax> Tag;     // the first address, cut before "@" and "."
  BoundedString<kBinkdNameMax> System;  // SYS, as logged
  BoundedString<kBinkdNameMax> Sysop;   // ZYZ, as logged
  BoundedString<static_cast<int>(kBinkdIdMax)> Id;
  bool HasAddress = false;
  bool HasSystem = false;
  bool HasSysop = false;
};

enum class BinkdOutcome : uint8_t {
  kCounts,      // started and done today, with an address, done OK
  kFailed,      // done, but not OK
  kUnfinished,  // no done line: binkd stopped, or still runs it
  kNoAddress,   // done OK without an "addr:" line
};

// Told of each session of today as it ends: a counted one in the order of
// the done lines.
class BinkdSessionSink {
 public:
  virtual void Session(const BinkdSession& session, BinkdOutcome outcome) = 0;

 protected:
  ~BinkdSessionSink() = default;
};

class BinkdSessions {
 public:
  BinkdSessions(uint8_t day, uint8_t month, BinkdSessionSink* sink)
      : day_(day), month_(month), sink_(sink) {}
  BinkdSessions(const BinkdSessions&) = delete;
  BinkdSessions& operator=(const BinkdSessions&) = delete;

  // The next line of binkd's form.
  void Take(const BinkdLine& line);
  // After the last line: the sessions still open are unfinished.
  void Finish();

 private:
  struct Open {
    BinkdSession Session;
    bool Today = false;    // its start line is of today
    uint32_t Started = 0;  // order of the starts, for the table's turnover
    bool InUse = false;
  };
  Open* Find(const BinkdLine& line);
  // Tells of a session of today that ends without its done line, and frees it.
  void EndUnfinished(Open* open);

  uint8_t day_;
  uint8_t month_;
  BinkdSessionSink* sink_;
  Open open_[kBinkdOpenMax];
  uint32_t starts_ = 0;
};

}  // namespace talvero

#endif  // TALVERO_SOURCES_BINKD_SESSIONS_H_
