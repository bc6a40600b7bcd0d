// The callers whose calls a run leaves out: the names of the HIDE lines of
// TALVERO.CTL. A call of a hidden caller takes no place in the call table
// and is in no count, as if its record were not in the file.
//
// A name matches without regard to ASCII letter case (a-z, A-Z) and to the
// spaces around it, on either side; the spaces inside it count as written.
// The table is filled before the first call is read, so every HIDE line is
// in force for every call of the run, wherever it stands.
#ifndef TALVERO_CALLS_HIDDEN_CALLERS_H_
#define TALVERO_CALLS_HIDDEN_CALLERS_H_

#include <cstddef>
#include <cstdint>

#include "text/short_string.h"

namespace talvero {

// Room for the names of this many HIDE lines (a name given twice takes one).
constexpr int kHiddenCallersMax = 64;

enum class HideResult : uint8_t {
  kAdded,          // the name hides its caller's calls from now on
  kAlreadyHidden,  // an earlier HIDE line gave the name already
  kEmpty,          // no name, or spaces alone: hides nothing
  kTableFull,      // all kHiddenCallersMax places are taken: hides nothing
};

HideResult HideCaller(const ShortString& name);

// The table's place of the name (0 .. HiddenCallerCount() - 1), or -1 when
// no HIDE line names it. Any bytes, of any length.
[[nodiscard]] int HiddenCallerIndex(const uint8_t* name, size_t n);

template <int N>
[[nodiscard]] bool IsHiddenCaller(const BoundedString<N>& name) {
  return HiddenCallerIndex(name.data(), name.length()) >= 0;
}
template <int N>
[[nodiscard]] int HiddenCallerIndex(const BoundedString<N>& name) {
  return HiddenCallerIndex(name.data(), name.length());
}

[[nodiscard]] int HiddenCallerCount();

// Empties the table (StartUp).
void ClearHiddenCallers();

}  // namespace talvero

#endif  // TALVERO_CALLS_HIDDEN_CALLERS_H_
