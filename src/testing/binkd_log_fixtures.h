// Small binkd logs for the tests, line by line as binkd writes them: a mark,
// the day and month, the time, the id in brackets and the message.
#ifndef TALVERO_TESTING_BINKD_LOG_FIXTURES_H_
#define TALVERO_TESTING_BINKD_LOG_FIXTURES_H_

#include <string>

namespace talvero {

// One line with its LF; date is "24 Dec", time "10:00:05".
inline std::string BinkdLogLine(const std::string& date, const std::string& time,
                                const std::string& id, const std::string& message,
                                char mark = '+') {
  return std::string(1, mark) + " " + date + " " + time + " [" + id + "] " + message + "\n";
}

// A whole session of one id as a binkd of today logs it: the start, the
// remote's names, its addresses and the done line, all on one date. An
// empty sys or zyz leaves that line out, an empty address the "addr:" line.
struct BinkdSessionLog {
  std::string Date = "24 Dec";
  std::string Start = "10:00:01";
  std::string End = "10:00:09";
  std::string Id = "1001";
  std::string Host = "node.example.org";
  std::string Sys = "Some BBS";
  std::string Zyz = "Jo Sysop";
  std::string Address = "2:280/464@fidonet";
  bool Ok = true;
  bool Incoming = true;

  std::string Lines() const {
    std::string log = BinkdLogLine(
        Date, Start, Id,
        std::string(Incoming ? "incoming" : "outgoing") + " session with " + Host + " [192.0.2.7]");
    if (!Sys.empty()) log += BinkdLogLine(Date, Start, Id, "SYS " + Sys, '-');
    if (!Zyz.empty()) log += BinkdLogLine(Date, Start, Id, "ZYZ " + Zyz, '-');
    log += BinkdLogLine(Date, Start, Id, "LOC Somewhere", '-');
    if (!Address.empty()) log += BinkdLogLine(Date, Start, Id, "addr: " + Address);
    log += BinkdLogLine(Date, End, Id,
                        std::string("done (") + (Incoming ? "from " : "to ") +
                            (Address.empty() ? "?" : Address) + ", " + (Ok ? "OK" : "failed") +
                            ", S/R: 0/0 (0/0 bytes))");
    return log;
  }
};

}  // namespace talvero

#endif  // TALVERO_TESTING_BINKD_LOG_FIXTURES_H_
