/*
 * Take finds the open session with the line's id in a fixed table and lets the line's event open,
 * fill in or end it. Lines must come in file order, since details are kept only while their id has
 * a place in use. A session leaves the table by its done line, by a start that displaces it, or by
 * Finish, and the sink hears of it then if it is of today.
 */
#include "sources/binkd_sessions.h"

#include <cstring>

namespace talvero {

namespace {

// The tag of an address: up to its "@" and its first ".", so both
// "2:280/464@fidonet" and "2:280/464.1@fidonet" give "2:280/464".
size_t TagLength(const uint8_t* address, size_t n) {
  size_t i = 0;
  while (i < n && address[i] != '@' && address[i] != '.') ++i;
  return i;
}

template <int N>
BoundedString<N> Cut(const uint8_t* bytes, size_t n) {
  return BoundedString<N>::FromBytes(bytes, n);
}

}  // namespace

BinkdSessions::Open* BinkdSessions::Find(const BinkdLine& line) {
  for (Open& o : open_) {
    // The lengths must match first, so that id 12 is not found as 123 and memcmp stays within both
    // ids.
    if (o.InUse && static_cast<size_t>(o.Session.Id.length()) == line.IdLength &&
        std::memcmp(o.Session.Id.data(), line.Id, line.IdLength) == 0) {
      return &o;
    }
  }
  return nullptr;
}

void BinkdSessions::EndUnfinished(Open* open) {
  if (open->Today) sink_->Session(open->Session, BinkdOutcome::kUnfinished);
  open->InUse = false;
}

void BinkdSessions::Take(const BinkdLine& line) {
  const bool today = line.Day == day_ && line.Month == month_;
  Open* open = Find(line);
  switch (line.Event) {
    case BinkdEvent::kOther:
      return;
    case BinkdEvent::kStart: {
      // Frees the id's old place first, so an id never holds two places and Find's first match is
      // the only one.
      if (open != nullptr) EndUnfinished(open);
      // A free place, or the one whose session was started first.
      Open* place = nullptr;
      for (Open& o : open_) {
        if (!o.InUse) {
          place = &o;
          break;
        }
        // With every place in use and starts 7, 5 and 9, this settles on 5.
        if (place == nullptr || o.Started < place->Started) place = &o;
      }
      if (place->InUse) EndUnfinished(place);
      *place = Open();
      place->InUse = true;
      place->Today = today;
      place->Started = ++starts_;
      place->Session.Id = Cut<static_cast<int>(kBinkdIdMax)>(line.Id, line.IdLength);
      place->Session.StartTime = Cut<5>(line.Time, sizeof line.Time);
      place->Session.StartSecond = line.Second;
      place->Session.Host = Cut<kBinkdTextMax>(line.Value, line.ValueLength);
      return;
    }
    case BinkdEvent::kAddress:
      if (open == nullptr || open->Session.HasAddress) return;
      open->Session.HasAddress = true;
      open->Session.Tag = Cut<kBinkdTextMax>(line.Value, TagLength(line.Value, line.ValueLength));
      return;
    case BinkdEvent::kSystem:
      if (open == nullptr) return;
      // Unlike the address, a later line replaces the name.
      open->Session.HasSystem = true;
      open->Session.System = Cut<kBinkdNameMax>(line.Value, line.ValueLength);
      return;
    case BinkdEvent::kSysop:
      if (open == nullptr) return;
      open->Session.HasSysop = true;
      open->Session.Sysop = Cut<kBinkdNameMax>(line.Value, line.ValueLength);
      return;
    case BinkdEvent::kDone: {
      if (open == nullptr) return;
      open->InUse = false;
      // A session started yesterday at 23:50 and done today at 00:10 gives up its place but is not
      // reported.
      if (!open->Today || !today) return;
      open->Session.EndTime = Cut<5>(line.Time, sizeof line.Time);
      open->Session.EndSecond = line.Second;
      BinkdOutcome outcome = BinkdOutcome::kCounts;
      // Failure comes before the missing address, so a failed session without one is kFailed.
      if (!line.Ok) {
        outcome = BinkdOutcome::kFailed;
      } else if (!open->Session.HasAddress) {
        outcome = BinkdOutcome::kNoAddress;
      }
      sink_->Session(open->Session, outcome);
      return;
    }
  }
}

void BinkdSessions::Finish() {
  // In the order of their starts, as a listing reads best.
  for (;;) {
    Open* first = nullptr;
    for (Open& o : open_) {
      if (o.InUse && (first == nullptr || o.Started < first->Started)) first = &o;
    }
    if (first == nullptr) return;
    // Frees one place a pass, which is what ends the loop.
    EndUnfinished(first);
  }
}

}  // namespace talvero
