#!/usr/bin/env bash
# Packs the Windows build into one zip: the three programs, the README and
# the manual pages as text, the example TALVERO.CTL (CR LF line ends) and
# the licence when the source tree has one.
#   scripts/package-windows.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
src=$(cd "$(dirname "$0")/.." && pwd)
name=talvero-$version-windows-x64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"

strip_tool=x86_64-w64-mingw32-strip
for exe in talvero talvero-view talvero-dump; do
  cp "$build/$exe.exe" "$stage/"
  if command -v "$strip_tool" >/dev/null 2>&1; then "$strip_tool" "$stage/$exe.exe"; fi
done

# Text files with CR LF line ends, as Windows editors expect.
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1" > "$2"; }
crlf "$src/README.md" "$stage/README.TXT"
cp "$src/examples/windows/TALVERO.CTL" "$stage/TALVERO.CTL"
for page in talvero talvero-view talvero-dump; do
  upper=$(echo "$page" | tr a-z- A-Z_)
  # The manual page as plain text: no bold or underline by overstriking.
  # Without groff the page goes in as its source, which is text as well.
  if command -v groff >/dev/null 2>&1; then
    GROFF_NO_SGR=1 groff -man -Tascii -P-c -P-b -P-u "$src/man/$page.1" 2>/dev/null |
      col -b > "$build/package/$page.txt"
  else
    cp "$src/man/$page.1" "$build/package/$page.txt"
  fi
  crlf "$build/package/$page.txt" "$stage/$upper.TXT"
done
for licence in LICENSE LICENSE.md LICENSE.txt COPYING; do
  if [ -f "$src/$licence" ]; then crlf "$src/$licence" "$stage/LICENSE.TXT"; fi
done

zip_file=$build/$name.zip
rm -f "$zip_file"
(cd "$build/package" && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "$zip_file"
