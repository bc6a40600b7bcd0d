// The mailer history record: 202 bytes, little-endian, no header.
//
// The one implementation of this layout: the reader, the dump tool and the
// tests' fixtures all encode and decode through it.
#ifndef TALVERO_SOURCES_MAILER_HISTORY_RECORD_H_
#define TALVERO_SOURCES_MAILER_HISTORY_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "calls/call_table.h"
#include "text/short_string.h"

namespace talvero {

constexpr size_t kMailerHistoryRecordSize = 202;
// Where DateText, the field the day test looks at, begins (its length byte).
constexpr size_t kMailerDateTextAt = 190;

struct MailerHistoryRecord {
  int32_t Speed = 0;             // bytes 2..5
  BoundedString<40> NodeText;    // bytes 55..95
  BoundedString<40> NamePart1;   // bytes 96..136
  BoundedString<40> NamePart2;   // bytes 137..177
  BoundedString<5> ConnectTime;  // bytes 178..183
  uint16_t Duration = 0;         // bytes 184..185, minutes
  BoundedString<11> DateText;    // bytes 190..201
  bool Damaged = false;          // a length byte above its field's capacity was cut
};

// Decodes one record from exactly kMailerHistoryRecordSize bytes.
MailerHistoryRecord DecodeMailerHistoryRecord(const uint8_t* bytes);
// Encodes a record; bytes the layout does not use are 0.
void EncodeMailerHistoryRecord(const MailerHistoryRecord& record, uint8_t* out);

// Whether the record's day of the month (the first word of DateText) is
// today's, by exact bytes, found in the record's bytes. Cheap: the reader
// tests it before decoding the rest of a record. MailerRecordIsToday gives
// the answer of MailerRecordIsTodayInFull, most of the time by a shortcut.
bool MailerRecordIsTodayInFull(const uint8_t* bytes, const BoundedString<2>& today);

inline bool MailerRecordIsToday(const uint8_t* bytes, const BoundedString<2>& today) {
  // A date whose first byte is not a space begins with its first word, and
  // a word that begins there and equals a two-byte day begins with those
  // two bytes; a date of fewer than two bytes never holds a two-byte day,
  // whatever bytes follow its length byte. So a first byte other than a
  // space and two bytes other than today's turn a record away: nearly every
  // record of a long history, without a loop or a decode.
  if (today.length() == 2) {
    const uint8_t* text = bytes + kMailerDateTextAt + 1;
    const bool other_day = ((text[0] ^ today.at(1)) | (text[1] ^ today.at(2))) != 0;
    if (other_day & (text[0] != 0x20)) return false;
  }
  return MailerRecordIsTodayInFull(bytes, today);
}

enum class MailerVerdict { kTaken, kOtherDay, kEndsAfterMidnight };

MailerVerdict JudgeMailerRecord(const MailerHistoryRecord& record, const BoundedString<2>& today);

// The HIDE name (hidden_callers.h) that either name part of the record
// matches (the first part's when both do), or -1: a record of a hidden
// caller is left out, as if it were not in the file.
int HiddenIndexOfMailer(const MailerHistoryRecord& record);

// The caller text of a mailer's connection: the names cut or padded with
// spaces to 52 bytes less the tag, then " [", the tag and "]", 55 bytes in
// all, so that the tags of all mailer entries end in the same column.
// REQUIRES: tag_length <= 40 (the room of a node text), so that the names
// keep at least 12 bytes.
[[nodiscard]] BoundedString<55> TaggedCallerText(const uint8_t* names, size_t names_length,
                                                 const uint8_t* tag, size_t tag_length);

// Fills a call entry from a record that is taken; line is the VELMOX line's
// number, of which the low 8 bits are stored.
void FillEntryFromMailer(const MailerHistoryRecord& record, uint16_t line, CallEntry* entry);

}  // namespace talvero

#endif  // TALVERO_SOURCES_MAILER_HISTORY_RECORD_H_
