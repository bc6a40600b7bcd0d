/*
 * Turns the text description into the bytes of the demo files, in memory only. BuildDemoFiles
 * walks the lines; a section line opens a new DemoFile and decides how the records below it are
 * read, and a record line is split and passed to LastCallLine or HistoryLine. These check each
 * field, fill a record, encode it and append it to the newest file. The first mistake ends the
 * work, with its reason put behind the line number.
 */
#include "tools/demo/demo_description.h"

#include <cstdint>
#include <cstdio>

#include "sources/last_call_record.h"
#include "sources/mailer_history_record.h"
#include "tools/common/visible_text.h"

namespace talvero::demo {

namespace {

// The kind of the section being read; kNone holds until the first section line.
enum class Section { kNone, kLastCall, kHistory };

// The carriage return is among the characters cut off, so descriptions with CRLF line ends read
// the same.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Gives one field more than there are bars, empty ones included: "a||b" makes three, and a bar at
// the end adds an empty last one. The record readers rely on this for their exact field counts.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t bar = line.find('|', start);
    fields.push_back(
        Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

// A whole decimal number within [low, high].
bool ParseNumber(const std::string& text, long low, long high, long* value) {
  // Ten characters are enough for the highest limit used here, 2147483647. Signs and inner spaces
  // fail the digit test below, and *value is written only on success.
  if (text.empty() || text.size() > 10) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// A text field in code page 437, at most N bytes.
template <int N>
bool ParseText(const std::string& utf8, const char* what, BoundedString<N>* out,
               std::string* error) {
  std::string cp437;
  uint32_t bad = 0;
  // Conversion comes before the length check, because the limit counts code page bytes: "ö" is two
  // bytes in UTF-8 but takes one of the N.
  if (!tools::Utf8ToCp437(utf8, &cp437, &bad)) {
    char code[32];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
    *error = std::string(what) + " holds a character that code page 437 lacks" +
             (bad == 0xFFFFFFFF ? std::string(" (bad UTF-8)") : " (" + std::string(code) + ")");
    return false;
  }
  if (cp437.size() > static_cast<size_t>(N)) {
    *error = std::string(what) + " is longer than its " + std::to_string(N) + " bytes";
    return false;
  }
  *out = BoundedString<N>::FromBytes(cp437.data(), cp437.size());
  return true;
}

// "today" alone stands for 0, so "today-0" is refused; "today-1" leaves "1" after its first six
// characters. The furthest day is 3650 back.
bool ParseDaysBack(const std::string& text, int* days_back) {
  if (text == "today") {
    *days_back = 0;
    return true;
  }
  long n = 0;
  if (text.rfind("today-", 0) == 0 && ParseNumber(text.substr(6), 1, 3650, &n)) {
    *days_back = static_cast<int>(n);
    return true;
  }
  return false;
}

// The record is appended only once every field has passed, so a bad line adds nothing to bytes. On
// false, *error holds the reason without a line number, which BuildDemoFiles puts in front.
bool LastCallLine(const std::vector<std::string>& f, std::string* bytes, std::string* error) {
  if (f.size() != 6) {
    *error = "a lastcall record has 6 fields: line | logon | logoff | speed | name | city";
    return false;
  }
  LastCallRecord r;
  long n = 0;
  if (!ParseNumber(f[0], 0, 255, &n)) {
    *error = "the line number is a number from 0 to 255";
    return false;
  }
  r.LineNumber = static_cast<uint8_t>(n);
  if (!ParseText(f[1], "the logon time", &r.LogonTime, error) ||
      !ParseText(f[2], "the logoff time", &r.LogoffTime, error)) {
    return false;
  }
  if (!ParseNumber(f[3], 0, 65535, &n)) {
    *error = "the speed is a number from 0 to 65535";
    return false;
  }
  r.Speed = static_cast<uint16_t>(n);
  if (!ParseText(f[4], "the caller's name", &r.CallerName, error) ||
      !ParseText(f[5], "the city", &r.CallerCity, error)) {
    return false;
  }
  uint8_t record[kLastCallRecordSize];
  EncodeLastCallRecord(r, record);
  bytes->append(reinterpret_cast<const char*>(record), sizeof record);
  return true;
}

// Works as LastCallLine does, but turns the day field into a date text counted back from today.
bool HistoryLine(const std::vector<std::string>& f, const std::tm& today, std::string* bytes,
                 std::string* error) {
  if (f.size() != 7) {
    *error =
        "a history record has 7 fields: day | connect | minutes | speed | node | name 1 | name 2";
    return false;
  }
  MailerHistoryRecord r;
  int days_back = 0;
  if (!ParseDaysBack(f[0], &days_back)) {
    *error = "the day is \"today\" or \"today-N\"";
    return false;
  }
  // The date text has 9 characters, as in "23 Dec 26", and so fits the 11 of the field.
  r.DateText = BoundedString<11>(DateTextBefore(today, days_back).c_str());
  if (!ParseText(f[1], "the connect time", &r.ConnectTime, error)) return false;
  long n = 0;
  if (!ParseNumber(f[2], 0, 65535, &n)) {
    *error = "the minutes are a number from 0 to 65535";
    return false;
  }
  r.Duration = static_cast<uint16_t>(n);
  if (!ParseNumber(f[3], 0, 2147483647, &n)) {
    *error = "the speed is a number from 0 to 2147483647";
    return false;
  }
  r.Speed = static_cast<int32_t>(n);
  if (!ParseText(f[4], "the node", &r.NodeText, error) ||
      !ParseText(f[5], "name 1", &r.NamePart1, error) ||
      !ParseText(f[6], "name 2", &r.NamePart2, error)) {
    return false;
  }
  uint8_t record[kMailerHistoryRecordSize];
  EncodeMailerHistoryRecord(r, record);
  bytes->append(reinterpret_cast<const char*>(record), sizeof record);
  return true;
}

}  // namespace

// Lets mktime do the calendar work: it accepts a day of the month of zero or less and carries it
// into earlier months and years. 5 December less 31 days is day -26 of December, which becomes 4
// November.
std::string DateTextBefore(const std::tm& today, int days_back) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm day = today;
  day.tm_mday -= days_back;
  day.tm_hour = 12;  // midday: no change of daylight saving time moves the date
  // Today's daylight saving flag may not hold for the other day, so mktime is told to find it out.
  day.tm_isdst = -1;
  std::mktime(&day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d %s %02d", day.tm_mday, kMonths[day.tm_mon % 12],
                day.tm_year % 100);
  return text;
}

bool BuildDemoFiles(const std::string& description, const std::tm& today,
                    std::vector<DemoFile>* files, std::string* error) {
  // Cleared at the start; after a failure it still holds the files and records read before the bad
  // line.
  files->clear();
  Section section = Section::kNone;
  size_t start = 0;
  int line_number = 0;
  while (start < description.size()) {
    size_t end = description.find('\n', start);
    std::string line =
        description.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A last line without a line end is still read: start then moves to the end of the text, which
    // stops the loop.
    start = end == std::string::npos ? description.size() : end + 1;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    ++line_number;
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;

    std::string why;
    if (text[0] == '[') {
      bool ok = text.back() == ']';
      std::string inner = ok ? Trim(text.substr(1, text.size() - 2)) : "";
      size_t space = inner.find(' ');
      // Without a space, substr takes the whole of inner as the kind, and the empty path below
      // then refuses the section. With one, the path is all that follows the first space, so it
      // may hold spaces itself.
      std::string kind = inner.substr(0, space);
      std::string path = space == std::string::npos ? "" : Trim(inner.substr(space + 1));
      if (!ok || path.empty() || (kind != "lastcall" && kind != "history")) {
        why = "a section is [lastcall PATH] or [history PATH]";
      } else {
        section = kind == "lastcall" ? Section::kLastCall : Section::kHistory;
        // Each section line adds a file, and the records after it go to files->back() until the
        // next section.
        files->push_back(DemoFile{path, "", 0});
        continue;
      }
    } else if (section == Section::kNone) {
      why = "a record before the first [lastcall PATH] or [history PATH]";
    } else {
      // Past kNone at least one section line has been accepted, so files->back() exists.
      std::vector<std::string> fields = SplitFields(text);
      bool ok = section == Section::kLastCall
                    ? LastCallLine(fields, &files->back().Bytes, &why)
                    : HistoryLine(fields, today, &files->back().Bytes, &why);
      if (ok) {
        // Records counts only the lines that were encoded, in step with Bytes.
        ++files->back().Records;
        continue;
      }
    }
    *error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace talvero::demo
