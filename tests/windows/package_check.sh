#!/usr/bin/env bash
# The Windows zip as a Windows sysop meets it (make test-windows): the files
# it holds, its text files as Windows text (CR LF, no tab), a manual without
# the Linux-only parts, and under wine: the demo, the console's UTF-8 when
# redirected, --help, and talvero-schedule's task.
#   tests/windows/package_check.sh ZIP
# wine is run as "wine", with WINEPREFIX and WINEDEBUG as given.
set -euo pipefail
zip=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d /tmp/tvzXXXXXX)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cmake -E tar xf "$zip"
cd talvero-*-windows-x64
status=0
fail() {
  echo "package check: $*" >&2
  status=1
}
has() { grep -qF -- "$2" "$1" || fail "$1 does not hold: $2"; }
lacks() { if grep -qF -- "$2" "$1"; then fail "$1 holds: $2"; fi; }

for f in talvero.exe talvero-schedule.exe talvero-view.exe talvero-dump.exe talvero-mkdemo.exe \
  README.TXT TALVERO.TXT TALVERO_VIEW.TXT TALVERO_DUMP.TXT LICENSE.TXT TALVERO.CTL DEMO.BAT \
  DEMO/CALLS.TXT DEMO/TALVERO.CTL; do
  [ -f "$f" ] || fail "the zip holds no $f"
done
for f in *.TXT *.CTL *.BAT DEMO/*; do
  if grep -q $'\t' "$f"; then fail "$f holds a tab character"; fi
  if [ "$(grep -c -v $'\r$' "$f")" != 0 ]; then fail "$f has lines that do not end in CR LF"; fi
done
# The manual for Windows: none of the Linux-only parts.
for linux in flock /usr/ /opt/ "ln -s" /proc/ "talvero(1)" "talvero-view(1)" "FILE NAMES ON LINUX" @TALVERO; do
  lacks TALVERO.TXT "$linux"
done
for windows in "FILE NAMES ON WINDOWS" TALVERO.LCK "C:\\TALVERO\\talvero.exe" "TEXTPATH dir\\"; do
  has TALVERO.TXT "$windows"
done
for guide in DEMO.BAT "talvero.exe --check" "talvero-schedule.exe install" "TEXTPATH C:\\RA\\TXT"; do
  has README.TXT "$guide"
done

# --help points to the zip's documents.
wine talvero.exe --help </dev/null >help.out 2>/dev/null || fail "talvero.exe --help failed"
has help.out README.TXT
has help.out TALVERO.TXT
lacks help.out "talvero(1)"

# The demo: records made today, a run, both screens shown in UTF-8.
wine cmd /c DEMO.BAT </dev/null >demo.out 2>demo.err || fail "DEMO.BAT failed: $(cat demo.err)"
[ -f DEMO/txt/TODAYS.ASC ] && [ -f DEMO/txt/WELCOME1.ASC ] || fail "the demo wrote no screens"
has demo.out "Calls todays at The Velvet Modem BBS"
has demo.out "Last 12 calls to The Velvet Modem BBS"
has demo.out "Jörg Müller, Düsseldorf"
has demo.out "─────"
has demo.err "writing txt\\TODAYS.ASC"

# talvero.exe's console redirected is UTF-8, as the two tools write.
mkdir NODE
cp talvero.exe NODE/
printf 'BBS Caf\x82 BBS\r\nFOO bar\r\n' >NODE/TALVERO.CTL
(cd NODE && wine talvero.exe </dev/null >run.out 2>run.err) || true
has NODE/run.err "■ ERROR unknown keyword FOO"

# talvero-schedule: the task's XML for the demo node, refusals, and the
# task registered and deleted with wine's schtasks.
wine talvero-schedule.exe show DEMO </dev/null >task.xml 2>task.err || fail "show failed: $(cat task.err)"
if command -v xmllint >/dev/null 2>&1; then
  xmllint --noout task.xml || fail "the task's XML is not well-formed"
fi
has task.xml '\DEMO\talvero.exe</Command>'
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
wine talvero-schedule.exe remove DEMO </dev/null >remove.out 2>&1 || fail "remove failed: $(cat remove.out)"

if [ "$status" = 0 ]; then echo "package check: $(basename "$zip") is fit for Windows"; fi
exit "$status"
