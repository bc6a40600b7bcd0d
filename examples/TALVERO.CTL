;
; TALVERO.CTL - the control file of TALVERO
;
; TALVERO reads this file from its own directory each time it runs: the
; directory of the path talvero was started by, so a link to the installed
; program in a node's directory reads the TALVERO.CTL beside that link. The
; directory holds at most 67 bytes, its closing "/" included. This file is
; the program's only configuration: a run takes no arguments. After each
; change, "talvero --check" tells what every line does and what is wrong.
;
; How the file is read:
; - Lines may end in CR LF, as on DOS, or in LF alone, as Linux editors
;   write them. The file may be saved in code page 437, UTF-8 or UTF-16
;   (Notepad's "Unicode"); "talvero --check" says which it read.
; - A line whose first character other than a space is ";" is a comment.
;   A ";" further on in a line is not a comment.
; - Every other line is a keyword line: a keyword, then its arguments,
;   separated by spaces. Keywords may be written in any letter case; the
;   arguments keep theirs. An empty line, or an unknown keyword, is reported
;   on the console as "ERROR unknown keyword" and otherwise ignored; that is
;   why this file uses ";" lines where you would expect empty ones.
; - A path with spaces in it is written in double quotes:
;   TEXTPATH "/srv/my bbs/txt". Without them a path ends at its first space.
; - Spaces at the end of a line belong to its last argument: keep none.
; - File names are taken from the current directory of the run (where your
;   scheduler starts talvero), not from the directory of this file, unless
;   they begin with "/". "\" works as "/",
;   and names are matched without regard to letter case, so the DOS names of
;   an old setup can stay as they are. A name is used up to its 79th byte.
;
; BBS name
;   The name of the BBS, for the titles of both screens: "Calls todays at"
;   and "Last 12 calls to" are followed by it. The name runs to the end of
;   the line, with its spaces as written. When several BBS lines are given,
;   the last one counts.
BBS The Velvet Modem BBS
;
; TEXTPATH directory
;   The directory into which the screens are written: TODAYS.ASC (all of
;   today's calls), YSTERDAY.ASC (kept from the day before, on the first run
;   of a new day) and WELCOME1.ASC (the last twelve calls). It must exist.
;   A "/" is added to it when it has none at its end. Without a TEXTPATH
;   line the screens are written into the current directory.
TEXTPATH txt
;
; LASTCALL file
;   A last-callers file of the BBS (RemoteAccess's LASTCALL.BBS, 118-byte
;   records). Every record in it counts as a call of today, except a call
;   whose logoff time is before its logon time (one that ran past midnight).
;   Each call counts among the "calls today" and the "on bbs" callers.
;   Give one LASTCALL line per file; they are read in the order of the lines.
;   A file that cannot be opened is reported and skipped.
LASTCALL ra\LASTCALL.BBS
;
; VELMOX line file
;   A history file of the Velmox mailer (202-byte records) and the number of
;   the telephone line it answers, which the screens show in the Line column.
;   Only the connections of today's day of the month that end before
;   midnight count; they count among the "calls today" but not "on bbs".
;   Give one VELMOX line per mailer history file.
VELMOX 1 velmox\HISTORY.DAT
;
; HIDE name
;   Leaves the calls of one caller out of both screens and out of every
;   count, as if they were not in the files: the sysop's own logins, a test
;   account. The name runs to the end of the line, like the BBS name, and is
;   compared without regard to letter case (a-z) and to the spaces around it:
;   with the caller's name of a LASTCALL record, with either name of a
;   VELMOX record, and with the SYS or ZYZ name of a BINKD session. A name
;   that only begins like another does not match it.
;   Give one HIDE line per name, anywhere in this file: each hides its
;   caller's calls in every file, above or below it. Up to 64 names count.
;   "talvero --check" tells how many of today's calls each one leaves out.
;   Remove the ";" to hide the sysop:
;HIDE Sysop
;
; HTMLPATH directory
;   The directory into which the screens are also written as web pages:
;   TODAYS.HTM and WELCOME1.HTM on every run, YSTERDAY.HTM whenever
;   YSTERDAY.ASC is kept. Each page shows its screen as a caller sees it,
;   colours and all, as talvero-view --html does, headed by the BBS name
;   and the screen's title with the time it was made, and links to the
;   other pages that are there; a phone shows the 80 columns scaled down.
;   Beside them goes CALLS.JSON, today's calls for a web site as JSON (its
;   fields: man talvero, CALLS.JSON). The directory must exist;
;   it may be TEXTPATH itself. Without a HTMLPATH line no page is written.
;   Remove the ";" to have the pages in www:
;HTMLPATH www
;
; STATS
;   Each run also keeps a history of the board's days in CALLDAYS.DAT in
;   the TEXTPATH directory (at most 400 days, under 512 KB) and draws two
;   more screens from it: ACTIVITY.ASC, the minutes online of each hour of
;   today beside the average of the last 7 days kept, BBS calls, mailer
;   calls and binkd sessions each in its colour, with the calls, distinct
;   callers and minutes of today, yesterday, the last 7 days, this month
;   and the last 30 days; and
;   TOPCALL.ASC, the top 10 BBS callers of the month by calls and by
;   minutes and the top 10 cities (HIDE names left out). With HTMLPATH they
;   get pages too. A CALLDAYS.DAT that is not a history of TALVERO, or is
;   damaged, is never replaced: the run warns and goes on. Without a STATS
;   line none of this happens. Remove the ";" to keep the history:
;STATS
;
; BINKD line file
;   The text log of binkd, the binkp mailer, and the line number its
;   sessions are shown under; the Baud column shows IP for them. A session
;   counts when it started and ended today, with an address, and ended OK.
;   The log is read from its end, so a log kept for years costs no more than
;   its last day. Give one BINKD line per log; remove the ";" to use it.
;   The online total counts a session's seconds as its log gives them, so
;   a poll of a few seconds adds those seconds, not a whole minute.
;BINKD 2 /var/log/binkd/binkd
;
; COLLAPSE minutes
;   Folds the repeats of one caller into one row: calls of one caller that
;   follow each other, each starting within that many minutes (1 to 1440)
;   of the end of the one before, show as one row from the first start to
;   the last end, with " x3" (for three calls) at the end of the caller
;   text. One caller is one name for BBS calls and one node tag for VELMOX
;   and BINKD calls; a call of anybody else in between ends the row. The
;   counts still count calls. For a hub that polls every 15 minutes,
;   COLLAPSE 30 leaves room on WELCOME1.ASC for the callers. Remove the
;   ";" to use it:
;COLLAPSE 30
;
; LINE number label
;   The calls on that line show the label (up to 5 bytes) in the Baud
;   column in place of their speed: for a board in an emulator that logs
;   its telnet calls with a modem speed. One LINE line per line; remove
;   the ";" to use it:
;LINE 1 Telnt
