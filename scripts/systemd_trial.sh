#!/usr/bin/env bash
# A trial of talvero-schedule's units on a real systemd: systemd booted as
# PID 1 of its own PID, mount, UTS, IPC, network and cgroup namespaces, in a
# Debian root folder, with a node /bbs/node1 owned by a user bbs. It
#   - installs the units with the built talvero-schedule and checks that the
#     screens are there when install returns;
#   - appends PAIRS pairs of calls 2 to 23 ms apart to the node's
#     LASTCALL.BBS, and RENAMES pairs written as a new file renamed into
#     place, and checks 2 s after each pair that both calls are on
#     TODAYS.ASC (with the time each one took to get there);
#   - appends a burst of BURST calls 5 ms apart and checks them all;
#   - makes a run fail, removes the units and checks that nothing is left in
#     systemctl --failed and no unit file of the node is left;
# then stops that systemd and takes everything down. It is a measurement,
# not a test: neither make test nor CI runs it.
#
#   sudo scripts/systemd_trial.sh [BUILD_DIR [WORK_DIR]]
#
# BUILD_DIR (default build) holds talvero, talvero-schedule and
# talvero-mkdemo, built for this machine's Debian release. WORK_DIR
# (default /tmp/talvero-systemd-trial) gets the root folder (made once with
# debootstrap: Debian bookworm, minbase, with systemd and dbus; reused after)
# and the trial's record, trial.log and journal.txt.
# Needs: root with all capabilities, a kernel with cgroup2 (mounted at
# /sys/fs/cgroup or /sys/fs/cgroup/unified), util-linux's unshare, nsenter
# and setpriv, and debootstrap with a reachable Debian mirror for the first
# run. The machine's own services are never touched: the booted systemd
# sees only the root folder, its own /proc, /dev, /run and cgroup, no
# network but its loopback, and has no capability to set the clock, load
# modules, reboot or write the kernel log; the units that would touch the
# kernel's or the machine's settings (sysctl, binfmt, modules, hwclock,
# udev, getty, ...) are masked in the root folder.
set -euo pipefail
export LC_ALL=C

BUILD=$(cd "${1:-build}" && pwd -P)
WORK=${2:-/tmp/talvero-systemd-trial}
PAIRS=${PAIRS:-100}
RENAMES=${RENAMES:-20}
BURST=${BURST:-20}
ROOT=$WORK/rootfs
NODE=/bbs/node1
UNIT=talvero-bbs-node1

[ "$(id -u)" = 0 ] || { echo "systemd_trial.sh: run it as root" >&2; exit 1; }
for p in talvero talvero-schedule talvero-mkdemo; do
  [ -x "$BUILD/$p" ] || { echo "systemd_trial.sh: no $BUILD/$p (make build first)" >&2; exit 1; }
done
mkdir -p "$WORK"

# The cgroup2 hierarchy, where the booted systemd gets a cgroup of its own.
if [ "$(stat -fc %T /sys/fs/cgroup)" = cgroup2fs ]; then
  CGROUP_ROOT=/sys/fs/cgroup
else
  CGROUP_ROOT=/sys/fs/cgroup/unified
fi
[ "$(stat -fc %T "$CGROUP_ROOT" 2>/dev/null)" = cgroup2fs ] ||
  { echo "systemd_trial.sh: no cgroup2 hierarchy at $CGROUP_ROOT" >&2; exit 1; }
CGROUP=$CGROUP_ROOT/talvero-systemd-trial

if [ ! -x "$ROOT/lib/systemd/systemd" ]; then
  echo "== making the root folder $ROOT (debootstrap bookworm)"
  rm -rf "$ROOT"
  debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,procps bookworm "$ROOT" \
    http://deb.debian.org/debian >"$WORK/debootstrap.log" 2>&1 ||
    { tail -20 "$WORK/debootstrap.log" >&2; exit 1; }
fi
# Units that would reach past the root folder: the kernel's settings and
# modules, the clock, devices, consoles, and periodic maintenance.
for u in apt-daily-upgrade.timer apt-daily.timer console-getty.service container-getty@.service \
  cryptdisks-early.service cryptdisks.service dev-hugepages.mount dpkg-db-backup.timer \
  e2scrub_all.timer e2scrub_reap.service fstrim.timer getty-static.service getty@.service \
  hwclock.service kmod-static-nodes.service kmod.service modprobe@.service \
  proc-sys-fs-binfmt_misc.automount proc-sys-fs-binfmt_misc.mount procps.service \
  quotaon.service rc-local.service serial-getty@.service sys-fs-fuse-connections.mount \
  sys-kernel-config.mount sys-kernel-debug.mount sys-kernel-tracing.mount systemd-binfmt.service \
  systemd-firstboot.service systemd-fsck-root.service systemd-journald-audit.socket \
  systemd-logind.service systemd-machine-id-commit.service systemd-modules-load.service \
  systemd-networkd.service systemd-networkd.socket systemd-pstore.service \
  systemd-quotacheck.service systemd-random-seed.service systemd-remount-fs.service \
  systemd-repart.service systemd-rfkill.socket systemd-sysctl.service \
  systemd-time-wait-sync.service systemd-udevd.service systemd-udev-trigger.service \
  systemd-udev-settle.service systemd-hwdb-update.service ldconfig.service \
  systemd-update-done.service; do
  ln -sfn /dev/null "$ROOT/etc/systemd/system/$u"
done

# The node, laid out afresh: bbs owns it; LASTCALL.BBS starts with three
# calls, and every later call is one 118-byte record made now.
chroot "$ROOT" id bbs >/dev/null 2>&1 || chroot "$ROOT" useradd --create-home bbs
rm -rf "$ROOT/bbs" "$ROOT/trial" "$ROOT$NODE"
mkdir -p "$ROOT$NODE/txt" "$ROOT/trial/records"
cp "$BUILD/talvero" "$ROOT$NODE/talvero"
cp "$BUILD/talvero-schedule" "$ROOT/usr/local/bin/talvero-schedule"
printf 'BBS The Trial BBS\r\nTEXTPATH txt\r\nLASTCALL LASTCALL.BBS\r\n' >"$ROOT$NODE/TALVERO.CTL"
calls=$((3 + 2 * PAIRS + 2 * RENAMES + BURST + 1))
{
  echo "[lastcall LASTCALL.BBS]"
  for i in $(seq 1 $calls); do
    printf '1 | %02d:%02d | 23:59 | 2400 | Call%04d | Trialtown\n' $(((i / 60) % 24)) $((i % 60)) "$i"
  done
} >"$WORK/calls.txt"
"$BUILD/talvero-mkdemo" --force "$WORK/calls.txt" "$WORK/records" >/dev/null
(cd "$ROOT/trial/records" && split -a 4 -d -b 118 "$WORK/records/LASTCALL.BBS" rec.)
cat "$ROOT"/trial/records/rec.000{0,1,2} >"$ROOT$NODE/LASTCALL.BBS"
chroot "$ROOT" chown -R bbs:bbs /bbs /trial

# The trial as it runs inside: the calls are written by bbs, as a BBS would.
cat >"$ROOT/trial/calls.sh" <<'EOF'
#!/bin/bash
# calls.sh KIND COUNT FIRST: COUNT pairs (KIND append or rename) or one
# burst (KIND burst) of calls, from record FIRST (0-based) on. One line per
# pair: kind, number, the gap between its calls in ms, each call's latency
# in ms (-1: not on the screen 2 s after the pair), "lost" when one is
# missing, and the time of its first call (for the journal). Times come from bash itself and waits from read -t on a FIFO, so
# that no process started for them stretches a gap of a few ms.
set -u
node=/bbs/node1
screen=$node/txt/TODAYS.ASC
fifo=$(mktemp -u /tmp/calls.XXXXXX)
mkfifo "$fifo"
exec 9<>"$fifo"
rm -f "$fifo"
ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
until_ms() {  # wait until that time
  local rest=$(($1 - $(ms)))
  [ $rest -le 0 ] || read -r -t "$(printf '%d.%03d' $((rest / 1000)) $((rest % 1000)))" -u 9 || true
}
name() { printf 'Call%04d,' $(($1 + 1)); }
record() { printf '/trial/records/rec.%04d' "$1"; }
call() {  # record number, append or rename
  if [ "$2" = rename ]; then
    cat "$node/LASTCALL.BBS" "$(record "$1")" >"$node/LASTCALL.NEW"
    mv -f "$node/LASTCALL.NEW" "$node/LASTCALL.BBS"
  else
    cat "$(record "$1")" >>"$node/LASTCALL.BBS"
  fi
}
on_screen() { grep -qaF "$(name "$1")" "$screen"; }
kind=$1 count=$2 next=$3
if [ "$kind" = burst ]; then
  start=$(ms)
  for i in $(seq 0 $((count - 1))); do
    until_ms $((start + 5 * i))
    call $((next + i)) append
  done
  last=$(ms)
  seen=-1
  while [ $(($(ms) - last)) -lt 2000 ]; do
    if on_screen $((next + count - 1)); then seen=$(($(ms) - last)); break; fi
    until_ms $(($(ms) + 5))
  done
  until_ms $((last + 2000))
  missing=0
  for i in $(seq 0 $((count - 1))); do on_screen $((next + i)) || missing=$((missing + 1)); done
  echo "burst $count calls in $((last - start)) ms: the last on the screen after $seen ms, missing $missing"
  exit 0
fi
for p in $(seq 1 "$count"); do
  a=$next b=$((next + 1)) next=$((next + 2))
  ta=$(ms)
  call $a "$kind"
  until_ms $((ta + 2 + RANDOM % 22))
  tb=$(ms)
  call $b "$kind"
  la=-1 lb=-1
  while [ $(($(ms) - tb)) -lt 2000 ]; do
    now=$(ms)
    [ $la -ge 0 ] || ! on_screen $a || la=$((now - ta))
    [ $lb -ge 0 ] || ! on_screen $b || lb=$((now - tb))
    [ $la -lt 0 ] || [ $lb -lt 0 ] || break
    until_ms $((now + 5))
  done
  until_ms $((tb + 2000))
  lost=""
  on_screen $a && on_screen $b || lost=lost
  echo "$kind $p gap $((tb - ta)) latency $la $lb $lost at $(date -d @$((ta / 1000)) +%T).$(printf %03d $((ta % 1000)))"
done
EOF
chmod 755 "$ROOT/trial/calls.sh"

# Boot. The namespaces' PID 1 is systemd; every mount lives in their mount
# namespace and goes with it.
pid1=""
unshare_pid=""
teardown() {
  if [ -n "$pid1" ] && kill -0 "$pid1" 2>/dev/null; then kill -KILL "$pid1"; fi
  if [ -n "$unshare_pid" ]; then wait "$unshare_pid" 2>/dev/null || true; fi
  if [ -d "$CGROUP" ]; then
    find "$CGROUP" -depth -type d -exec rmdir {} + 2>/dev/null || true
  fi
}
trap teardown EXIT
teardown
mkdir -p "$CGROUP"
: >"$WORK/console.log"
(
  echo $BASHPID >"$CGROUP/cgroup.procs"
  exec unshare --pid --fork --mount --uts --ipc --net --cgroup --propagation private -- bash -c '
    set -eu
    R=$1
    mount --bind "$R" "$R"
    mount -t proc proc "$R/proc"
    mount --bind "$R/proc/sys" "$R/proc/sys"
    mount -o remount,bind,ro "$R/proc/sys"
    if [ -e "$R/proc/sysrq-trigger" ]; then
      mount --bind "$R/proc/sysrq-trigger" "$R/proc/sysrq-trigger"
      mount -o remount,bind,ro "$R/proc/sysrq-trigger"
    fi
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$R/sys"
    mount -t cgroup2 -o nosuid,nodev,noexec cgroup2 "$R/sys/fs/cgroup"
    mount -t tmpfs -o mode=755,nosuid tmpfs "$R/dev"
    for d in null zero full random urandom tty; do
      touch "$R/dev/$d"
      mount --bind "/dev/$d" "$R/dev/$d"
    done
    mkdir -p "$R/dev/pts" "$R/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$R/dev/pts"
    ln -s pts/ptmx "$R/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$R/dev/shm"
    touch "$R/dev/console"
    mount --bind "$2" "$R/dev/console"
    mount -t tmpfs -o mode=755,nosuid,nodev tmpfs "$R/run"
    exec setpriv --bounding-set -sys_time,-sys_module,-sys_rawio,-syslog,-wake_alarm,-audit_control,-audit_read,-audit_write,-mac_admin,-mac_override,-sys_boot,-sys_pacct \
      chroot "$R" /usr/bin/env -i container=talvero-trial /lib/systemd/systemd
  ' trial "$ROOT" "$WORK/console.log"
) >"$WORK/boot.log" 2>&1 &
unshare_pid=$!
for _ in $(seq 100); do
  pid1=$(cat "/proc/$unshare_pid/task/$unshare_pid/children" 2>/dev/null | awk '{print $1}')
  [ -z "$pid1" ] || break
  sleep 0.1
done
[ -n "$pid1" ] || { cat "$WORK/boot.log" >&2; echo "systemd_trial.sh: no PID 1 started" >&2; exit 1; }
inside() { nsenter -t "$pid1" -m -u -i -n -p -C -r -w "$@"; }
state=""
for _ in $(seq 150); do
  state=$(inside systemctl is-system-running 2>/dev/null || true)
  [ "$state" != running ] && [ "$state" != degraded ] || break
  sleep 0.2
done
echo "== systemd $(inside systemctl --version | sed -n '1s/^systemd \([^ ]*\).*/\1/p') is PID 1 of the namespaces (here $pid1): $state"
[ "$state" = running ] || [ "$state" = degraded ] || { cat "$WORK/boot.log" >&2; exit 1; }
inside systemctl --failed --no-legend --plain | sed 's/^/   failed at boot: /'

status=0
log=$WORK/trial.log
: >"$log"
echo "== install"
since=$(date +%s)
inside /usr/local/bin/talvero-schedule install "$NODE" | sed 's/^/   /'
if inside test -f "$NODE/txt/TODAYS.ASC" && inside grep -qaF Call0003, "$NODE/txt/TODAYS.ASC"; then
  echo "   the screens are there when install returns: yes"
else
  echo "   the screens are there when install returns: NO"
  status=1
fi

as_bbs() { inside setpriv --reuid=bbs --regid=bbs --init-groups "$@"; }
echo "== $PAIRS pairs appended, $RENAMES pairs renamed into place, one burst of $BURST"
as_bbs /trial/calls.sh append "$PAIRS" 3 | tee -a "$log" | grep " lost " || true
as_bbs /trial/calls.sh rename "$RENAMES" $((3 + 2 * PAIRS)) | tee -a "$log" | grep " lost " || true
as_bbs /trial/calls.sh burst "$BURST" $((3 + 2 * PAIRS + 2 * RENAMES)) | tee -a "$log"
for kind in append rename; do
  n=$(grep -c "^$kind " "$log" || true)
  [ "$n" -gt 0 ] || continue
  lost=$(grep "^$kind " "$log" | grep -c " lost " || true)
  gaps=$(awk -v k=$kind '$1 == k { print $4 }' "$log" | sort -n | sed -n '1p;$p' | paste -sd-)
  awk -v k=$kind '$1 == k { for (i = 6; i <= 7; i++) if ($i >= 0) print $i }' "$log" | sort -n >"$WORK/latency.$kind"
  m=$(wc -l <"$WORK/latency.$kind")
  at() { sed -n "$1p" "$WORK/latency.$kind"; }
  echo "   $kind: $n pairs ${gaps} ms apart, $lost lost; latency of a call to the screen, ms:" \
    "min $(at 1), median $(at $(((m + 1) / 2))), 95th $(at $(((m * 95 + 99) / 100))), max $(at "$m")"
done
grep -q " lost " "$log" && status=1
grep -q "missing 0$" "$log" || status=1
inside journalctl --since "@$since" -u "$UNIT.service" -u "$UNIT-again.service" -o short-precise --no-pager \
  >"$WORK/journal.txt" || true
echo "   runs: $(grep -cF "Finished $UNIT.service" "$WORK/journal.txt" || true) of $UNIT.service," \
  "$(grep -cF "Finished $UNIT-again.service" "$WORK/journal.txt" || true) of $UNIT-again.service;" \
  "read again for a change during a run: $(grep -c "read again" "$WORK/journal.txt" || true)"

echo "== a failed run, then remove"
inside chmod 0555 "$NODE/txt"
as_bbs /bin/sh -c "cat /trial/records/rec.$(printf %04d $((calls - 1))) >>$NODE/LASTCALL.BBS"
for _ in $(seq 50); do
  inside systemctl is-failed --quiet "$UNIT.service" && break
  sleep 0.1
done
echo "   $UNIT.service after a run that cannot write: $(inside systemctl is-failed "$UNIT.service" || true)"
inside chmod 0755 "$NODE/txt"
inside /usr/local/bin/talvero-schedule remove "$NODE" | sed 's/^/   /'
failed=$(inside systemctl --failed --no-legend --plain)
left=$(inside sh -c "ls /etc/systemd/system | grep '^$UNIT' || true")
echo "   systemctl --failed: ${failed:-nothing}; unit files left: ${left:-none}"
[ -z "$failed" ] && [ -z "$left" ] || status=1

echo "== taking it down"
exit $status
