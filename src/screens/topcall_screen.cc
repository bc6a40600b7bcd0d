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

// The order of Compare (byte by byte, unsigned, a proper beginning first),
// with the common part compared at once.
template <int N>
int CompareNames(const BoundedString<N>& a, const BoundedString<N>& b) {
  const int common = a.length() < b.length() ? a.length() : b.length();
  if (const int c = std::memcmp(a.data(), b.data(), static_cast<size_t>(common))) return c;
  return a.length() - b.length();
}

// A top list of the month's callers: their places in the table, in order,
// each with its key, the first count above the second: by calls, the calls
// and then the minutes; by minutes, the minutes and then the calls. A
// higher key comes first, and of the same key the name first in order.
struct TopList {
  int Count = 0;
  uint64_t Keys[kTopCount] = {};
  int Places[kTopCount] = {};
  // The key a caller must reach to be looked at: once the list is full,
  // that of its last place (0 until then, below any listed caller's key).
  // Most of a long table is passed on this one comparison.
  uint64_t Floor = 0;
};

uint64_t KeyOf(uint32_t first, uint32_t second) { return uint64_t{first} << 32 | second; }

// Puts place i, of the key given, into the list where it belongs, when it
// comes before the list's last place or the list has room.
void Offer(const MonthCallers& month, int i, uint64_t key, TopList* list) {
  int at = list->Count;
  while (at > 0 &&
         (key > list->Keys[at - 1] ||
          (key == list->Keys[at - 1] &&
           CompareNames(month.Entries[i].Name, month.Entries[list->Places[at - 1]].Name) < 0))) {
    --at;
  }
  if (at >= kTopCount) return;
  const int last = list->Count < kTopCount ? list->Count : kTopCount - 1;
  for (int j = last; j > at; --j) {
    list->Keys[j] = list->Keys[j - 1];
    list->Places[j] = list->Places[j - 1];
  }
  list->Keys[at] = key;
  list->Places[at] = i;
  if (list->Count < kTopCount) ++list->Count;
  if (list->Count == kTopCount) list->Floor = list->Keys[kTopCount - 1];
}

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

// The first and the last 8 bytes of a city (of a shorter one its bytes,
// those past its length 0): with the length, every byte of a city of at
// most 16, so that one is told from the one before it on two words.
struct CityWords {
  uint64_t Head = 0;
  uint64_t Tail = 0;
  bool operator==(const CityWords&) const = default;
};
constexpr int kWordsTellAll = 16;

CityWords WordsOf(const BoundedString<25>& city) {
  CityWords w;
  const int n = city.length();
  std::memcpy(&w.Head, city.data(), 8);
  if (n < 8) {
    w.Head &= (uint64_t{1} << (8 * n)) - 1;
    w.Tail = w.Head;
  } else {
    std::memcpy(&w.Tail, city.data() + n - 8, 8);
  }
  return w;
}

// The month's top lists and its cities (Cities[0..*city_count)), found in
// one pass over its table: the callers with calls whose names no HIDE line
// gives.
void FindTops(const MonthCallers& month, TopList* by_calls, TopList* by_minutes, int* city_count) {
  int count = 0;
  std::memset(CitySlots, 0, sizeof CitySlots);
  const bool any_hidden = HiddenCallerCount() > 0;
  // The city of the caller listed last, whose place a caller of the same
  // city takes without a look-up (a board's callers are mostly of a few
  // cities, often one after the other in the table), and the calls of its
  // run of callers, added to it when the run ends.
  int last = -1;
  int last_length = 0;
  CityWords last_words;
  uint32_t run_calls = 0;
  const int entries = month.Count;
  for (int i = 0; i < entries; ++i) {
    const CallerCount& c = month.Entries[i];
    const uint32_t calls = c.AllCalls();
    if (calls == 0 || (any_hidden && IsHiddenCaller(c.Name))) continue;
    const uint32_t minutes = c.AllMinutes();
    if (const uint64_t key = KeyOf(calls, minutes); key >= by_calls->Floor) {
      Offer(month, i, key, by_calls);
    }
    if (const uint64_t key = KeyOf(minutes, calls); key >= by_minutes->Floor) {
      Offer(month, i, key, by_minutes);
    }
    if (c.City.empty()) continue;
    const int length = c.City.length();
    bool same = false;
    if (last >= 0 && length == last_length) {
      same = length <= kWordsTellAll ? WordsOf(c.City) == last_words
                                     : SameBoundedText(Cities[last].Name, c.City);
    }
    if (!same) {
      if (last >= 0) Cities[last].Calls += run_calls;
      last_length = length;
      last_words = WordsOf(c.City);
      uint16_t* slot = CitySlot(c.City);
      last = *slot == 0 ? count : *slot - 1;
      if (last == count) {
        *slot = static_cast<uint16_t>(count + 1);
        Cities[count].Name = c.City;
        Cities[count].Calls = 0;
        ++count;
      }
      run_calls = 0;
    }
    run_calls += calls;
  }
  if (last >= 0) Cities[last].Calls += run_calls;
  *city_count = count;
}

// The places of the top cities of Cities[0..count).
int TopCities(int count, int top[kTopCount]) {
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
  TopList by_calls;
  TopList by_minutes;
  int city_count = 0;
  FindTops(month, &by_calls, &by_minutes, &city_count);
  int cities[kTopCount];
  const int n_cities = TopCities(city_count, cities);
  for (int r = 0; r < kTopCount; ++r) {
    ShortString row(" ");
    row.Append(r < by_calls.Count ? Entry(r + 1, month.Entries[by_calls.Places[r]].Name,
                                          month.Entries[by_calls.Places[r]].AllCalls())
                                  : Blank());
    row.Append(r < by_minutes.Count ? Entry(r + 1, month.Entries[by_minutes.Places[r]].Name,
                                            month.Entries[by_minutes.Places[r]].AllMinutes())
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
