#!/usr/bin/env bash
# The Windows zip as a Windows sysop meets it (make test-windows): extracted
# into C:\ as README.TXT says, the files it holds, its text files as Windows
# text (CR LF, no tab), a manual without the Linux-only parts, and under
# wine: the demo and README.TXT's steps, the console's UTF-8 when
# redirected, --help, and talvero-schedule's task.
#   tests/windows/package_check.sh ZIP
# wine is run as "wine", with WINEPREFIX and WINEDEBUG as given; the zip is
# extracted into that prefix's C:\ and taken away again at the end.
set -euo pipefail
zip=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
drive_c=$(wine winepath -u 'C:\' 2>/dev/null | tr -d '\r')
[ -d "$drive_c" ] || { echo "package check: wine gives no C:\\ drive" >&2; exit 1; }
dir=$(mktemp -d /tmp/tvzXXXXXX)
trap 'rm -rf "$dir" "$drive_c/TALVERO"' EXIT
rm -rf "$drive_c/TALVERO"
status=0
fail() {
  echo "package check: $*" >&2
  status=1
}
# The zip holds one folder, TALVERO, and nothing beside it.
top=$(cmake -E tar tf "$zip" | sed 's,/.*,,' | sort -u | tr '\n' ' ')
[ "$top" = "TALVERO " ] || fail "the zip's top level is not the one folder TALVERO: $top"
(cd "$drive_c" && cmake -E tar xf "$zip")
cd "$drive_c/TALVERO"
has() { grep -qF -- "$2" "$1" || fail "$1 does not hold: $2"; }
lacks() { if grep -qF -- "$2" "$1"; then fail "$1 holds: $2"; fi; }

for f in talvero.exe talvero-schedule.exe talvero-start.exe talvero-view.exe talvero-dump.exe talvero-mkdemo.exe \
  README.TXT TALVERO.TXT TALVERO_VIEW.TXT TALVERO_DUMP.TXT LICENSE.TXT TALVERO.CTL DEMO.BAT \
  DEMO/CALLS.TXT DEMO/TALVERO.CTL; do
  [ -f "$f" ] || fail "the zip holds no $f"
done
for f in *.TXT *.CTL *.BAT DEMO/*; do
  if grep -q $'\t' "$f"; then fail "$f holds a tab character"; fi
  if [ "$(grep -c -v $'\r$' "$f")" != 0 ]; then fail "$f has lines that do not end in CR LF"; fi
done
# The zip's texts in ASCII, which Notepad and "type" both show right (the
# demo's CALLS.TXT is data for talvero-mkdemo, in UTF-8).
for f in *.TXT *.CTL *.BAT DEMO/TALVERO.CTL; do
  if LC_ALL=C grep -q '[^ -~'$'\r'']' "$f"; then fail "$f holds a byte that is not printable ASCII"; fi
done
# The manuals for Windows: none of the Linux-only parts.
for manual in TALVERO.TXT TALVERO_VIEW.TXT TALVERO_DUMP.TXT; do
  for linux in /opt/ /var/ /usr/ "less -R" "talvero(1)" "talvero-view(1)" "talvero-dump(1)"; do
    lacks "$manual" "$linux"
  done
done
for linux in flock /usr/ /opt/ "ln -s" /proc/ "talvero(1)" "talvero-view(1)" "FILE NAMES ON LINUX" @TALVERO; do
  lacks TALVERO.TXT "$linux"
done
for windows in "FILE NAMES ON WINDOWS" TALVERO.LCK "C:\\TALVERO\\talvero.exe" "TEXTPATH dir\\"; do
  has TALVERO.TXT "$windows"
done
for guide in DEMO.BAT "talvero.exe --check" "talvero-schedule.exe install" "TEXTPATH C:\\RA\\TXT" \
  "Extract it into C:\\" "C:\\TALVERO\\talvero.exe" "at most 67"; do
  has README.TXT "$guide"
done

# Windows habits: /? shows each program's help (and runs nothing), /check
# is talvero.exe's --check.
for exe in talvero talvero-schedule talvero-start talvero-view talvero-dump talvero-mkdemo; do
  wine $exe.exe '/?' </dev/null >slash.out 2>&1 || fail "$exe.exe /? failed: $(cat slash.out)"
  has slash.out "Usage: $exe"
  wine $exe.exe -h </dev/null >slash.out 2>&1 || fail "$exe.exe -h failed: $(cat slash.out)"
  has slash.out "Usage: $exe"
done
(cd DEMO && wine ../talvero.exe /check </dev/null >../slash.out 2>&1) || true
has slash.out "TALVERO.CTL"
lacks slash.out "writing"
# The tools give Windows' own reason for a file they cannot open.
if wine talvero-view.exe NOTHERE.ASC </dev/null >/dev/null 2>view.err; then fail "view of no file went well"; fi
lacks view.err "No such file or directory"

# --help points to the zip's documents.
wine talvero.exe --help </dev/null >help.out 2>/dev/null || fail "talvero.exe --help failed"
has help.out README.TXT
has help.out TALVERO.TXT
lacks help.out "talvero(1)"

# README.TXT's steps as a command prompt takes them, from another folder:
# the demo (records made today, a run, both screens shown in UTF-8), then
# step 3's check of the example TALVERO.CTL, which names the example's paths.
cd "$dir"
wine cmd /c 'cd /d C:\TALVERO && DEMO.BAT' </dev/null >"$drive_c/TALVERO/demo.out" \
  2>"$drive_c/TALVERO/demo.err" || fail "DEMO.BAT failed: $(cat "$drive_c/TALVERO/demo.err")"
wine cmd /c 'cd /d C:\TALVERO && talvero.exe --check' </dev/null >"$drive_c/TALVERO/check.out" \
  2>&1 || true
cd "$drive_c/TALVERO"
has check.out "C:\\RA\\LASTCALL.BBS"
lacks check.out "recognize"
[ -f DEMO/txt/TODAYS.ASC ] && [ -f DEMO/txt/WELCOME1.ASC ] || fail "the demo wrote no screens"
has demo.out "Calls todays at The Velvet Modem BBS"
has demo.out "Last 12 calls to The Velvet Modem BBS"
has demo.out "Jörg Müller, Düsseldorf"
has demo.out "─────"
has demo.err "writing txt\\TODAYS.ASC"

# talvero-view expands a wildcard itself, as Windows programs do (cmd passes
# it on as typed): every matching file in name order, whatever the letter
# case typed; a wildcard that matches nothing is named as it was typed. The
# manual's example is the wildcard.
wine talvero-view.exe --html 'demo\txt\*.asc' </dev/null >wild.out 2>wild.err ||
  fail "talvero-view.exe --html demo\\txt\\*.asc failed: $(cat wild.err)"
want=$(cd DEMO/txt && ls | grep -i '\.asc$' | LC_ALL=C sort -f | sed 's,^,demo\\txt\\,' | tr '\n' ' ')
got=$(grep -o 'demo\\txt\\[A-Za-z0-9]*\.[A-Za-z]*' wild.out | tr '\n' ' ')
[ -n "$want" ] && [ "$got" = "$want" ] || fail "talvero-view.exe showed '$got' for demo\\txt\\*.asc, not '$want'"
if wine talvero-view.exe 'DEMO\txt\*.NONE' </dev/null >/dev/null 2>wild.err; then
  fail "talvero-view.exe of a wildcard that matches nothing went well"
fi
has wild.err 'cannot read DEMO\txt\*.NONE'
has TALVERO_VIEW.TXT 'talvero-view --html C:\RA\TXT\*.ASC > screens.html'

# talvero-mkdemo keeps a file that is there.
if wine talvero-mkdemo.exe DEMO/CALLS.TXT DEMO </dev/null >/dev/null 2>mkdemo.err; then
  fail "talvero-mkdemo replaced the demo's files without --force"
fi
has mkdemo.err "is there already; nothing written (--force replaces it)"

# Extracted where Explorer first offers, the folder is too long for
# talvero.exe: DEMO.BAT says that the run wrote no screen and stops there.
deep=$drive_c/TALVERO/Users/VelvetModemSysop/Downloads/talvero-1.0.0-windows-x64
mkdir -p "$deep"
(cd "$deep" && cmake -E tar xf "$zip")
if wine cmd /c "$(wine winepath -w "$deep/TALVERO/DEMO.BAT" 2>/dev/null | tr -d '\r')" \
  </dev/null >deep.out 2>deep.err; then
  fail "DEMO.BAT in a folder too long for talvero.exe went on"
fi
has deep.out "The run wrote no screen"
lacks deep.out "The screens as a caller sees them"
has deep.err "TALVERO.CTL is not found: the program directory is over 67 bytes long (its closing \\ included)"
rm -rf "$drive_c/TALVERO/Users"

# talvero.exe's console redirected is UTF-8, as the two tools write.
mkdir NODE
cp talvero.exe NODE/
printf 'BBS Caf\x82 BBS\r\nFOO bar\r\n' >NODE/TALVERO.CTL
(cd NODE && wine talvero.exe </dev/null >run.out 2>run.err) || true
has NODE/run.err "■ ERROR unknown keyword FOO"

# talvero-start.exe is a GUI-subsystem program (no console window opens when
# the task starts it); the others are console programs. The subsystem is
# the 16-bit field 68 bytes into the PE optional header.
subsystem() {
  local pe
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu2 -j$((pe + 24 + 68)) -N2 "$1" | tr -d ' '
}
[ "$(subsystem talvero-start.exe)" = 2 ] || fail "talvero-start.exe is not built for the GUI subsystem"
for exe in talvero talvero-schedule talvero-view talvero-dump talvero-mkdemo; do
  [ "$(subsystem $exe.exe)" = 3 ] || fail "$exe.exe is not a console program"
done
# The starter passes the run's exit code on and logs what it said beside
# talvero.exe, with the run's time: a run that fails with error 3, then one
# that goes well and says nothing under --quiet (no entry).
mkdir START
cp talvero.exe START/
printf 'BBS Start\r\nTEXTPATH nothere\\sub\r\n' >START/TALVERO.CTL
code=0
(cd START && wine ../talvero-start.exe talvero.exe --quiet </dev/null >start.out 2>/dev/null) || code=$?
[ "$code" = 3 ] || fail "talvero-start.exe ended with $code, not talvero.exe's 3"
[ ! -s START/start.out ] || fail "talvero-start.exe wrote on its own output: $(cat START/start.out)"
has START/TALVERO.LOG "talvero.exe: exit code 3"
has START/TALVERO.LOG "Error 003 at "
grep -qE '^.{0,3}20[0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] ' START/TALVERO.LOG ||
  fail "TALVERO.LOG holds no time of the run"
wine talvero-start.exe /? </dev/null >start-help.out 2>/dev/null || fail "talvero-start.exe /? failed"
has start-help.out "Usage: talvero-start"

# talvero-schedule: the task's XML for the demo node, refusals, and the
# task registered, run once and deleted with wine's schtasks (which takes
# /Run without running anything).
wine talvero-schedule.exe show DEMO </dev/null >task.xml 2>task.err || fail "show failed: $(cat task.err)"
if command -v xmllint >/dev/null 2>&1; then
  xmllint --noout task.xml || fail "the task's XML is not well-formed"
fi
has task.xml '\TALVERO\talvero-start.exe</Command>'
has task.xml '\DEMO\talvero.exe&quot; --scheduled --quiet</Arguments>'
has task.xml '\DEMO</WorkingDirectory>'
has task.xml '<Interval>PT1M</Interval>'
has task.xml '<StartBoundary>2000-01-01T00:00:30</StartBoundary>'
if wine talvero-schedule.exe show NODE </dev/null >/dev/null 2>refused.err; then
  fail "show took a control file that --check finds fault with"
fi
has refused.err "talvero.exe --check finds a problem"
has refused.err "unknown keyword FOO"
mkdir EMPTY
if wine talvero-schedule.exe install EMPTY </dev/null >/dev/null 2>refused.err; then
  fail "install took a directory without talvero.exe"
fi
has refused.err "holds no talvero.exe"
wine talvero-schedule.exe install DEMO </dev/null >install.out 2>&1 || fail "install failed: $(cat install.out)"
has install.out '"TALVERO C-TALVERO-DEMO"'
has install.out 'started the task "TALVERO C-TALVERO-DEMO" once'
# One task for the folder, however its name is typed; a task that is not
# there is said to be missing.
wine talvero-schedule.exe install demo </dev/null >install.out 2>&1 || fail "install failed: $(cat install.out)"
has install.out '"TALVERO C-TALVERO-DEMO"'
wine talvero-schedule.exe remove Demo </dev/null >remove.out 2>&1 || fail "remove failed: $(cat remove.out)"
if wine talvero-schedule.exe remove DEMO </dev/null >remove.out 2>&1; then
  fail "remove of a task that is not there went well"
fi
has remove.out 'there is no task "TALVERO C-TALVERO-DEMO" to remove'

if [ "$status" = 0 ]; then echo "package check: $(basename "$zip") is fit for Windows"; fi
exit "$status"
