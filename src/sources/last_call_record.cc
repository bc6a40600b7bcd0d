#include "sources/last_call_record.h"

#include <cstring>

#include "calls/hidden_callers.h"
#include "sources/record_fields.h"

namespace talvero {

namespace {

// Where the fields the program uses begin, in bytes from the record's
// start; the bytes between hold fields of the BBS that nothing here looks
// at.
struct LastCallFields {
  size_t LineNumber, CallerName, CallerCity, Speed, LogonTime, LogoffTime;
};
constexpr LastCallFields kAt{.LineNumber = 0,
                             .CallerName = 1,
                             .CallerCity = 73,
                             .Speed = 99,
                             .LogonTime = 105,
                             .LogoffTime = 111};

}  // namespace

LastCallRecord DecodeLastCallRecord(const uint8_t* bytes) {
  LastCallRecord r;
  r.LineNumber = bytes[kAt.LineNumber];
  r.CallerName = DecodeText<35>(bytes + kAt.CallerName, &r.Damaged);
  r.CallerCity = DecodeText<25>(bytes + kAt.CallerCity, &r.Damaged);
  r.Speed = DecodeFixed16(bytes + kAt.Speed);
  r.LogonTime = DecodeText<5>(bytes + kAt.LogonTime, &r.Damaged);
  r.LogoffTime = DecodeText<5>(bytes + kAt.LogoffTime, &r.Damaged);
  return r;
}

void EncodeLastCallRecord(const LastCallRecord& record, uint8_t* out) {
  std::memset(out, 0, kLastCallRecordSize);
  out[kAt.LineNumber] = record.LineNumber;
  EncodeText(record.CallerName, out + kAt.CallerName);
  EncodeText(record.CallerCity, out + kAt.CallerCity);
  EncodeFixed16(record.Speed, out + kAt.Speed);
  EncodeText(record.LogonTime, out + kAt.LogonTime);
  EncodeText(record.LogoffTime, out + kAt.LogoffTime);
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
