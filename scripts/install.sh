#!/usr/bin/env bash
# Installs the build under PREFIX (below DESTDIR when given), as
# `cmake --install` does, and notes the directories that this install made,
# which were not there before, so that `make uninstall` removes them again
# when they are empty (share/talvero/directories-made).
#   DESTDIR=... scripts/install.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
target="${DESTDIR:-}$prefix"
list="$target/share/talvero/directories-made"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

made=()
[ -d "$target" ] || made+=("$prefix")
while IFS= read -r -d '' dir; do
  relative="${dir#"$stage$prefix"}"
  [ -d "$target$relative" ] || made+=("$prefix$relative")
done < <(find "$stage$prefix" -mindepth 1 -type d -print0)

DESTDIR="${DESTDIR:-}" cmake --install "$build" --prefix "$prefix"
if [ ${#made[@]} -gt 0 ] || [ -f "$list" ]; then
  mkdir -p "$(dirname "$list")"
  { [ -f "$list" ] && cat "$list"; printf '%s\n' "${made[@]}"; } | sed '/^$/d' | sort -u >"$list.new"
  mv "$list.new" "$list"
fi
