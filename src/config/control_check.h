// talvero --check: reads TALVERO.CTL exactly as a run reads it (the rules of
// control_text.h) and tells, on standard output, what each line does and
// what is wrong with it, without writing any file.
//
// The report, one line each, "\n"-ended, code page 437 shown as UTF-8 and
// control bytes as \xNN:
//   control file: <its absolute path>
//   current directory: <dir> (relative names in TALVERO.CTL start here)
//   line N: BBS name "<name>"
//   line N: TEXTPATH <absolute dir>/ (the screens are written there)
//   line N: LASTCALL <absolute path>: R records, C count today
//   line N: VELMOX line L, <absolute path>: R records, C count today
//           (either followed by ", H more left out by HIDE" when HIDE names
//           some of the file's callers)
//   line N: HTMLPATH <absolute dir>/ (the web pages are written there)
//   line N: BINKD line L, <absolute path>: S sessions count today; left
//           out: F failed, U unfinished, A without an address
//   line N: problem: <what is wrong, and what a run does about it>
//   problem: <about the program directory or the file as a whole>
//   comments: K line(s)   (when there are any: counted, not listed)
//   line N: HIDE "<name>": H calls of today left out   (after every line)
//   calls counted: C (a run takes at most 800)
//   no problems found | P problem(s) found
// Problems: a line holding an LF without CR before it (the file then reads
// as one line), an unknown keyword, an empty line, a line over 255 bytes, a
// VELMOX line without a line number or with one that is not a number, a
// LASTCALL or VELMOX file that cannot be opened, whose size is not a whole
// number of its records or whose records hold fields no record of that kind
// can hold, a name cut at 79 bytes, a TEXTPATH that does not exist or
// cannot be written, a TEXTPATH or program directory over its limit of 67
// bytes (the closing "/" included), control bytes in the BBS name, a BBS
// name written in UTF-8 (the screens are code page 437), a UTF-8
// byte-order mark at the start of the file, a tab in a line that is no
// comment (only spaces separate words), a control file that cannot be
// opened; a HTMLPATH as a TEXTPATH; a HIDE line without a name, or one
// past the room for HIDE names; a BINKD line without a line number or
// whose log cannot be opened or holds no line of binkd's form in its last
// block.
#ifndef TALVERO_CONFIG_CONTROL_CHECK_H_
#define TALVERO_CONFIG_CONTROL_CHECK_H_

namespace talvero {

// Writes the report; gives the number of problems found.
[[nodiscard]] int CheckControlFile();

}  // namespace talvero

#endif  // TALVERO_CONFIG_CONTROL_CHECK_H_
