// Writes the seed inputs of the fuzz targets whose inputs are binary, each
// made from field values through the record encoders, into
// <dir>/<target>/. The control-file seeds are plain text files in
// fuzz/corpus/control_file/.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "testing/binkd_log_fixtures.h"
#include "testing/record_fixtures.h"

namespace talvero {
namespace {

// Stores one seed as dir/target/name, replacing an older one. mkdir makes a single level, so dir
// comes before its subdirectory and the parent of dir must already exist. Its result is ignored
// because the directories usually exist on a second run; a real failure shows up when fopen fails.
void Write(const std::string& dir, const std::string& target, const std::string& name,
           const std::string& bytes) {
  mkdir(dir.c_str(), 0755);
  std::string sub = dir + "/" + target;
  mkdir(sub.c_str(), 0755);
  std::string path = sub + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string LastCallBytes(uint8_t line, const char* name, const char* city, uint16_t speed,
                          const char* on, const char* off) {
  return RecordBytes(LastCall(line, name, city, speed, on, off));
}

// Takes the node and names first and the date last, whereas MailerRecord wants the date first.
std::string Mailer(const char* node, const char* n1, const char* n2, int32_t speed, const char* at,
                   uint16_t minutes, const char* date) {
  return RecordBytes(MailerRecord(date, at, minutes, speed, node, n1, n2));
}

}  // namespace
}  // namespace talvero

// Each seed starts with the header bytes its target strips off before the content, so a change to
// a target's input layout has to be made here too.
int main(int argc, char** argv) {
  using namespace talvero;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];

  // The third call ends at 00:03, before its 23:58 logon, so the reader is expected to skip it.
  // The second carries 65535, the largest speed two bytes can hold.
  const std::string calls = LastCallBytes(1, "Anna Berg", "Oslo", 28800, "14:05", "14:20") +
                            LastCallBytes(2, "Bert Kalm", "Turku", 65535, "09:59", "10:00") +
                            LastCallBytes(3, "Cora Lind", "Umea", 2400, "23:58", "00:03");
  // Equal logon and logoff times still count as a call, since only an earlier logoff is skipped.
  std::string damaged = LastCallBytes(4, "Dag Ek", "Lund", 9600, "12:00", "12:00");
  damaged[1] = static_cast<char>(200);  // a name length above its room
  // The prefill byte is built by count and character because a "\0" literal would add nothing.
  Write(dir, "last_calls", "three", std::string(1, '\0') + calls);
  Write(dir, "last_calls", "damaged", std::string(1, '\0') + damaged);
  // Fifty bytes are fewer than one record, so they form the partial last record that ends the run
  // with error 100.
  Write(dir, "last_calls", "partial", std::string(1, '\0') + calls + std::string(50, 'x'));
  Write(dir, "last_calls", "table_full", std::string(1, '\xF1') + calls + calls);

  // Header: prefill byte, the line number (little-endian), day - 1.
  const std::string header07 = std::string("\0\x02\0\x06", 4);
  // For day 07 only the first two records count. The third is dated 06, the fourth runs from 23:50
  // for 20 minutes past midnight, and the last date keeps its trailing space, so "07 " does not
  // equal "07". The last node text fills all 40 bytes of its field.
  const std::string history =
      Mailer("2:203/411.0", "Point", "Gate", 33600, "03:12", 4, "07 12 2026") +
      Mailer("", "Hub", "Nord", 9600, "11:30", 0, "07") +
      Mailer("1:1/1", "Zone", "Mail", 19200, "12:00", 5, "06 12 2026") +
      Mailer("node.with.dots", "Late", "Caller", 2400, "23:50", 20, "07 12 2026") +
      Mailer("0123456789012345678901234567890123456789", "Long", "Node", 14400, "10:00", 65535,
             "07 ");
  Write(dir, "mailer_history", "five", header07 + history);
  Write(dir, "mailer_history", "partial", header07 + history + std::string(100, 'y'));
  Write(dir, "mailer_history", "line258", std::string("\0\x02\x01\x06", 4) + history);
  Write(dir, "mailer_history", "table_full", std::string("\xF0\x02\0\x06", 4) + history);

  // Arguments: width, count, from, n, first, words, mode, ch, value (4).
  Write(dir, "text_tools", "words",
        std::string("\x05\x02\x01\x02\x02\x01"
                    "B \x39\x30\x00\x00",
                    12) +
            "  ab  cd ");
  // The literal is split before the "a" because it would otherwise be read as another hex digit of
  // \xFF. The explicit length 12 keeps the zero bytes: eight single arguments and the four-byte
  // value.
  Write(dir, "text_tools", "number",
        std::string("\xF8\x00\x04\x01\x01\xFF"
                    "a\x00\xFF\xFF\xFF\x7F",
                    12) +
            "  -$7fFF");
  Write(dir, "text_tools", "bbs_line",
        std::string("\x37\x09\x00\x03\x02\x02"
                    "r \x00\x00\x00\x80",
                    12) +
            "BBS My  Board  ");

  // Shape (entries - 1, BBS calls), then per entry: three lengths, start,
  // end, caller, line, speed (4).
  std::string row = std::string("\x21", 1);
  // The lengths must match the texts that follow: 5, 5 and 16, the last counting the space after
  // Oslo. The speed bytes 80 70 00 00 are 28800, low byte first.
  row += std::string("\x05\x05\x10", 3) + "14:05" + "14:20" + "Anna Berg, Oslo " +
         std::string("\x01\x80\x70\x00\x00", 5);
  row += std::string("\x05\x05\x37", 3) + "09:59" + "10:\x0C" + std::string(55, '\x1B') +
         std::string("\xFF\x40\x42\x0F\x00", 5);
  Write(dir, "call_row", "two", row + "The Board");
  // binkd logs: the prefill byte, the line number, the day (24) and the
  // month (December) as the target reads them, then the log.
  const std::string binkd_head =
      std::string("\0\x05\0", 3) + static_cast<char>(23) + static_cast<char>(11);
  BinkdSessionLog ok;
  BinkdSessionLog failed;
  failed.Id = "1002";
  failed.Ok = false;
  // Dated one day before the header's 24 December, so the log also holds a session from another
  // day.
  BinkdSessionLog yesterday;
  yesterday.Date = "23 Dec";
  // Session 1003 is opened but has no closing line here, and an extra line break follows it.
  // Session 1004 has its opening, address and closing lines.
  const std::string day_log =
      yesterday.Lines() + ok.Lines() + failed.Lines() +
      BinkdLogLine("24 Dec", "11:00:00", "1003", "outgoing session with 127.0.0.1:24554") + "\n" +
      BinkdLogLine("24 Dec", "11:00:01", "1004", "session with old.example [192.0.2.1]") +
      BinkdLogLine("24 Dec", "11:00:02", "1004", "addr: 2:5020/52.1@fidonet (n/a)") +
      BinkdLogLine("24 Dec", "11:00:03", "1004", "done (from 2:5020/52@fidonet, OK, S/R: 0/0)");
  Write(dir, "binkd_log", "day", binkd_head + day_log);
  std::string crlf;
  for (char c : day_log) {
    // Puts a carriage return before each line feed, giving the same log with CRLF line ends.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  Write(dir, "binkd_log", "crlf", binkd_head + crlf);
  // Drops the final byte, so the log stops short as if its last line were still being written.
  Write(dir, "binkd_log", "appending", binkd_head + ok.Lines().substr(0, ok.Lines().size() - 1));
  return 0;
}
