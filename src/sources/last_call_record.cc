#include "sources/last_call_record.h"

#include <cstring>

#include "calls/hidden_callers.h"
#include "sources/record_fields.h"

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

}  // namespace

LastCallRecord DecodeLastCallRecord(const uint8_t* bytes) {
  LastCallRecord r;
  r.LineNumber = bytes[kLineNumberAt];
  r.CallerName = DecodeText<35>(bytes + kCallerNameAt, &r.Damaged);
  r.CallerCity = DecodeText<25>(bytes + kCallerCityAt, &r.Damaged);
  r.Speed = DecodeFixed16(bytes + kSpeedAt);
  r.LogonTime = DecodeText<5>(bytes + kLogonTimeAt, &r.Damaged);
  r.LogoffTime = DecodeText<5>(bytes + kLogoffTimeAt, &r.Damaged);
  return r;
}

void EncodeLastCallRecord(const LastCallRecord& record, uint8_t* out) {
  std::memset(out, 0, kLastCallRecordSize);
  out[kLineNumberAt] = record.LineNumber;
  EncodeText(record.CallerName, out + kCallerNameAt);
  EncodeText(record.CallerCity, out + kCallerCityAt);
  EncodeFixed16(record.Speed, out + kSpeedAt);
  EncodeText(record.LogonTime, out + kLogonTimeAt);
  EncodeText(record.LogoffTime, out + kLogoffTimeAt);
}

int HiddenIndexOfLastCall(const LastCallRecord& record) {
  return HiddenCallerIndex(record.CallerName);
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
  entry->FromBbs = true;
  entry->Name = record.CallerName;
  entry->City = record.CallerCity;
  entry->Source = CallSource::kBbs;
  entry->Who = record.CallerName;
}

}  // namespace talvero
