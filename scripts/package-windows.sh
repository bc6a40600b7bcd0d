#!/usr/bin/env bash
# Packs the Windows build into one zip, every text file with CR LF line ends
# and without tab characters, as Windows editors show them:
#   the programs: talvero.exe, talvero-schedule.exe, talvero-start.exe (what
#     the scheduled task runs, without a window), talvero-view.exe,
#     talvero-dump.exe, and talvero-mkdemo.exe for the demo
#   README.TXT (packaging/windows), the short guide for a Windows sysop
#   TALVERO.TXT, the manual made from man/talvero.1 for Windows (its
#     Linux-only parts left out), TALVERO_VIEW.TXT and TALVERO_DUMP.TXT
#   TALVERO.CTL, the Windows example control file
#   DEMO.BAT and DEMO\ (CALLS.TXT, TALVERO.CTL): the demo BBS
#   LICENSE.TXT when the source tree has a licence
# all in one top folder TALVERO, so that the zip extracted into C:\ gives
# C:\TALVERO\talvero.exe, as README.TXT says: a short folder, for talvero
# keeps at most 67 bytes of its own folder's name.
#   scripts/package-windows.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
src=$(cd "$(dirname "$0")/.." && pwd)
name=talvero-$version-windows-x64
stage=$build/package/TALVERO
rm -rf "$build/package"
mkdir -p "$stage/DEMO"

if ! command -v groff >/dev/null 2>&1; then
  echo "package-windows.sh: groff makes the manual for the zip; install it with:" \
    "bash scripts/setup.sh windows" >&2
  exit 1
fi

strip_tool=x86_64-w64-mingw32-strip
for exe in talvero talvero-schedule talvero-start talvero-view talvero-dump talvero-mkdemo; do
  cp "$build/$exe.exe" "$stage/"
  if command -v "$strip_tool" >/dev/null 2>&1; then "$strip_tool" "$stage/$exe.exe"; fi
done

# Text files with CR LF line ends, tabs expanded to spaces.
crlf() { expand "$1" | sed -e 's/\r$//' -e 's/$/\r/' > "$2"; }
crlf "$src/packaging/windows/README.TXT" "$stage/README.TXT"
crlf "$src/examples/windows/TALVERO.CTL" "$stage/TALVERO.CTL"
crlf "$src/packaging/windows/DEMO.BAT" "$stage/DEMO.BAT"
crlf "$src/packaging/windows/DEMO.CTL" "$stage/DEMO/TALVERO.CTL"
crlf "$src/examples/demo/calls.txt" "$stage/DEMO/CALLS.TXT"
for page in talvero talvero-view talvero-dump; do
  upper=$(echo "$page" | tr a-z- A-Z_)
  # The manual page as plain ASCII text for Windows (the register "windows"
  # chooses its Windows parts), without bold or underline by overstriking:
  # Notepad reads a file in the ANSI code page and "type" in the console's
  # OEM one, so only ASCII shows the same in both. The error mark that
  # begins the console's added lines is written as "*", dashes and quotes
  # as the plain ones.
  GROFF_NO_SGR=1 groff -man -Tutf8 -rwindows=1 -P-c -P-b -P-u "$src/man/$page.1" |
    sed 's/\xE2\x96\xA0/*/g' | iconv -f UTF-8 -t ASCII//TRANSLIT > "$build/package/$page.txt"
  crlf "$build/package/$page.txt" "$stage/$upper.TXT"
done
for licence in LICENSE LICENSE.md LICENSE.txt COPYING; do
  if [ -f "$src/$licence" ]; then crlf "$src/$licence" "$stage/LICENSE.TXT"; fi
done

zip_file=$build/$name.zip
rm -f "$zip_file"
(cd "$build/package" && cmake -E tar cf "../$name.zip" --format=zip TALVERO)
echo "$zip_file"
