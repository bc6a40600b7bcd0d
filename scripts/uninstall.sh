#!/usr/bin/env bash
# Removes what `make install` put under PREFIX (below DESTDIR when given):
# the build is installed once more into an empty stage, and every file found
# there is removed from the real place; then the directories of TALVERO's
# own and those that the install made (scripts/install.sh noted them) when
# they are left empty. Other files, and directories that hold them, stay.
# Nothing is built: without a build there is nothing to compare with.
#   DESTDIR=... scripts/uninstall.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
target="${DESTDIR:-}$prefix"

if [ ! -f "$build/cmake_install.cmake" ]; then
  echo "uninstall: $build holds no build to tell what was installed; run make first" >&2
  exit 1
fi
list="$target/share/talvero/directories-made"
made=()
if [ -f "$list" ]; then
  mapfile -t made <"$list"
  rm -f -- "$list"
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

removed=0
while IFS= read -r -d '' file; do
  installed="$target${file#"$stage$prefix"}"
  if [ -e "$installed" ] || [ -L "$installed" ]; then
    rm -f -- "$installed"
    echo "removed $installed"
    removed=$((removed + 1))
  fi
done < <(find "$stage$prefix" \( -type f -o -type l \) -print0 | sort -z)

# The directories only TALVERO uses (share/doc/talvero, share/talvero and
# those below them), deepest first, when nothing else is in them.
while IFS= read -r -d '' dir; do
  installed="$target${dir#"$stage$prefix"}"
  case "/${dir#"$stage$prefix"}/" in
    */talvero/*) rmdir -- "$installed" 2>/dev/null || true ;;
  esac
done < <(find "$stage$prefix" -mindepth 1 -type d -print0 | sort -rz)
# The directories the install made, deepest first, when nothing is in them.
if [ ${#made[@]} -gt 0 ]; then
  while IFS= read -r dir; do
    [ -n "$dir" ] && rmdir -- "${DESTDIR:-}$dir" 2>/dev/null || true
  done < <(printf '%s\n' "${made[@]}" | sort -r)
fi
echo "uninstall: $removed files removed from $target"
