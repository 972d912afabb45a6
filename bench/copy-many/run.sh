#!/usr/bin/env bash
# C of many small files (MULTI-FILE mode, the untagged set, no verification),
# the whole process from start to X, against `cp` of the same files. Three
# destinations: an empty directory left alone for an hour (settled: its time
# stamp is well in the past), a directory made just before the copy (its time
# stamp is as new as can be), and a directory already holding BIG entries.
# Goals: at most 1.1 x the time of `cp` into the settled directory, 1.2 x into
# the other two.
#
#   bench/copy-many/run.sh [path/to/fileward] [WORK_DIR]
#   FILES=2000 BIG=100000 RUNS=5 bench/copy-many/run.sh
set -euo pipefail
. "$(dirname "$0")/../lib.sh"

BIN=$(fileward_binary "${1:-}")
FILES=${FILES:-2000}
BIG=${BIG:-100000}
RUNS=${RUNS:-5}

DIR=$(mktemp -d "${2:-/tmp}/fileward-copy-many-bench-XXXXXX")
trap 'rm -rf "$DIR"' EXIT
# The table holds 1,024 entries: the files lie in two directories, A and B,
# copied one after the other.
mkdir -p "$DIR/src/a" "$DIR/src/b" "$DIR/full"
head -c 4096 /dev/urandom > "$DIR/block"
for i in $(seq -f "%05g" 1 "$FILES"); do
  cp "$DIR/block" "$DIR/src/$([[ $((10#$i % 2)) -eq 0 ]] && echo a || echo b)/f$i.dat"
done
(cd "$DIR/full" && seq -f "e%06g.dat" 1 "$BIG" | xargs touch)

# Makes the destination `kind` at $DIR/dst afresh, then times `cmd`; microseconds.
timed() {
  local kind=$1 cmd=$2
  rm -rf "$DIR/dst"
  if [[ $kind == settled ]]; then
    mkdir "$DIR/dst"
    touch -d '1 hour ago' "$DIR/dst"
  elif [[ $kind == fresh ]]; then
    mkdir "$DIR/dst"
  else
    cp -al "$DIR/full" "$DIR/dst"
    touch "$DIR/dst"  # changed just now, as a directory the user is filling
  fi
  local us n
  us=$(time_us "$cmd")
  n=$(find "$DIR/dst" -name 'f*.dat' | wc -l)
  [[ $n -eq $FILES ]] || { echo "$n of $FILES files copied by: $cmd" >&2; exit 1; }
  echo "$us"
}

export FILEWARD_DRIVES="C=$DIR/src,D=$DIR/dst"
FW="cd $DIR/src/a && printf 'MCD:\\\\\rUNLC:\\\\B\rCD:\\\\\rUNX' | $BIN"
CP="cp $DIR/src/a/*.dat $DIR/src/b/*.dat $DIR/dst/"
for kind in settled fresh full; do
  fw_times=() cp_times=()
  for _ in $(seq "$RUNS"); do
    fw_times+=("$(timed "$kind" "$FW")")
    cp_times+=("$(timed "$kind" "$CP")")
  done
  fw_us=$(printf '%s\n' "${fw_times[@]}" | median)
  cp_us=$(printf '%s\n' "${cp_times[@]}" | median)
  awk -v k="$kind" -v f="$fw_us" -v c="$cp_us" -v n="$RUNS" -v files="$FILES" -v big="$BIG" 'BEGIN {
    what = k == "settled" ? "into a settled directory" : k == "fresh" ? "into a new directory" : "into one of " big " entries"
    goal = k == "settled" ? "1.1" : "1.2"
    printf "%d files of 4 KiB %-26s fileward %8.1f ms   cp %8.1f ms   ratio %.2f x (goal <= %s), %d runs\n",
           files, what, f / 1000, c / 1000, f / c, goal, n
  }'
done
