#include "sources/binkd_log_reader.h"

#include <algorithm>
#include <cstring>

#include "calls/hidden_callers.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "sources/binkd_log_line.h"
#include "sources/file_holes.h"
#include "sources/mailer_history_record.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0507;

constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kSpace = 0x20;

}  // namespace

void ReadBinkdLines(const OpenFile& f, int64_t begin, int64_t end, BinkdSessions* sessions) {
  uint8_t block[kBinkdBlockSize];
  uint8_t line[kBinkdLineMax];
  size_t used = 0;
  FileHoles holes(f);
  for (int64_t at = begin; at < end;) {
    int64_t data = at;
    int64_t hole = end;
    holes.DataFrom(at, &data, &hole);
    if (data > at) {
      // A hole: NUL bytes, as the line's, that are not read.
      const int64_t skip = (data < end ? data : end) - at;
      const size_t room = sizeof line - used;
      const size_t n = skip < static_cast<int64_t>(room) ? static_cast<size_t>(skip) : room;
      std::memset(line + used, 0, n);
      used += n;
      at += skip;
      continue;
    }
    const int64_t left = (hole < end ? hole : end) - at;
    const size_t want =
        left < static_cast<int64_t>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
    const size_t got = ReadAtOrDie(f, at, block, want, TALVERO_HERE);
    // A file cut short meanwhile ends here; its part line is not read.
    if (got == 0) break;
    at += static_cast<int64_t>(got);
    const uint8_t* p = block;
    const uint8_t* stop = block + got;
    while (p != stop) {
      const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(p, kLf, stop - p));
      const uint8_t* piece_end = lf != nullptr ? lf : stop;
      size_t n = static_cast<size_t>(piece_end - p);
      if (n > sizeof line - used) n = sizeof line - used;
      std::memcpy(line + used, p, n);
      used += n;
      if (lf == nullptr) break;
      BinkdLine parsed;
      if (ParseBinkdLine(line, used, &parsed)) sessions->Take(parsed);
      used = 0;
      p = lf + 1;
    }
  }
  sessions->Finish();
}

BinkdLogSpan ReadTodaysSessions(const OpenFile& f, uint8_t day, uint8_t month,
                                BinkdSessionSink* sink) {
  BinkdLogSpan span = FindTodaysLines(f, day, month);
  BinkdSessions sessions(day, month, sink);
  ReadBinkdLines(f, span.Begin, span.End, &sessions);
  return span;
}

void FillEntryFromBinkd(const BinkdSession& session, uint16_t line, CallEntry* entry) {
  entry->StartTime = session.StartTime;
  entry->EndTime = session.EndTime;

  // SYS + ", " + ZYZ, either empty when missing and each cut to the room
  // of a mailer record's field; the host when both are missing or empty.
  uint8_t names[2 * kBinkdTextMax + 2];
  size_t names_length = 0;
  if (session.System.empty() && session.Sysop.empty()) {
    names_length = static_cast<size_t>(session.Host.length());
    std::memcpy(names, session.Host.data(), names_length);
  } else {
    const size_t system = std::min<size_t>(session.System.length(), kBinkdTextMax);
    const size_t sysop = std::min<size_t>(session.Sysop.length(), kBinkdTextMax);
    std::memcpy(names, session.System.data(), system);
    names_length = system;
    names[names_length++] = ',';
    names[names_length++] = kSpace;
    std::memcpy(names + names_length, session.Sysop.data(), sysop);
    names_length += sysop;
  }
  // Laid out as a mailer's connection; the tag is at most 40 bytes.
  entry->Caller = TaggedCallerText(names, names_length, session.Tag.data(),
                                   static_cast<size_t>(session.Tag.length()));

  entry->Baud = 0;
  entry->OverIp = true;
  entry->Line = static_cast<uint8_t>(line & 0xFF);
  entry->Source = CallSource::kIp;
  entry->Who =
      BoundedString<40>::FromBytes(session.Tag.data(), static_cast<size_t>(session.Tag.length()));
  // Its log gives the seconds: a poll of a few seconds counts those, not a
  // whole minute. A done line whose clock reads before its start line's
  // (the clock was set back) counts nothing.
  entry->Seconds = session.EndSecond >= session.StartSecond
                       ? static_cast<int32_t>(session.EndSecond - session.StartSecond)
                       : 0;
}

int HiddenIndexOfBinkd(const BinkdSession& session) {
  // A name the log did not give is not compared: an empty HIDE name hides
  // nothing, and a missing name is no caller's.
  const int system = session.HasSystem ? HiddenCallerIndex(session.System) : -1;
  if (system >= 0) return system;
  return session.HasSysop ? HiddenCallerIndex(session.Sysop) : -1;
}

}  // namespace talvero
