// The control file TALVERO.CTL in the program's directory: finds it, reads it
// line by line and acts on each keyword line as it is read. LASTCALL, VELMOX
// and BINKD run their call file's reader (call_sources.h) at once, so the
// table holds the calls in the order of the lines; BBS, TEXTPATH and
// HTMLPATH set BbsName, TextPath and HtmlPath (the last line counts); HIDE
// names a caller left out of the screens, taken from the whole text before
// the first line acts; COLLAPSE sets the minutes within which a caller's
// repeats fold into one row (call_rows.h) and LINE a line's label
// (line_labels.h). The reading rules are in control_text.h.
#ifndef TALVERO_CONFIG_CONTROL_FILE_H_
#define TALVERO_CONFIG_CONTROL_FILE_H_

#include <cstddef>
#include <cstdint>

#include "config/control_text.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace talvero {

// Where a sysop finds the example control file once the program is
// installed.
extern const char kExampleControlFile[];

// Reads the open control file once, keeping a copy of the text (which a
// pipe gives only once) and telling its encoding, and closes it; then takes
// the names of its HIDE lines, before any line acts (a HIDE line below a
// LASTCALL line hides that file's calls as well). A text too long for the
// copy is read from the file of its name again.
[[nodiscard]] ControlCopy TakeHiddenCallers(const OpenFile& f);

// Reads the control file. When it cannot be opened, writes the error line
// and a line that tells where it was looked for, and ends the run with exit
// code 0.
void ReadControlFile();

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_FILE_H_
