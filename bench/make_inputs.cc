// Writes the benchmark's input files into a directory:
//   HISTORY.DAT   a mailer history of `records` records, of which `today`
//                 (spread over the last part of the file, as a mailer
//                 appends) are of today's day of the month
//   LASTCALL.BBS  a last-callers file of `callers` records
// Usage: make_inputs DIR DAY [records today callers]
// Times and names come from a fixed pseudo-random sequence, so every run of
// the benchmark reads the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"

namespace talvero {
namespace {

uint32_t state = 12345;
uint32_t Next() {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

std::string Clock(int minute_of_day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minute_of_day / 60 % 24, minute_of_day % 60);
  return buf;
}

bool WriteAll(FILE* f, const uint8_t* bytes, size_t n) { return std::fwrite(bytes, 1, n, f) == n; }

}  // namespace
}  // namespace talvero

int main(int argc, char** argv) {
  using namespace talvero;
  if (argc != 3 && argc != 6) {
    std::fprintf(stderr, "usage: make_inputs DIR DAY [records today callers]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int day = std::atoi(argv[2]);
  const long records = argc == 6 ? std::atol(argv[3]) : 500000;
  const long today = argc == 6 ? std::atol(argv[4]) : 600;
  const long callers = argc == 6 ? std::atol(argv[5]) : 300;
  if (day < 1 || day > 31 || today > records) {
    std::fprintf(stderr, "make_inputs: bad arguments\n");
    return 2;
  }

  FILE* history = std::fopen((dir + "/HISTORY.DAT").c_str(), "wb");
  if (history == nullptr) return 1;
  // Today's records are one in every `step` of the file's last part.
  const long step = 5;
  const long first_today = records - today * step;
  for (long i = 0; i < records; ++i) {
    bool is_today = i >= first_today && (i - first_today) % step == 0;
    int record_day = is_today ? day : 1 + static_cast<int>((i % 30 + day) % 31);
    if (!is_today && record_day == day) record_day = day % 31 + 1;
    MailerHistoryRecord r;
    r.Speed = 33600;
    char node[32];
    std::snprintf(node, sizeof node, "2:%u/%u.0", 200 + Next() % 100, Next() % 1000);
    r.NodeText = node;
    r.NamePart1 = "Sysop";
    r.NamePart2 = ("Node " + std::to_string(Next() % 5000)).c_str();
    int start = static_cast<int>(Next() % (23 * 60));
    r.ConnectTime = Clock(start).c_str();
    r.Duration = static_cast<uint16_t>(Next() % 30);
    char date[16];
    std::snprintf(date, sizeof date, "%02d 12 2026", record_day);
    r.DateText = date;
    uint8_t bytes[kMailerHistoryRecordSize];
    EncodeMailerHistoryRecord(r, bytes);
    if (!WriteAll(history, bytes, sizeof bytes)) return 1;
  }
  if (std::fclose(history) != 0) return 1;

  FILE* last = std::fopen((dir + "/LASTCALL.BBS").c_str(), "wb");
  if (last == nullptr) return 1;
  for (long i = 0; i < callers; ++i) {
    LastCallRecord r;
    r.LineNumber = static_cast<uint8_t>(1 + Next() % 4);
    r.CallerName = ("Caller " + std::to_string(Next() % 10000)).c_str();
    r.CallerCity = "Some City";
    r.Speed = 28800;
    int start = static_cast<int>(Next() % (23 * 60));
    r.LogonTime = Clock(start).c_str();
    r.LogoffTime = Clock(start + static_cast<int>(Next() % 40)).c_str();
    uint8_t bytes[kLastCallRecordSize];
    EncodeLastCallRecord(r, bytes);
    if (!WriteAll(last, bytes, sizeof bytes)) return 1;
  }
  return std::fclose(last) == 0 ? 0 : 1;
}
