// What the LINE lines of TALVERO.CTL call a line: a call on a labelled line
// shows the label in the Baud column in place of its speed ("Telnt" for
// the telnet line of a board whose emulator logs a modem speed).
#ifndef TALVERO_CALLS_LINE_LABELS_H_
#define TALVERO_CALLS_LINE_LABELS_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

// The room of the Baud column: a label keeps its first five bytes.
constexpr int kLineLabelMax = 5;

// Labels `line`; a later label of the same line takes its place.
void SetLineLabel(uint8_t line, const ShortString& label);
// The label of `line`, or nullptr.
[[nodiscard]] const BoundedString<kLineLabelMax>* LineLabel(uint8_t line);
// No line labelled (at the start of a run).
void ClearLineLabels();

}  // namespace talvero

#endif  // TALVERO_CALLS_LINE_LABELS_H_
