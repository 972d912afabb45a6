#!/usr/bin/env bash
# The commands on a network drive whose every round trip is slow: an sshfs
# mount (tests/netdrive/sshfs-pair) of a server in its own network namespace,
# reached through a link that holds each packet back DELAY_MS (default 5) in
# each direction, against the same work by the usual tools on the same mount
# in the same run, and the same rows on the local disk beside them.
#
#   bench/netdrive/run.sh [path/to/fileward] [WORK_DIR]
#   RUNS=3 ROWS="hunt start-up" DELAY_MS=5 WHERE="mount local" bench/netdrive/run.sh
#
#   hunt       H over 10,000 files in 1,000 directories     against find -name
#   copy-to    C of 1,000 files of 4 KiB onto the drive      against cp
#   copy-from  C of 1,000 files of 4 KiB off the drive       against cp
#   delete     D of a tree of 10,000 files (10 x 1,000)      against rm -rf
#   start-up   start-up on a directory of 1,000 entries      against ls -l
#
# The link: the kernel here has no netem, so two vde_switch processes, one
# outside with a tap device and one inside the namespace with its own, are
# joined by `dpipe vde_plug = wirefilter -d DELAY_MS = vde_plug`; wirefilter
# delays the frames of both directions. Every timed run on the mount starts
# on a fresh mount (sshfs caches names and attributes for 20 s, which would
# hide the round trips from the second run on), so each figure is what the
# first look at the files costs; the tree to delete and the directory to copy
# into are made again on the server's side, outside the timed part.
#
# Needs root (a network namespace, tap devices, a FUSE mount) and vde2,
# sshfs and openssh-server, installed from Debian when missing. Prints the
# round trip measured on the link, the load average, and one line a row:
# fileward's median, the anchor's, the median of the per-pair ratios.
set -euo pipefail

BIN=${1:-build/release/fileward}
RUNS=${RUNS:-3}
ROWS=${ROWS:-hunt copy-to copy-from delete start-up}
WHERE=${WHERE:-mount local}
DELAY_MS=${DELAY_MS:-5}
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
HERE=$(cd "$(dirname "$0")" && pwd)
PAIR=$HERE/../../tests/netdrive/sshfs-pair
# Without root there is no namespace to make: said, and left, so that the
# other benchmarks of bench/run-all still run.
if [[ $(id -u) != 0 ]]; then
  echo "netdrive: needs root (a network namespace, tap devices, a mount); not run" >&2
  exit 0
fi

need=()
command -v vde_switch >/dev/null && command -v wirefilter >/dev/null || need+=(vde2)
command -v sshfs >/dev/null || need+=(sshfs)
[[ -x /usr/sbin/sshd ]] || need+=(openssh-server)
if [[ ${#need[@]} -gt 0 ]]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
[[ -e /dev/net/tun ]] || { echo "no /dev/net/tun: no tap devices for the link" >&2; exit 2; }

DIR=$(mktemp -d "${2:-/tmp}/fileward-netdrive-XXXXXX")
NS=fwnet$$
TAP_OUT=fwo$$ TAP_IN=fwi$$
NET=10.$((200 + $$ % 50)).$(($$ % 250)).
OUT_ADDR=${NET}1 IN_ADDR=${NET}2
STATE=$DIR/pair SERVED=$DIR/served MNT=$DIR/pair/mnt LOCAL=$DIR/local
export SSHFS_PAIR_ADDRESS=$IN_ADDR SSHFS_PAIR_NETNS=$NS

cleanup() {
  "$PAIR" stop "$STATE" 2>/dev/null || true
  local f
  for f in "$DIR/dpipe.pid" "$DIR/sw_out.pid" "$DIR/sw_in.pid"; do
    [[ -s $f ]] && kill "$(cat "$f")" 2>/dev/null || true
  done
  ip netns del "$NS" 2>/dev/null || true
  rm -rf "$DIR"
}
trap cleanup EXIT

# The delayed link and the server behind it.
ip netns add "$NS"
ip netns exec "$NS" ip link set lo up
vde_switch -d -s "$DIR/sw_out" -t "$TAP_OUT" -p "$DIR/sw_out.pid"
ip netns exec "$NS" vde_switch -d -s "$DIR/sw_in" -t "$TAP_IN" -p "$DIR/sw_in.pid"
for _ in $(seq 50); do
  ip link show "$TAP_OUT" >/dev/null 2>&1 && ip netns exec "$NS" ip link show "$TAP_IN" \
    >/dev/null 2>&1 && break
  sleep 0.1
done
ip addr add "$OUT_ADDR/30" dev "$TAP_OUT"
ip link set "$TAP_OUT" up
ip netns exec "$NS" ip addr add "$IN_ADDR/30" dev "$TAP_IN"
ip netns exec "$NS" ip link set "$TAP_IN" up
dpipe vde_plug "$DIR/sw_out" = wirefilter -d "$DELAY_MS" = vde_plug "$DIR/sw_in" \
  </dev/null >"$DIR/dpipe.log" 2>&1 &
echo $! >"$DIR/dpipe.pid"
# The round trip: a connect to a closed port, answered by a reset.
rtt=$(python3 - "$IN_ADDR" <<'PY'
import socket, statistics, sys, time
times = []
for i in range(12):
    s = socket.socket()
    s.settimeout(5)
    t = time.perf_counter()
    try:
        s.connect((sys.argv[1], 9))
    except OSError:
        pass
    times.append((time.perf_counter() - t) * 1000)
    s.close()
print("%.2f" % statistics.median(times[2:]))
PY
)
mkdir -p "$SERVED" "$LOCAL"
"$PAIR" start "$STATE" "$SERVED" >/dev/null
echo "link: $DELAY_MS ms each way, round trip measured $rtt ms; $(nproc) cores," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"

remount() { echo "$PAIR mount $STATE"; }

# row NAME WHERE 'fileward command' 'anchor command' [setup]: one line. On the
# local disk (and on the mount too with CHECK=1) fileward first runs once
# alone, and the row's check must hold after it: the keys did the work.
row() {
  local name=$1 where=$2
  shift 2
  if [[ $where == local || ${CHECK:-0} == 1 ]]; then
    sh -c "${3:-true}"
    sh -c "exec $1" >/dev/null 2>&1 || true
    worked "$name" || { echo "$name on the $where: fileward did not do the work" >&2; exit 1; }
  fi
  local cold=0
  [[ $where == mount ]] && cold=1
  read -r fw _ an _ ratio < <(PAIRS_COLD=$cold python3 "$HERE/../growth/pairs.py" "$RUNS" "$@")
  printf '%-10s %-6s fileward %9.1f ms   anchor %9.1f ms   ratio %.2f   (load %s)\n' \
    "$name" "$where" "$(bc -l <<<"$fw * 1000")" "$(bc -l <<<"$an * 1000")" "$ratio" \
    "$(cut -d' ' -f1 /proc/loadavg)"
}

# The files each row works on, made once on the server's side and on the
# local disk: the same bytes in both places.
make_files() {
  local root=$1
  python3 "$HERE/../hunt/make_tree.py" "$root/tree" 10 10
  head -c 4096 /dev/urandom >"$DIR/block"
  mkdir -p "$root/src" "$root/wide" "$root/c" "$root/s" "$root/hc"
  for i in $(seq 0 999); do cp "$DIR/block" "$root/src/f$i.dat"; done
  for d in $(seq 0 9); do
    mkdir "$root/wide/d$d"
    (cd "$root/wide/d$d" && seq -f 'f%06g.dat' 0 999 | xargs touch)
  done
  (cd "$root/s" && seq -f 'f%07g.txt' 1 1000 | xargs touch)
  touch "$root/hc/here.txt"
}
# Whether the work of the row just run is done ($back and $top as set below).
worked() {
  case $1 in
    copy-to) [[ $(find "$back/dst" -name 'f*.dat' -size 4k | wc -l) == 1000 ]] ;;
    copy-from) [[ $(find "$DIR/into" -name 'f*.dat' -size 4k | wc -l) == 1000 ]] ;;
    delete) [[ ! -e $back/c/tree ]] ;;
    *) true ;;
  esac
}
make_files "$SERVED"
make_files "$LOCAL"

for where in $WHERE; do
  if [[ $where == mount ]]; then
    top=$MNT again="; $(remount)"
  else
    top=$LOCAL again=
  fi
  # Where the program's own work and the anchor's is reset: the server's side
  # of the files for the mount, so that no reset pays the round trips.
  back=$([[ $where == mount ]] && echo "$SERVED" || echo "$LOCAL")
  for r in $ROWS; do
    case $r in
      hunt)
        printf 'HNOMATCH.ZZZ\rD' >"$DIR/keys.hunt"
        FILEWARD_DRIVES="C=$top/hc,D=$top/tree" row hunt "$where" \
          "sh -c 'cd $top/hc && exec $BIN < $DIR/keys.hunt'" "find $top/tree -name NOMATCH.ZZZ" \
          "true$again"
        ;;
      copy-to)
        printf 'MCD:\\\rUNX' >"$DIR/keys.copy"
        FILEWARD_DRIVES="C=$LOCAL/src,D=$top/dst" row copy-to "$where" \
          "sh -c 'cd $LOCAL/src && exec $BIN < $DIR/keys.copy'" "cp $LOCAL/src/* $top/dst/" \
          "rm -rf $back/dst && mkdir $back/dst && touch -d '1 hour ago' $back/dst$again"
        ;;
      copy-from)
        printf 'MCD:\\\rUNX' >"$DIR/keys.copy"
        FILEWARD_DRIVES="C=$top/src,D=$DIR/into" row copy-from "$where" \
          "sh -c 'cd $top/src && exec $BIN < $DIR/keys.copy'" "cp $top/src/* $DIR/into/" \
          "rm -rf $DIR/into && mkdir $DIR/into && touch -d '1 hour ago' $DIR/into$again"
        ;;
      delete)
        printf 'FTREE\rDYYX' >"$DIR/keys.delete"
        FILEWARD_DRIVES="C=$top/c" row delete "$where" \
          "sh -c 'cd $top/c && exec $BIN < $DIR/keys.delete'" "rm -rf $top/c/tree" \
          "rm -rf $back/c/tree && cp -al $back/wide $back/c/tree$again"
        ;;
      start-up)
        printf 'X' >"$DIR/keys.start"
        FILEWARD_DRIVES="C=$top/s" row start-up "$where" \
          "sh -c 'cd $top/s && exec $BIN < $DIR/keys.start'" "ls -l $top/s" "true$again"
        ;;
      *)
        echo "unknown row $r" >&2
        exit 2
        ;;
    esac
  done
done
