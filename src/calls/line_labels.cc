/*
 * Labels sit in a fixed table with a parallel flag per slot; a uint8_t line number always fits the
 * 256 entries.
 */
#include "calls/line_labels.h"

namespace talvero {

namespace {

BoundedString<kLineLabelMax> Labels[256];
bool Labelled[256];

}  // namespace

void SetLineLabel(uint8_t line, const ShortString& label) {
  Labels[line] =
      BoundedString<kLineLabelMax>::FromBytes(label.data(), static_cast<size_t>(label.length()));
  Labelled[line] = true;
}

const BoundedString<kLineLabelMax>* LineLabel(uint8_t line) {
  return Labelled[line] ? &Labels[line] : nullptr;
}

void ClearLineLabels() {
  // Old label bytes stay, but LineLabel gives nullptr until SetLineLabel overwrites them.
  for (bool& b : Labelled) b = false;
}

}  // namespace talvero
