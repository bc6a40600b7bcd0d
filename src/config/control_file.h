// The control file TALVERO.CTL in the program's directory: finds it, reads it
// line by line and acts on each keyword line as it is read (LASTCALL,
// VELMOX, BBS, TEXTPATH). The reading rules are in control_text.h.
#ifndef TALVERO_CONFIG_CONTROL_FILE_H_
#define TALVERO_CONFIG_CONTROL_FILE_H_

#include "config/control_text.h"
#include "text/short_string.h"

namespace talvero {

// Where a sysop finds the example control file once the program is
// installed.
extern const char kExampleControlFile[];

// Reads the control file. When it cannot be opened, writes the error line
// and a line that tells where it was looked for, and ends the run with exit
// code 0.
void ReadControlFile();

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_FILE_H_
