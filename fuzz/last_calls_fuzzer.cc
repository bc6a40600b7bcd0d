// The BBS last-callers reader on an arbitrary file. Input: one byte that
// tells how full the table already is, then the file. Every whole record is
// read, each entry holds exactly the bytes of its record's fields, the
// table never takes more than 800 entries, and a partial last record ends
// the run with error 100.

#include <cstddef>
#include <cstdint>
#include <string>

#include "calls/call_table.h"
#include "fuzz_platform.h"
#include "record_model.h"
#include "sources/call_sources.h"
#include "sources/last_call_record.h"
#include "text/text_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvero;
  if (size < 1) return 0;
  const int prefill = PrefillFrom(data[0]);
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = "/fuzz/LASTCALL.BBS";
  const size_t records = file.size() / kLastCallRecordSize;
  const bool partial = file.size() % kLastCallRecordSize != 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());

  // The record layout on exact copies: nothing past the record is read.
  for (size_t r = 0; r < records; ++r) {
    auto copy = ExactCopy(bytes + r * kLastCallRecordSize, kLastCallRecordSize);
    const uint8_t* rec = copy.get();
    LastCallRecord d = DecodeLastCallRecord(rec);
    FUZZ_CHECK(d.LineNumber == rec[0], "LineNumber");
    FUZZ_CHECK(Str(d.CallerName) == ModelField(rec, 1, 35), "CallerName");
    FUZZ_CHECK(Str(d.CallerCity) == ModelField(rec, 73, 25), "CallerCity");
    FUZZ_CHECK(d.Speed == (rec[99] | rec[100] << 8), "Speed");
    FUZZ_CHECK(Str(d.LogonTime) == ModelField(rec, 105, 5), "LogonTime");
    FUZZ_CHECK(Str(d.LogoffTime) == ModelField(rec, 111, 5), "LogoffTime");
    bool damaged = ModelFieldDamaged(rec, 1, 35) || ModelFieldDamaged(rec, 73, 25) ||
                   ModelFieldDamaged(rec, 105, 5) || ModelFieldDamaged(rec, 111, 5);
    FUZZ_CHECK(d.Damaged == damaged, "damaged");
  }

  FuzzPlatform sys;
  PrefillTable(prefill);
  sys.PutFile(path, file);
  const int code = FuzzExitCodeOf([&] { ReadLastCalls(path.c_str()); });

  // The model: every whole record but a logoff before its logon is a call.
  int taken = 0, stored = 0;
  for (size_t r = 0; r < records; ++r) {
    const uint8_t* rec = bytes + r * kLastCallRecordSize;
    const std::string on = ModelField(rec, 105, 5), off = ModelField(rec, 111, 5);
    if (ModelLess(off, on)) continue;
    ++taken;
    if (prefill + stored >= kCallTableSize) continue;
    ++stored;
    const CallEntry& e = CallAt(prefill + stored);
    const std::string where = "entry " + std::to_string(prefill + stored);
    FUZZ_CHECK(Str(e.StartTime) == on, where + " StartTime");
    FUZZ_CHECK(Str(e.EndTime) == off, where + " EndTime");
    FUZZ_CHECK(e.Line == rec[0], where + " Line");
    FUZZ_CHECK(e.Baud == (rec[99] | rec[100] << 8), where + " Baud");
    FUZZ_CHECK(Str(e.Caller) == Cut(ModelField(rec, 1, 35) + ", " + ModelField(rec, 73, 25), 55),
               where + " Caller " + Str(e.Caller));
  }
  FUZZ_CHECK(CallCount == prefill + stored,
             std::to_string(CallCount) + " entries, model " + std::to_string(prefill + stored));
  FUZZ_CHECK(BbsCallCount == CallCount, "BbsCallCount");
  FUZZ_CHECK(CallCount <= kCallTableSize, "table overrun");

  CheckEndOfReading(sys, path, code, partial, taken - stored);
  return 0;
}
