#include "screens/topcall_screen.h"

#include <cstring>

#include "app/console.h"
#include "calls/call_table.h"
#include "calls/hidden_callers.h"
#include "platform/buffered_writer.h"
#include "platform/files.h"
#include "screens/screen_files.h"
#include "screens/screen_lines.h"
#include "screens/web_pages.h"
#include "text/text_hash.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0609;
// Each list is 25 columns: the rank, a space, the name cut to 15, a space
// and the count in 6.
constexpr uint8_t kNameWidth = 15;
constexpr uint8_t kCountWidth = 6;

const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

enum class Order : uint8_t { kCalls, kMinutes };

// The order of Compare (byte by byte, unsigned, a proper beginning first),
// with the common part compared at once.
template <int N>
int CompareNames(const BoundedString<N>& a, const BoundedString<N>& b) {
  const int common = a.length() < b.length() ? a.length() : b.length();
  if (const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(common))) return c;
  return a.length() - b.length();
}

// Whether caller a comes before caller b in the order.
bool Before(const CallerCount& a, const CallerCount& b, Order order) {
  const uint32_t a1 = order == Order::kCalls ? a.AllCalls() : a.AllMinutes();
  const uint32_t b1 = order == Order::kCalls ? b.AllCalls() : b.AllMinutes();
  if (a1 != b1) return a1 > b1;
  const uint32_t a2 = order == Order::kCalls ? a.AllMinutes() : a.AllCalls();
  const uint32_t b2 = order == Order::kCalls ? b.AllMinutes() : b.AllCalls();
  if (a2 != b2) return a2 > b2;
  return CompareNames(a.Name, b.Name) < 0;
}

bool Listed(const CallerCount& c) { return c.AllCalls() > 0 && !IsHiddenCaller(c.Name); }

// Inserts place i into the short list of the n top places so far, which
// stays in order: before(i, j) tells whether place i comes before place j.
template <typename IsBefore>
void InsertIntoTop(int i, IsBefore before, int top[kTopCount], int* n) {
  int at = *n;
  while (at > 0 && before(i, top[at - 1])) --at;
  if (at >= kTopCount) return;
  const int last = *n < kTopCount ? *n : kTopCount - 1;
  for (int j = last; j > at; --j) top[j] = top[j - 1];
  top[at] = i;
  if (*n < kTopCount) ++*n;
}

// Whether each entry of the month's table is listed (Listed), found once
// for the three lists.
bool ListedEntries[kMaxMonthCallers];

void FindListed(const MonthCallers& month) {
  for (int i = 0; i < month.Count; ++i) ListedEntries[i] = Listed(month.Entries[i]);
}

uint32_t FirstKey(const CallerCount& c, Order order) {
  return order == Order::kCalls ? c.AllCalls() : c.AllMinutes();
}

// The places of the top callers of the month in the order; their number.
// REQUIRES: FindListed(month).
int TopCallers(const MonthCallers& month, Order order, int top[kTopCount]) {
  const auto before = [&](int a, int b) {
    return Before(month.Entries[a], month.Entries[b], order);
  };
  int n = 0;
  // Once the list is full: the first key of its last place. A caller
  // whose first key is lower comes after it and is passed at once, which
  // is what most of a long table does.
  uint32_t floor = 0;
  for (int i = 0; i < month.Count; ++i) {
    if (!ListedEntries[i]) continue;
    if (n == kTopCount && FirstKey(month.Entries[i], order) < floor) continue;
    InsertIntoTop(i, before, top, &n);
    if (n == kTopCount) floor = FirstKey(month.Entries[top[kTopCount - 1]], order);
  }
  return n;
}

struct City {
  BoundedString<25> Name;
  uint32_t Calls = 0;
};
City Cities[kMaxMonthCallers];
// The cities by their hash: a slot holds a city's place + 1, or 0.
constexpr int kCitySlots = 4096;
static_assert(kCitySlots >= 2 * kMaxMonthCallers, "room for every city");
uint16_t CitySlots[kCitySlots];

// The slot of a city: the one that holds it, or the empty one where it
// goes.
uint16_t* CitySlot(const BoundedString<25>& name) {
  uint32_t at = TextHash(name) & (kCitySlots - 1);
  while (CitySlots[at] != 0 && !SameBoundedText(Cities[CitySlots[at] - 1].Name, name)) {
    at = (at + 1) & (kCitySlots - 1);
  }
  return &CitySlots[at];
}

// REQUIRES: FindListed(month).
int TopCities(const MonthCallers& month, int top[kTopCount]) {
  int count = 0;
  std::memset(CitySlots, 0, sizeof CitySlots);
  // The city of the caller listed last, whose place a caller of the same
  // city takes without a look-up: a board's callers are mostly of a few
  // cities, often one after the other in the table.
  int last = -1;
  for (int i = 0; i < month.Count; ++i) {
    const CallerCount& c = month.Entries[i];
    if (!ListedEntries[i] || c.City.empty()) continue;
    int j = last;
    if (j < 0 || !SameBoundedText(Cities[j].Name, c.City)) {
      uint16_t* slot = CitySlot(c.City);
      j = *slot == 0 ? count : *slot - 1;
      if (j == count) {
        *slot = static_cast<uint16_t>(count + 1);
        Cities[count].Name = c.City;
        Cities[count].Calls = 0;
        ++count;
      }
    }
    Cities[j].Calls += c.AllCalls();
    last = j;
  }
  // More calls first; of as many, the names in order.
  const auto before = [](int a, int b) {
    return Cities[a].Calls > Cities[b].Calls ||
           (Cities[a].Calls == Cities[b].Calls && CompareNames(Cities[a].Name, Cities[b].Name) < 0);
  };
  int n = 0;
  for (int i = 0; i < count; ++i) InsertIntoTop(i, before, top, &n);
  return n;
}

ShortString Entry(int rank, const ShortString& name, uint32_t count) {
  ShortString t(SCREEN_LIGHT_BLUE);
  t.Append(PadLeft(NumToText(rank), 2));
  t.Append(" " SCREEN_LIGHT_CYAN);
  t.Append(PadRight(LeftPart(kNameWidth, ScreenSafeText(name)), kNameWidth));
  t.Append(" ");
  t.Append(PadLeft(NumToText(static_cast<int32_t>(count > 999999 ? 999999 : count)), kCountWidth));
  return t;
}

ShortString Blank() { return RepeatChar(25, ' '); }

void Section(const MonthCallers& month, BufferedWriter* out) {
  ShortString header(" " SCREEN_LIGHT_MAGENTA);
  ShortString calls_title("By calls, ");
  calls_title.Append(LeftPart(3, ShortString(kMonthNames[month.Month - 1])));
  calls_title.Append(" ");
  calls_title.Append(NumToText(month.Year));
  header.Append(PadRight(calls_title, 25));
  header.Append(PadRight(ShortString("By minutes online"), 25));
  header.Append((month.Flags & kCallersDropped) != 0 ? "Cities (fewest callers out)" : "Cities");
  out->Line(header, TALVERO_HERE);
  int by_calls[kTopCount];
  int by_minutes[kTopCount];
  int cities[kTopCount];
  FindListed(month);
  const int n_calls = TopCallers(month, Order::kCalls, by_calls);
  const int n_minutes = TopCallers(month, Order::kMinutes, by_minutes);
  const int n_cities = TopCities(month, cities);
  for (int r = 0; r < kTopCount; ++r) {
    ShortString row(" ");
    row.Append(r < n_calls ? Entry(r + 1, month.Entries[by_calls[r]].Name,
                                   month.Entries[by_calls[r]].AllCalls())
                           : Blank());
    row.Append(r < n_minutes ? Entry(r + 1, month.Entries[by_minutes[r]].Name,
                                     month.Entries[by_minutes[r]].AllMinutes())
                             : Blank());
    if (r < n_cities) row.Append(Entry(r + 1, Cities[cities[r]].Name, Cities[cities[r]].Calls));
    out->Line(TrimChar('R', ' ', row), TALVERO_HERE);
  }
}

}  // namespace

void WriteTopCallScreen(const CallHistory& history, const LocalDate& today) {
  const ScreenFile screen = ScreenFileFor(kTopCallName, kTopCallTemp);
  ConsoleLine("writing " + TextPath + kTopCallName);
  RefuseReadOnly(screen, kTopCallName);

  // Held: an unchanged screen is never written (PutHeldScreenInPlace).
  BufferedWriter out(screen.Temp);
  KeepForPage(&out, &TopCallKept);
  out.Line(SCREEN_CLEAR, TALVERO_HERE);
  out.Line(" " SCREEN_LIGHT_CYAN "Top callers at " + LeftPart(64, ScreenSafeText(BbsName)),
           TALVERO_HERE);
  // Static: a table of callers is too large for the stack.
  static MonthCallers empty;
  const MonthCallers* month = &history.ThisMonth;
  if (month->Year != today.Year || month->Month != today.Month) {
    empty.Year = today.Year;
    empty.Month = today.Month;
    month = &empty;
  }
  Section(*month, &out);
  if (today.Day <= 7 && history.LastMonth.Year != 0) {
    Section(history.LastMonth, &out);
  } else {
    out.Line("", TALVERO_HERE);
  }
  out.Text(kClosingPrompt, TALVERO_HERE);
  out.Close(TALVERO_HERE);
  KeepWritten(out, &TopCallKept);
  PutHeldScreenInPlace(screen, &out, TALVERO_HERE);
}

}  // namespace talvero
