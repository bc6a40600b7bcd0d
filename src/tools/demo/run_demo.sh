#!/usr/bin/env bash
# Lays out the demo BBS and runs talvero on it (make demo):
#   run_demo.sh BUILD_DIR DEMO_DIR
# BUILD_DIR holds talvero, talvero-mkdemo and talvero-view. DEMO_DIR gets
#   talvero, TALVERO.CTL            the program and its control file (examples/)
#   ra/LASTCALL.BBS                 the BBS's last-callers file  } made now from
#   velmox/HISTORY.DAT              the mailer's history file    } examples/demo/calls.txt
#   txt/                            the screens: TODAYS.ASC, WELCOME1.ASC
# and the screens are shown as a caller sees them. The screens of an earlier
# demo stay, so a second demo is a second run of the day.
set -euo pipefail
export LC_ALL=C

build=$(cd "$1" && pwd -P)
mkdir -p "$2"
demo=$(cd "$2" && pwd -P)
source_dir=$(cd "$(dirname "$0")/../../.." && pwd -P)

echo "== Laying out the demo BBS in $demo"
cp "$source_dir/examples/TALVERO.CTL" "$demo/TALVERO.CTL"
# --force: a second demo makes its record files anew.
"$build/talvero-mkdemo" --force "$source_dir/examples/demo/calls.txt" "$demo"
mkdir -p "$demo/txt"
rm -f "$demo/talvero"
cp "$build/talvero" "$demo/talvero"

# talvero finds TALVERO.CTL in its own directory, which it takes with at most
# 67 bytes. A deeper demo directory gets a short one of its own for the
# program and its control file; the run itself stays in the demo directory.
program_dir="$demo"
short_dir=""
if [ $(( ${#demo} + 1 )) -gt 67 ]; then
  short_dir=$(mktemp -d /tmp/talvero-demo.XXXXXX)
  trap 'rm -rf "$short_dir"' EXIT
  cp "$demo/talvero" "$demo/TALVERO.CTL" "$short_dir/"
  program_dir="$short_dir"
  echo "   ($demo/ is longer than the 67 bytes of a program directory:"
  echo "    talvero runs from $short_dir/ instead)"
fi

echo "== Running talvero in $demo"
status=0
(cd "$demo" && "$program_dir/talvero") || status=$?
if [ "$status" -ne 0 ]; then
  echo "talvero ended with exit code $status" >&2
  exit "$status"
fi

echo "== The screens as a caller sees them"
"$build/talvero-view" "$demo/txt/TODAYS.ASC" "$demo/txt/WELCOME1.ASC"
echo "== The demo BBS is in $demo: run 'make demo' again for a second run of the day,"
echo "   or look at its files with $build/talvero-dump lastcall $demo/ra/LASTCALL.BBS"
echo "   and $build/talvero-dump history $demo/velmox/HISTORY.DAT"
