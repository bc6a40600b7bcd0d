// Call-source record files for tests, built from field values through the
// program's own encoders. Header-only, so that the whole-program tests can
// use it without the rest of the unit-test support.
#ifndef TALVERO_TESTING_RECORD_FIXTURES_H_
#define TALVERO_TESTING_RECORD_FIXTURES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"

namespace talvero {

inline LastCallRecord LastCall(uint8_t line, const char* name, const char* city, uint16_t speed,
                               const char* logon, const char* logoff) {
  LastCallRecord r;
  r.LineNumber = line;
  r.CallerName = name;
  r.CallerCity = city;
  r.Speed = speed;
  r.LogonTime = logon;
  r.LogoffTime = logoff;
  return r;
}

inline MailerHistoryRecord MailerRecord(const char* date, const char* connect, uint16_t duration,
                                        int32_t speed, const char* node, const char* name1,
                                        const char* name2) {
  MailerHistoryRecord r;
  r.DateText = date;
  r.ConnectTime = connect;
  r.Duration = duration;
  r.Speed = speed;
  r.NodeText = node;
  r.NamePart1 = name1;
  r.NamePart2 = name2;
  return r;
}

// Puts a text field (length byte, then the bytes) at its offset in a
// record laid out by hand.
inline void PutField(std::vector<uint8_t>* bytes, size_t at, const std::string& text) {
  (*bytes)[at] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) (*bytes)[at + 1 + i] = static_cast<uint8_t>(text[i]);
}

inline std::string RecordBytes(const LastCallRecord& r) {
  uint8_t bytes[kLastCallRecordSize];
  EncodeLastCallRecord(r, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline std::string RecordBytes(const MailerHistoryRecord& r) {
  uint8_t bytes[kMailerHistoryRecordSize];
  EncodeMailerHistoryRecord(r, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The records one after another, as the BBS or the mailer writes them.
template <typename Record>
std::string RecordFile(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes += RecordBytes(r);
  return bytes;
}

}  // namespace talvero

#endif  // TALVERO_TESTING_RECORD_FIXTURES_H_
