// The control file TALVERO.CTL in the program's directory: finds it, reads it
// line by line and acts on each keyword line as it is read (LASTCALL,
// VELMOX, BBS, TEXTPATH).
#ifndef TALVERO_CONFIG_CONTROL_FILE_H_
#define TALVERO_CONFIG_CONTROL_FILE_H_

#include "text/short_string.h"

namespace talvero {

// The directory of the program's own path, up to and including its last
// "/", cut to 67 bytes; empty when the path is unknown or holds no "/".
BoundedString<67> ProgramDirectory();

// Reads the control file. When it cannot be opened, writes the error line
// and ends the run with exit code 0.
void ReadControlFile();

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_FILE_H_
