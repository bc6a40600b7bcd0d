#!/bin/sh
# Stands in for wine where wine is not installed: the Windows test programs
# cannot run then, and this says so instead of letting the shell read an
# .exe as a script.
#   no-wine.sh PROGRAM [ARGS...]
echo "cannot run $1: there is no wine command; install it with: bash scripts/setup.sh windows" >&2
exit 1
