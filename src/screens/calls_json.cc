/*
 * Writes the call list as one JSON object: a head with the board's name, the time it was made and
 * the totals, then an array with one object per folded row. PutCallsJson sends each piece through
 * a JsonOut, which gathers bytes in a fixed buffer and hands them to the sink when the next piece
 * does not fit and once more when it is destroyed. Text from the call table is cleaned for the
 * screen before it is quoted, while the table keeps its own bytes.
 */
#include "screens/calls_json.h"

#include <cstdio>
#include <cstring>

#include "calls/call_rows.h"
#include "calls/call_table.h"
#include "calls/clock_time.h"
#include "calls/line_labels.h"
#include "platform/cp437.h"
#include "screens/screen_lines.h"

namespace talvero {

namespace {

// One row's object at most: its fields of at most 55 bytes, each byte of
// them six bytes of JSON at most.
class JsonOut {
 public:
  explicit JsonOut(PageSink* sink) : sink_(sink) {}
  // The last bytes reach the sink only here, so the sink must outlive this object.
  ~JsonOut() { Flush(); }
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  JsonOut& Raw(const char* text) { return Raw(text, std::strlen(text)); }
  // Bytes go out in the order of the calls: a piece larger than the whole buffer goes straight to
  // the sink, but only after the flush above it has emptied what was waiting.
  JsonOut& Raw(const char* bytes, size_t n) {
    if (used_ + n > sizeof buf_) Flush();
    if (n > sizeof buf_) {
      sink_->Put(bytes, n);
      return *this;
    }
    std::memcpy(buf_ + used_, bytes, n);
    used_ += n;
    return *this;
  }
  JsonOut& Number(long value) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%ld", value);
    return Raw(text, n > 0 ? static_cast<size_t>(n) : 0);
  }
  // Code page 437 bytes as a JSON string: quotes and backslashes escaped,
  // control bytes as \u00XX, the others as their UTF-8.
  JsonOut& String(const uint8_t* bytes, size_t n) {
    Raw("\"");
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = bytes[i];
      char out[8];
      size_t len = 0;
      if (b == '"' || b == '\\') {
        out[0] = '\\';
        out[1] = static_cast<char>(b);
        len = 2;
      } else if (b < 0x20 || b == 0x7F) {
        len = static_cast<size_t>(std::snprintf(out, sizeof out, "\\u%04X", b));
      } else {
        len = Cp437ToUtf8(b, out);
      }
      Raw(out, len);
    }
    return Raw("\"");
  }
  template <int N>
  JsonOut& String(const BoundedString<N>& s) {
    return String(s.data(), static_cast<size_t>(s.length()));
  }

 private:
  void Flush() {
    if (used_ > 0) sink_->Put(buf_, used_);
    used_ = 0;
  }

  PageSink* sink_;
  size_t used_ = 0;
  char buf_[4096];
};

// The caller text without its padding and, for a mailer's or binkd's,
// without " [" tag "]".
ShortString CallerPart(const CallEntry& e) {
  // With a Who of "2:280/17", a 55-byte text ending in " [2:280/17]" loses 8 + 3 = 11 bytes, and
  // the loop then trims the remaining 44 down to the last byte that is not a space. A text whose
  // tag differs from Who keeps it.
  int n = e.Caller.length();
  const int tagged = e.Who.length() + 3;
  if (e.Source != CallSource::kBbs && n >= tagged &&
      std::memcmp(e.Caller.data() + n - 1 - e.Who.length(), e.Who.data(), e.Who.length()) == 0) {
    n -= tagged;
  }
  while (n > 0 && e.Caller.data()[n - 1] == ' ') --n;
  return ScreenSafeText(ShortString::FromBytes(e.Caller.data(), static_cast<size_t>(n)));
}

const char* SourceName(CallSource source) {
  switch (source) {
    case CallSource::kBbs:
      return "bbs";
    case CallSource::kMailer:
      return "mailer";
    case CallSource::kIp:
      return "ip";
  }
  return "bbs";
}

// Start, caller, line and speed are those of the row's first call; the end and the count belong to
// the whole row. The label stands beside the speed here, where BaudText shows it instead.
void PutRow(JsonOut* out, const CallRow& row) {
  const CallEntry& e = CallAt(row.First);
  out->Raw("    {\"start\": ").String(ScreenSafeText(e.StartTime));
  out->Raw(", \"end\": ").String(ScreenSafeText(row.EndTime));
  out->Raw(", \"caller\": ").String(CallerPart(e));
  out->Raw(", \"node\": ");
  if (e.Source == CallSource::kBbs) {
    out->Raw("null");
  } else {
    out->String(ScreenSafeText(e.Who));
  }
  out->Raw(", \"line\": ").Number(e.Line);
  out->Raw(", \"speed\": ");
  // A session over the internet gets null whatever Baud holds.
  if (e.OverIp) {
    out->Raw("null");
  } else {
    out->Number(e.Baud);
  }
  out->Raw(", \"label\": ");
  if (const BoundedString<kLineLabelMax>* label = LineLabel(e.Line)) {
    out->String(ScreenSafeText(*label));
  } else {
    out->Raw("null");
  }
  out->Raw(", \"source\": \"").Raw(SourceName(e.Source)).Raw("\"");
  out->Raw(", \"count\": ").Number(row.Count).Raw("}");
}

}  // namespace

void PutCallsJson(PageSink* sink, const LocalTime& made) {
  JsonOut out(sink);
  out.Raw("{\n  \"format\": \"talvero-calls\",\n  \"version\": 1,\n  \"bbs\": ").String(BbsName);
  // 2026-12-14T14:05:09+01:00
  char when[40];
  // The sign is written apart from the digits, so -90 minutes gives "-01:30" and -30 keeps its
  // minus as "-00:30".
  const int offset = made.UtcOffsetMinutes < 0 ? -made.UtcOffsetMinutes : made.UtcOffsetMinutes;
  const int n = std::snprintf(
      when, sizeof when, "\"%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d\"", made.Date.Year % 10000,
      made.Date.Month % 100, made.Date.Day % 100, made.Hour % 100, made.Minute % 100,
      made.Second % 100, made.UtcOffsetMinutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
  out.Raw(",\n  \"made\": ").Raw(when, n > 0 ? static_cast<size_t>(n) : 0);
  out.Raw(",\n  \"calls\": ").Number(CallCount);
  out.Raw(",\n  \"bbs_calls\": ").Number(BbsCallCount);
  const uint32_t minutes = TotalOnlineMinutes();
  out.Raw(",\n  \"online\": ").String(OnlineText(minutes));
  out.Raw(",\n  \"online_minutes\": ").Number(static_cast<long>(minutes));
  out.Raw(",\n  \"collapse\": ");
  if (CollapseMinutes > 0) {
    out.Number(CollapseMinutes);
  } else {
    out.Raw("null");
  }
  out.Raw(",\n  \"rows\": [");
  // The rows are folded before RowCount and RowAt are read below.
  FoldCalls();
  for (int r = 1; r <= RowCount; ++r) {
    // The comma goes before each row but the first, as JSON allows none after the last.
    out.Raw(r == 1 ? "\n" : ",\n");
    PutRow(&out, RowAt(r));
  }
  out.Raw(RowCount > 0 ? "\n  ]\n}\n" : "]\n}\n");
}

}  // namespace talvero
