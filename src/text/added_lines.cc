/*
 * Builds both kinds of added line through one helper, so their layout cannot drift apart; a text
 * too long for 255 bytes loses its end.
 */
#include "text/added_lines.h"

namespace talvero {

namespace {

ShortString Marked(const char* word, const ShortString& text) {
  ShortString line = "\xFE ";
  line.Append(word);
  line.Append(" ");
  line.Append(text);
  return line;
}

}  // namespace

ShortString ErrorLine(const ShortString& text) { return Marked("ERROR", text); }

ShortString WarningLine(const ShortString& text) { return Marked("WARNING", text); }

}  // namespace talvero
