/*
 * Takes a log line apart in place: ParseBinkdLine checks the fixed columns from left to right,
 * then the id, and hands only the rest to ReadMessage, which tries the known message openings. The
 * id and value it reports are pointers into the caller's bytes, so they last only as long as that
 * buffer does. The bytes carry no closing NUL, which is why the helpers work up to an end pointer.
 */
#include "sources/binkd_log_line.h"

#include <cstring>
#include <initializer_list>

namespace talvero {

namespace {

constexpr uint8_t kCr = 0x0D;

// "+ 24 Dec 17:10:40 [": the fixed head before the id.
constexpr size_t kIdAt = 19;

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// Goes in steps of three, so letters across two names never match: "Mar" is found at byte 6 and
// gives 3. Case counts, and 0 means no month. The caller must have three bytes there.
int MonthOf(const uint8_t* m) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  for (int i = 0; i < 12; ++i) {
    if (std::memcmp(m, kMonths + 3 * i, 3) == 0) return i + 1;
  }
  return 0;
}

// Whether the text [*at, end) begins with the word; moves *at past it.
bool Skip(const uint8_t** at, const uint8_t* end, const char* word) {
  size_t n = std::strlen(word);
  if (static_cast<size_t>(end - *at) < n || std::memcmp(*at, word, n) != 0) return false;
  *at += n;
  return true;
}

// The bytes from `from` up to the first of the stop bytes or the end.
size_t UpTo(const uint8_t* from, const uint8_t* end, const char* stops) {
  const uint8_t* p = from;
  const size_t n = std::strlen(stops);
  while (p != end && std::memchr(stops, *p, n) == nullptr) ++p;
  return static_cast<size_t>(p - from);
}

void ReadMessage(const uint8_t* at, const uint8_t* end, BinkdLine* out) {
  // A Skip that fails leaves p where it was, so the branches can be tried in turn.
  const uint8_t* p = at;
  if (Skip(&p, end, "incoming session with ") || Skip(&p, end, "outgoing session with ") ||
      Skip(&p, end, "session with ")) {
    out->Event = BinkdEvent::kStart;
    out->Value = p;
    out->ValueLength = UpTo(p, end, " :");
  } else if (Skip(&p, end, "addr: ")) {
    out->Event = BinkdEvent::kAddress;
    out->Value = p;
    out->ValueLength = UpTo(p, end, " ");
  } else if (Skip(&p, end, "SYS") || Skip(&p, end, "ZYZ")) {
    // "SYS" alone, or "SYS " and the name.
    if (p != end && *p != ' ') return;
    out->Event = at[0] == 'S' ? BinkdEvent::kSystem : BinkdEvent::kSysop;
    if (p != end) ++p;
    out->Value = p;
    out->ValueLength = static_cast<size_t>(end - p);
  } else if (Skip(&p, end, "done (")) {
    if (!Skip(&p, end, "from ") && !Skip(&p, end, "to ")) return;
    p += UpTo(p, end, ",");
    // Set before the second item is looked at: a done line without ", " after the address is still
    // kDone, with Ok false.
    out->Event = BinkdEvent::kDone;
    if (!Skip(&p, end, ", ")) return;
    // Asking for a length of 2 first keeps p[0] and p[1] within the line and turns down "OKAY".
    out->Ok = UpTo(p, end, ",)") == 2 && p[0] == 'O' && p[1] == 'K';
  }
}

}  // namespace

bool ParseBinkdLine(const uint8_t* line, size_t n, BinkdLine* out) {
  *out = BinkdLine();
  if (n > 0 && line[n - 1] == kCr) --n;
  // The head, then at least one byte of id and "] ".
  if (n < kIdAt + 3) return false;
  const uint8_t* l = line;
  const uint8_t mark = l[0];
  if (mark != '!' && mark != '?' && mark != '+' && mark != '-' && mark != ' ') return false;
  if (l[1] != ' ' || !IsDigit(l[2]) || !IsDigit(l[3]) || l[4] != ' ' || l[8] != ' ') return false;
  const int month = MonthOf(l + 5);
  if (month == 0) return false;
  for (int i : {9, 10, 12, 13, 15, 16}) {
    if (!IsDigit(l[i])) return false;
  }
  if (l[11] != ':' || l[14] != ':' || l[17] != ' ' || l[18] != '[') return false;
  const uint8_t* end = l + n;
  const uint8_t* id = l + kIdAt;
  const size_t id_length = UpTo(id, end, "]");
  if (id_length == 0 || id_length > kBinkdIdMax) return false;
  const uint8_t* message = id + id_length;
  if (end - message < 2 || message[0] != ']' || message[1] != ' ') return false;
  message += 2;

  out->Day = static_cast<uint8_t>((l[2] - '0') * 10 + (l[3] - '0'));
  out->Month = static_cast<uint8_t>(month);
  std::memcpy(out->Time, l + 9, sizeof out->Time);
  const auto two = [l](int at) {
    return static_cast<uint32_t>((l[at] - '0') * 10 + (l[at + 1] - '0'));
  };
  // 17:10:40 gives 61200 + 600 + 40 = 61840.
  out->Second = two(9) * 3600 + two(12) * 60 + two(15);
  out->Id = id;
  out->IdLength = id_length;
  ReadMessage(message, end, out);
  return true;
}

}  // namespace talvero
