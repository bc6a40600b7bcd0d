#include "sources/last_call_record.h"

#include <cstring>

namespace talvero {

namespace {

// Byte offsets of the fields the program uses; the bytes between hold
// fields of the BBS that nothing here looks at.
constexpr size_t kLineNumberAt = 0;
constexpr size_t kCallerNameAt = 1;
constexpr size_t kCallerCityAt = 73;
constexpr size_t kSpeedAt = 99;
constexpr size_t kLogonTimeAt = 105;
constexpr size_t kLogoffTimeAt = 111;

// A text field: its length byte, cut to the field's room when it claims
// more, so that nothing past the field (or the record) is read.
template <int N>
BoundedString<N> DecodeText(const uint8_t* field, bool* damaged) {
  if (field[0] > N) *damaged = true;
  return BoundedString<N>::FromField(field, N);
}

template <int N>
void EncodeText(const BoundedString<N>& text, uint8_t* field) {
  field[0] = text.length();
  std::memcpy(field + 1, text.data(), text.length());
}

}  // namespace

LastCallRecord DecodeLastCallRecord(const uint8_t* bytes) {
  LastCallRecord r;
  r.LineNumber = bytes[kLineNumberAt];
  r.CallerName = DecodeText<35>(bytes + kCallerNameAt, &r.damaged);
  r.CallerCity = DecodeText<25>(bytes + kCallerCityAt, &r.damaged);
  r.Speed = static_cast<uint16_t>(bytes[kSpeedAt] | (bytes[kSpeedAt + 1] << 8));
  r.LogonTime = DecodeText<5>(bytes + kLogonTimeAt, &r.damaged);
  r.LogoffTime = DecodeText<5>(bytes + kLogoffTimeAt, &r.damaged);
  return r;
}

void EncodeLastCallRecord(const LastCallRecord& record, uint8_t* out) {
  std::memset(out, 0, kLastCallRecordSize);
  out[kLineNumberAt] = record.LineNumber;
  EncodeText(record.CallerName, out + kCallerNameAt);
  EncodeText(record.CallerCity, out + kCallerCityAt);
  out[kSpeedAt] = static_cast<uint8_t>(record.Speed & 0xFF);
  out[kSpeedAt + 1] = static_cast<uint8_t>(record.Speed >> 8);
  EncodeText(record.LogonTime, out + kLogonTimeAt);
  EncodeText(record.LogoffTime, out + kLogoffTimeAt);
}

LastCallVerdict JudgeLastCall(const LastCallRecord& record) {
  // As texts, HH:MM compare in clock order, so this leaves out the calls
  // that ran past midnight. Equal times are a call of under a minute.
  if (record.LogoffTime < record.LogonTime) return LastCallVerdict::kLogoffBeforeLogon;
  return LastCallVerdict::kTaken;
}

void FillEntryFromLastCall(const LastCallRecord& record, CallEntry* entry) {
  entry->StartTime = record.LogonTime;
  entry->EndTime = record.LogoffTime;
  // Name and city together run to 62 bytes; the entry keeps the first 55.
  entry->Caller = record.CallerName + ", " + record.CallerCity;
  entry->Baud = record.Speed;
  entry->Line = record.LineNumber;
}

}  // namespace talvero
