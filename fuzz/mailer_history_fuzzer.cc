// The mailer history reader on an arbitrary file. Input: one byte that tells
// how full the table already is, two bytes of the VELMOX line number, one
// byte for the day of the month, then the file. Only records of that day
// whose end does not pass midnight are taken; each entry holds exactly what
// its record's fields give, its caller text 55 bytes with the node tag in
// brackets at the end; a partial last record ends the run with error 100.

#include <cstddef>
#include <cstdint>
#include <string>

#include "calls/call_table.h"
#include "calls/clock_time.h"
#include "fuzz_platform.h"
#include "record_model.h"
#include "sources/call_sources.h"
#include "sources/mailer_history_record.h"

namespace talvero {
namespace {

// The first space-separated word of the date: when no word follows it, it
// runs to the end of the text, spaces included.
std::string FirstWord(const std::string& s) {
  size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = s.find(' ', start);
  if (end == std::string::npos || s.find_first_not_of(' ', end) == std::string::npos) {
    return s.substr(start);
  }
  return s.substr(start, end - start);
}

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace
}  // namespace talvero

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvero;
  if (size < 4) return 0;
  const ReaderInput in = ReaderInputOf(data);
  char today[3] = {static_cast<char>('0' + in.Day / 10), static_cast<char>('0' + in.Day % 10), 0};
  const std::string file(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string path = "/fuzz/HISTORY.DAT";
  const size_t records = file.size() / kMailerHistoryRecordSize;
  const bool partial = file.size() % kMailerHistoryRecordSize != 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());

  for (size_t r = 0; r < records; ++r) {
    auto copy = ExactCopy(bytes + r * kMailerHistoryRecordSize, kMailerHistoryRecordSize);
    const uint8_t* rec = copy.get();
    MailerHistoryRecord d = DecodeMailerHistoryRecord(rec);
    FUZZ_CHECK(d.Speed == Le32(rec + 2), "Speed");
    FUZZ_CHECK(Str(d.NodeText) == ModelField(rec, 55, 40), "NodeText");
    FUZZ_CHECK(Str(d.NamePart1) == ModelField(rec, 96, 40), "NamePart1");
    FUZZ_CHECK(Str(d.NamePart2) == ModelField(rec, 137, 40), "NamePart2");
    FUZZ_CHECK(Str(d.ConnectTime) == ModelField(rec, 178, 5), "ConnectTime");
    FUZZ_CHECK(d.Duration == (rec[184] | rec[185] << 8), "Duration");
    FUZZ_CHECK(Str(d.DateText) == ModelField(rec, 190, 11), "DateText");
    bool damaged = ModelFieldDamaged(rec, 55, 40) || ModelFieldDamaged(rec, 96, 40) ||
                   ModelFieldDamaged(rec, 137, 40) || ModelFieldDamaged(rec, 178, 5) ||
                   ModelFieldDamaged(rec, 190, 11);
    FUZZ_CHECK(d.Damaged == damaged, "damaged");
    FUZZ_CHECK(MailerRecordIsToday(rec, BoundedString<2>(today)) ==
                   (FirstWord(ModelField(rec, 190, 11)) == today),
               "MailerRecordIsToday");
  }

  FuzzPlatform sys;
  PrefillTable(in.Prefill);
  TodayDay = today;
  sys.PutFile(path, file);
  const int code = FuzzExitCodeOf([&] { ReadMailerHistory(in.Line, path.c_str()); });

  int taken = 0, stored = 0;
  for (size_t r = 0; r < records; ++r) {
    const uint8_t* rec = bytes + r * kMailerHistoryRecordSize;
    if (FirstWord(ModelField(rec, 190, 11)) != today) continue;
    const std::string start = ModelField(rec, 178, 5);
    const std::string end = Str(AddMinutes(ShortString::FromBytes(start.data(), start.size()),
                                           static_cast<uint16_t>(rec[184] | rec[185] << 8)));
    if (ModelLess(end, start)) continue;
    ++taken;
    if (in.Prefill + stored >= kCallTableSize) continue;
    ++stored;
    const CallEntry& e = CallAt(in.Prefill + stored);
    const std::string where = "entry " + std::to_string(in.Prefill + stored);
    FUZZ_CHECK(Str(e.StartTime) == start, where + " StartTime");
    FUZZ_CHECK(Str(e.EndTime) == Cut(end, 5), where + " EndTime");
    FUZZ_CHECK(e.Baud == Le32(rec + 2), where + " Baud");
    FUZZ_CHECK(e.Line == static_cast<uint8_t>(in.Line & 0xFF), where + " Line");
    const std::string node = ModelField(rec, 55, 40);
    const std::string tag = node.substr(0, node.find('.'));
    const size_t width = 52 - tag.size();
    std::string names = Cut(ModelField(rec, 96, 40) + ", " + ModelField(rec, 137, 40), 55);
    names = Cut(names, width);
    names.resize(width, ' ');
    FUZZ_CHECK(Str(e.Caller) == names + " [" + tag + "]", where + " Caller " + Str(e.Caller));
  }
  FUZZ_CHECK(CallCount == in.Prefill + stored,
             std::to_string(CallCount) + " entries, model " + std::to_string(in.Prefill + stored));
  FUZZ_CHECK(BbsCallCount == in.Prefill, "BbsCallCount changed");

  CheckEndOfReading(sys, path, code, partial, taken - stored);
  return 0;
}
