#include "sources/call_decision.h"

#include "sources/binkd_log_reader.h"

namespace talvero {

namespace {

// A call that the record's own rules take: left out when a HIDE name is its
// caller's.
CallDecision TakenUnlessHidden(int hidden_by) {
  if (hidden_by >= 0) return CallDecision{CallFate::kHidden, hidden_by};
  return CallDecision{CallFate::kTaken, -1};
}

}  // namespace

CallDecision DecideLastCall(const LastCallRecord& record) {
  if (JudgeLastCall(record) != LastCallVerdict::kTaken) return CallDecision{};
  return TakenUnlessHidden(HiddenIndexOfLastCall(record));
}

CallDecision DecideBinkdSession(const BinkdSession& session, BinkdOutcome outcome) {
  if (outcome != BinkdOutcome::kCounts) return CallDecision{};
  return TakenUnlessHidden(HiddenIndexOfBinkd(session));
}

}  // namespace talvero
