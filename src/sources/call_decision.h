// What a run makes of one record of a call file: a call it takes into the
// table, a record it does not take, or a call that a HIDE name leaves out.
//
// The one place where this is decided for each kind of record, so that the
// readers (call_sources.h) and talvero --check, which counts the calls of
// each file without reading them into the table, can never disagree.
#ifndef TALVERO_SOURCES_CALL_DECISION_H_
#define TALVERO_SOURCES_CALL_DECISION_H_

#include <cstdint>

#include "sources/binkd_sessions.h"
#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "text/short_string.h"

namespace talvero {

enum class CallFate : uint8_t {
  kTaken,     // a call of today: it becomes an entry while the table has room
  kNotTaken,  // not a call a run takes (the record's own verdict says why)
  kHidden,    // a call that would be taken, of a caller a HIDE line names
};

struct CallDecision {
  CallFate Fate = CallFate::kNotTaken;
  int HiddenBy = -1;  // with kHidden, the HIDE name's place (hidden_callers.h)
};

// A record of the BBS last-callers file.
[[nodiscard]] CallDecision DecideLastCall(const LastCallRecord& record);

// A record of a mailer history, from its kMailerHistoryRecordSize bytes.
// Most records of a long history are of other days: those are turned away
// by the day in the bytes, before anything is decoded. A record of today is
// decoded into *record, which is left alone otherwise.
[[nodiscard]] inline CallDecision DecideMailerCall(const uint8_t* bytes,
                                                   const BoundedString<2>& today,
                                                   MailerHistoryRecord* record) {
  if (!MailerRecordIsToday(bytes, today)) return CallDecision{};
  *record = DecodeMailerHistoryRecord(bytes);
  if (JudgeMailerRecord(*record, today) != MailerVerdict::kTaken) return CallDecision{};
  const int hidden_by = HiddenIndexOfMailer(*record);
  if (hidden_by >= 0) return CallDecision{CallFate::kHidden, hidden_by};
  return CallDecision{CallFate::kTaken, -1};
}

// A session of today of a binkd log, as the session rules ended it.
[[nodiscard]] CallDecision DecideBinkdSession(const BinkdSession& session, BinkdOutcome outcome);

}  // namespace talvero

#endif  // TALVERO_SOURCES_CALL_DECISION_H_
