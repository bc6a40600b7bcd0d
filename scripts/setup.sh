#!/usr/bin/env bash
# Installs what building TALVERO, its demo and its tests need, on Debian and
# its derivatives, with apt-get: as root directly, through sudo when that is
# there, and otherwise it prints the one command to run and stops.
#
#   scripts/setup.sh [--check] [demo|test|windows|all]
#
#   demo     what `make demo` needs: the build tools
#   test     what `make test` needs as well (the default): GoogleTest,
#            faketime, clang and its libFuzzer runtime, chromium for the
#            browser test of talvero-view --html, libpng for its pixel check,
#            lintian and groff for the package and man page tests,
#            python3-html5lib for the check of the web pages (HTMLPATH),
#            jq for the check of CALLS.JSON,
#            binkd for the test that reads a real binkp mailer's log (its
#            package is only unpacked into build-binkd/ of this tree, so
#            that no binkd service is ever enabled or started; the libraries
#            it needs are installed),
#            xmllint for the Task Scheduler task's XML, clang-format for
#            `make format` and the layout check (`make format-check`)
#   windows  what `make windows`, `make package-windows` and
#            `make test-windows` need on top of the build tools: the
#            mingw-w64 cross compiler, wine (the package that gives the
#            `wine` command; wine64 alone leaves none on PATH), GoogleTest's
#            sources to build it for Windows, and groff for the manual in
#            the zip
#   all      test and windows together (what .ci/run needs)
#   --check  only report what is missing: exit 0 when nothing is, else 1
#
# `make demo`, `make test` and .ci/run call it, so CI and a sysop set up the
# same way.
set -euo pipefail
cd "${0%/*}/.."

check_only=0
group=test
for arg in "$@"; do
  case "$arg" in
    --check) check_only=1 ;;
    demo | test | windows | all) group="$arg" ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "setup.sh: unknown argument '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

# The packages, each with the cheap test that tells it is installed.
# Building and the demo:
build_packages=(
  "cmake|command -v cmake"
  "g++|command -v g++"
  "make|command -v make"
)
# The tests, on top of those:
test_packages=(
  "libgtest-dev|test -f /usr/include/gtest/gtest.h"
  "libgmock-dev|test -f /usr/include/gmock/gmock.h"
  "faketime|command -v faketime"
  "clang|command -v clang++"
  "libclang-rt-dev|compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a'"
  "chromium|command -v chromium || command -v chromium-browser"
  "libpng-dev|test -f /usr/include/png.h"
  "lintian|command -v lintian"
  "groff-base|command -v groff"
  "systemd|command -v systemd-analyze"
  "python3-html5lib|/usr/bin/python3 -c 'import html5lib'"
  "jq|test -x /usr/bin/jq"
  "binkd|test -x build-binkd/usr/sbin/binkd"
  "libxml2-utils|command -v xmllint"
  "clang-format|command -v clang-format"
)
# The Windows build and its tests under wine:
windows_packages=(
  "g++-mingw-w64-x86-64-posix|command -v x86_64-w64-mingw32-g++-posix"
  "wine|command -v wine && command -v wineserver && command -v wineboot"
  "wine64|test -x /usr/lib/wine/wine64"
  "googletest|test -f /usr/src/googletest/CMakeLists.txt"
  "groff-base|command -v groff"
)

wanted=("${build_packages[@]}")
case "$group" in
  test) wanted+=("${test_packages[@]}") ;;
  windows) wanted+=("${windows_packages[@]}") ;;
  all) wanted+=("${test_packages[@]}" "${windows_packages[@]}") ;;
esac

missing=()
for entry in "${wanted[@]}"; do
  package="${entry%%|*}"
  test_command="${entry#*|}"
  # A package two groups need (groff-base) is named once.
  case " ${missing[*]} " in *" $package "*) continue ;; esac
  if ! bash -c "$test_command" >/dev/null 2>&1; then missing+=("$package"); fi
done

if [ "$check_only" = 1 ]; then
  if [ ${#missing[@]} -eq 0 ]; then
    echo "setup.sh: nothing missing for $group"
    exit 0
  fi
  echo "setup.sh: missing for $group: ${missing[*]}"
  exit 1
fi

# binkd comes as a service: its package is unpacked here rather than
# installed, after the libraries its program needs.
unpack_binkd=0
case " ${missing[*]} " in
  *" binkd "*)
    unpack_binkd=1
    kept=()
    for package in "${missing[@]}"; do [ "$package" = binkd ] || kept+=("$package"); done
    missing=("${kept[@]}")
    while read -r library; do
      dpkg-query -W -f='${Status}' "$library" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$library")
    done < <(apt-cache depends binkd 2>/dev/null | sed -n 's/^ *Depends: \(lib[^ <]*\)$/\1/p')
    ;;
esac

# Unpacks binkd's package into build-binkd/ (no root needed).
unpack_binkd_package() {
  [ "$unpack_binkd" = 1 ] || return 0
  local download
  download=$(mktemp -d)
  chmod 755 "$download"  # apt's own user fetches into it
  (cd "$download" && apt-get download -q binkd >/dev/null)
  rm -rf build-binkd
  dpkg-deb -x "$download"/binkd_*.deb build-binkd
  rm -rf "$download"
  echo "setup.sh: binkd unpacked into build-binkd/ (no service)"
}

if [ ${#missing[@]} -eq 0 ]; then
  unpack_binkd_package
  exit 0
fi
# Another install may hold the package manager's lock (on a fresh machine
# the unattended upgrades do): apt-get waits up to 10 minutes for dpkg's
# lock, and an update that finds the lists locked is tried again for as
# long.
lock_wait=(-o DPkg::Lock::Timeout=600)
command=(apt-get install -y -q --no-install-recommends "${lock_wait[@]}" "${missing[@]}")
echo "setup.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup.sh: run this as root, then try again:" >&2
    echo "  apt-get update && ${command[*]}" >&2
    exit 1
  fi
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
fi
update_log=$(mktemp)
trap 'rm -f "$update_log"' EXIT
for ((waited = 0; ; waited += 10)); do
  if "${as_root[@]}" apt-get update -q "${lock_wait[@]}" 2>"$update_log"; then break; fi
  if ! grep -qi 'lock' "$update_log" || [ "$waited" -ge 600 ]; then
    cat "$update_log" >&2
    exit 1
  fi
  [ "$waited" = 0 ] && echo "setup.sh: waiting for another install to release the package lists" >&2
  sleep 10
done
"${as_root[@]}" "${command[@]}"
unpack_binkd_package
