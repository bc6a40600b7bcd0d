#include "sources/mailer_history_record.h"

#include <cstring>

#include "calls/clock_time.h"
#include "calls/hidden_callers.h"
#include "sources/record_fields.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

// Where the fields the program uses begin, in bytes from the record's
// start; the bytes between hold fields of the mailer that nothing here
// looks at.
struct MailerFields {
  size_t Speed, NodeText, NamePart1, NamePart2, ConnectTime, Duration, DateText;
};
constexpr MailerFields kAt{.Speed = 2,
                           .NodeText = 55,
                           .NamePart1 = 96,
                           .NamePart2 = 137,
                           .ConnectTime = 178,
                           .Duration = 184,
                           .DateText = kMailerDateTextAt};
constexpr int kDateTextRoom = 11;

// The caller text puts the node tag, in brackets, at its end: names cut
// or padded to 52 - tag bytes, " [", the tag, "]".
constexpr int kNamesAndTagWidth = 52;

constexpr uint8_t kSpace = 0x20;

}  // namespace

MailerHistoryRecord DecodeMailerHistoryRecord(const uint8_t* bytes) {
  MailerHistoryRecord r;
  // Two's complement, as the mailer wrote it.
  r.Speed = static_cast<int32_t>(DecodeFixed32(bytes + kAt.Speed));
  r.NodeText = DecodeText<40>(bytes + kAt.NodeText, &r.Damaged);
  r.NamePart1 = DecodeText<40>(bytes + kAt.NamePart1, &r.Damaged);
  r.NamePart2 = DecodeText<40>(bytes + kAt.NamePart2, &r.Damaged);
  r.ConnectTime = DecodeText<5>(bytes + kAt.ConnectTime, &r.Damaged);
  r.Duration = DecodeFixed16(bytes + kAt.Duration);
  r.DateText = DecodeText<11>(bytes + kAt.DateText, &r.Damaged);
  return r;
}

void EncodeMailerHistoryRecord(const MailerHistoryRecord& record, uint8_t* out) {
  std::memset(out, 0, kMailerHistoryRecordSize);
  EncodeFixed32(static_cast<uint32_t>(record.Speed), out + kAt.Speed);
  EncodeText(record.NodeText, out + kAt.NodeText);
  EncodeText(record.NamePart1, out + kAt.NamePart1);
  EncodeText(record.NamePart2, out + kAt.NamePart2);
  EncodeText(record.ConnectTime, out + kAt.ConnectTime);
  EncodeFixed16(record.Duration, out + kAt.Duration);
  EncodeText(record.DateText, out + kAt.DateText);
}

bool MailerRecordIsTodayInFull(const uint8_t* bytes, const BoundedString<2>& today) {
  // The first word of DateText as ExtractWords (1, 1) gives it, found in
  // the record's bytes without decoding them: from the first byte that is
  // not a space to the end of that word, or to the end of the text (its
  // trailing spaces included) when no other word follows.
  const uint8_t* field = bytes + kAt.DateText;
  int len = field[0] > kDateTextRoom ? kDateTextRoom : field[0];
  const uint8_t* text = field + 1;
  // Most records of a long history are of other days, and most of those
  // differ from today already in the first byte of a date that begins with
  // its day: they are turned away at once.
  if (len > 0 && text[0] != kSpace && (today.empty() || text[0] != today.at(1))) return false;
  int begin = 0;
  while (begin < len && text[begin] == kSpace) ++begin;
  if (begin == len) return today.empty();
  int end = begin;
  while (end < len && text[end] != kSpace) ++end;
  int next = end;
  while (next < len && text[next] == kSpace) ++next;
  if (next == len) end = len;
  return CompareText(text + begin, end - begin, today.data(), today.length()) == 0;
}

int HiddenIndexOfMailer(const MailerHistoryRecord& record) {
  const int first = HiddenCallerIndex(record.NamePart1);
  return first >= 0 ? first : HiddenCallerIndex(record.NamePart2);
}

MailerVerdict JudgeMailerRecord(const MailerHistoryRecord& record, const BoundedString<2>& today) {
  // Only the day of the month is compared, by its exact bytes: a record of
  // the same day in another month counts as today's, and "7" is not "07".
  if (!(ExtractWords(1, 1, record.DateText) == today)) return MailerVerdict::kOtherDay;
  // An end time before the start, as texts, is one past midnight.
  if (AddMinutes(record.ConnectTime, record.Duration) < record.ConnectTime) {
    return MailerVerdict::kEndsAfterMidnight;
  }
  return MailerVerdict::kTaken;
}

BoundedString<55> TaggedCallerText(const uint8_t* names, size_t names_length, const uint8_t* tag,
                                   size_t tag_length) {
  // Built in place, byte for byte what LeftPart and PadRight of the names
  // give.
  const size_t width = kNamesAndTagWidth - tag_length;
  uint8_t caller[kNamesAndTagWidth + 3];
  const size_t take = names_length < width ? names_length : width;
  std::memcpy(caller, names, take);
  std::memset(caller + take, kSpace, width - take);
  caller[width] = kSpace;
  caller[width + 1] = '[';
  std::memcpy(caller + width + 2, tag, tag_length);
  caller[width + 2 + tag_length] = ']';
  return BoundedString<55>::FromBytes(caller, sizeof caller);
}

void FillEntryFromMailer(const MailerHistoryRecord& record, uint16_t line, CallEntry* entry) {
  entry->StartTime = record.ConnectTime;
  entry->EndTime = AddMinutes(record.ConnectTime, record.Duration);

  // The tag is the node text up to its first ".", so "2:280/1.0" shows as
  // "2:280/1"; a node text that begins with "." gives an empty tag.
  const uint8_t* node = record.NodeText.data();
  size_t tag = record.NodeText.length();
  if (const void* dot = std::memchr(node, '.', tag)) tag = static_cast<const uint8_t*>(dot) - node;
  // The names, NamePart1 + ", " + NamePart2.
  uint8_t names[2 * 40 + 2];
  size_t used = 0;
  std::memcpy(names, record.NamePart1.data(), record.NamePart1.length());
  used += record.NamePart1.length();
  names[used++] = ',';
  names[used++] = kSpace;
  std::memcpy(names + used, record.NamePart2.data(), record.NamePart2.length());
  used += record.NamePart2.length();
  entry->Caller = TaggedCallerText(names, used, node, tag);

  entry->Baud = record.Speed;
  entry->Line = static_cast<uint8_t>(line & 0xFF);
  entry->Source = CallSource::kMailer;
  entry->Who = BoundedString<40>::FromBytes(node, tag);
}

}  // namespace talvero
