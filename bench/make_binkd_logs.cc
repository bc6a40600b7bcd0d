// Writes the binkd benchmark's two logs into a directory:
//   TODAY.LOG  only today's lines: `sessions` sessions of today, interleaved
//              in pairs, with a failed one now and then, as a busy node's day
//   BIG.LOG    a log of `megabytes` MB that ends in the same lines: before
//              them a few MB of earlier days' sessions, and before those
//              the rest of the size left as a hole (a sparse file, so that a
//              gigabyte costs no writing), which the reader never reaches
//   SPARSE.LOG a log of 10 GB that is a hole and then the same lines, as
//              binkd leaves it when it goes on writing at its old offset
//              after logrotate's copytruncate: no line of an earlier day
//              stops the scan from its end, which must pass the hole
// Usage: make_binkd_logs DIR DAY MONTH [sessions megabytes]
// Times and names come from a fixed pseudo-random sequence.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint32_t state = 12345;
uint32_t Next() {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Line(const std::string& date, int second_of_day, long id, const std::string& msg) {
  char head[64];
  std::snprintf(head, sizeof head, "+ %s %02d:%02d:%02d [%ld] ", date.c_str(),
                second_of_day / 3600 % 24, second_of_day / 60 % 60, second_of_day % 60, id);
  return head + msg + "\n";
}

// One session of about 15 lines, as binkd logs an incoming poll.
std::string Session(const std::string& date, int at, long id, bool ok) {
  const unsigned node = Next() % 1000;
  const std::string addr = "2:" + std::to_string(200 + Next() % 100) + "/" + std::to_string(node);
  std::string s = Line(date, at, id,
                       "incoming session with node" + std::to_string(node) +
                           ".example.org [192.0.2." + std::to_string(node % 250) + "]");
  s += Line(date, at, id, "SYS Node " + std::to_string(node) + " BBS");
  s += Line(date, at, id, "ZYZ Sysop " + std::to_string(node));
  s += Line(date, at, id, "LOC Somewhere");
  s += Line(date, at, id, "NDL 115200,TCP,BINKP");
  s += Line(date, at, id, "TIME Thu, 24 Dec 2026 10:00:00 +0100");
  s += Line(date, at, id, "VER binkd/1.1a-115/Linux binkp/1.1");
  s += Line(date, at, id, "addr: " + addr + "@fidonet");
  s += Line(date, at + 1, id, "pwd protected session (MD5)");
  s += Line(date, at + 1, id, "receiving 5f3c2a10.pkt (1234 byte(s), off 0)");
  s += Line(date, at + 2, id, "5f3c2a10.pkt: 1234 bytes received in 0.000 s");
  s += Line(date, at + 2, id, "sending /var/spool/binkd/out/0001abcd.su0 as 0001abcd.su0 (4321)");
  s += Line(date, at + 3, id, "sent: /var/spool/binkd/out/0001abcd.su0 (4321, 4321.00 CPS)");
  s += Line(date, at + 4, id,
            "done (from " + addr + "@fidonet, " + (ok ? "OK" : "failed") +
                ", S/R: 1/1 (4321/1234 bytes))");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: make_binkd_logs DIR DAY MONTH [sessions megabytes]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int day = std::atoi(argv[2]);
  const int month = std::atoi(argv[3]);
  const long sessions = argc == 6 ? std::atol(argv[4]) : 300;
  const long megabytes = argc == 6 ? std::atol(argv[5]) : 1000;
  if (day < 1 || day > 31 || month < 1 || month > 12 || sessions < 0 || megabytes < 8) {
    std::fprintf(stderr, "make_binkd_logs: bad arguments\n");
    return 2;
  }
  char today[8];
  std::snprintf(today, sizeof today, "%02d %s", day, kMonths[month - 1]);
  char other[8];
  std::snprintf(other, sizeof other, "%02d %s", day % 28 + 1, kMonths[month - 1]);

  std::string todays;
  for (long i = 0; i < sessions; i += 2) {
    const int at = static_cast<int>(i * 86000 / (sessions + 1));
    // Two sessions at once: the lines of the second follow the first's.
    todays += Session(today, at, 10000 + i, i % 17 != 0);
    if (i + 1 < sessions) todays += Session(today, at + 5, 10001 + i, true);
  }
  std::string history;
  for (long i = 0; history.size() < 4u << 20; ++i) {
    history += Session(other, static_cast<int>(i * 37 % 86000), 500 + i % 20000, true);
  }

  FILE* small = std::fopen((dir + "/TODAY.LOG").c_str(), "wb");
  if (small == nullptr || std::fwrite(todays.data(), 1, todays.size(), small) != todays.size() ||
      std::fclose(small) != 0) {
    return 1;
  }
  FILE* big = std::fopen((dir + "/BIG.LOG").c_str(), "wb");
  if (big == nullptr) return 1;
  const off_t size = static_cast<off_t>(megabytes) * 1000 * 1000;
  const off_t hole = size - static_cast<off_t>(history.size() + todays.size());
  // The hole ends in a line end, so the history begins on a line of its own.
  if (ftruncate(fileno(big), hole - 1) != 0 || fseeko(big, hole - 1, SEEK_SET) != 0 ||
      std::fputc('\n', big) == EOF ||
      std::fwrite(history.data(), 1, history.size(), big) != history.size() ||
      std::fwrite(todays.data(), 1, todays.size(), big) != todays.size()) {
    return 1;
  }
  if (std::fclose(big) != 0) return 1;
  FILE* sparse = std::fopen((dir + "/SPARSE.LOG").c_str(), "wb");
  if (sparse == nullptr) return 1;
  const off_t sparse_hole = static_cast<off_t>(10) * 1000 * 1000 * 1000 - todays.size();
  if (ftruncate(fileno(sparse), sparse_hole) != 0 || fseeko(sparse, sparse_hole, SEEK_SET) != 0 ||
      std::fwrite(todays.data(), 1, todays.size(), sparse) != todays.size()) {
    return 1;
  }
  return std::fclose(sparse) == 0 ? 0 : 1;
}
