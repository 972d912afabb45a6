#!/usr/bin/env bash
# Times squeezing and unsqueezing 64 MiB of text and 64 MiB of mixed binary,
# whole process, against zstd -1 / zstd -d / gzip -d on the same inputs, in
# interleaved rounds (each round runs every command once, in turn, so a change in
# the machine's speed hits all of them alike), and reports medians, the median of
# the per-round ratios, and peak RSS. Every command writes a real file in the
# work directory; each command's output of the round before is deleted just
# before it runs, outside the timed part, so every command creates a new file
# (none pays for truncating or replacing an old one).
# Usage: bench/squeeze/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR: a release build holding fileward and bench/codec_bench
#              (default build/release)
#   WORK_DIR:  where the inputs and outputs go (default /tmp/fileward-bench)
#   RUNS=N     rounds (default 11)
#   PIN=CPU    run every command pinned to that one processor (taskset -c CPU),
#              so that no helper thread of any side runs beside its main one
# With FILEWARD_BENCH_CORE=1 the codec core is timed through a small driver
# (bench/squeeze/codec_bench.cpp, built by CMake) instead of the fileward binary.
set -euo pipefail
# Pinned: the script itself, so every command it starts inherits the one CPU.
if [ -n "${PIN:-}" ] && [ -z "${FILEWARD_BENCH_PINNED:-}" ]; then
  FILEWARD_BENCH_PINNED=1 exec taskset -c "$PIN" "$0" "$@"
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
work=${2:-/tmp/fileward-bench}
runs=${RUNS:-11}
"$root/bench/squeeze/make_data.sh" "$work"
cd "$work"

if [ "${FILEWARD_BENCH_CORE:-0}" = 1 ]; then
  cb=$build/bench/codec_bench
  [ -x "$cb" ] || { echo "no $cb: build it first (make)" >&2; exit 1; }
  sq() { "${pre[@]}" "$cb" squeeze "$1.dat" "$1.dqt"; }
  usq() { "${pre[@]}" "$cb" unsqueeze "$1.dqt" "out/$1.dat"; }
else
  fw=$build/fileward
  [ -x "$fw" ] || { echo "no $fw: build it first (make)" >&2; exit 1; }
  sq() { "${pre[@]}" "$fw" --squeeze "$1.dat" >/dev/null; }
  # The squeezed file restores to its stored name, so into a directory of its own.
  usq() { "${pre[@]}" "$fw" --unsqueeze --output "$work/out" "$1.dqt" >/dev/null; }
fi
mkdir -p out
z1() { zstd -1 -q -f "$1.dat" -o "$1.dat.zst"; }
zd() { zstd -d -q -f "$1.dat.zst" -o "$1.zout"; }
gd() { gzip -dc "$1.dat.gz" >"$1.gout"; }
steps=(sq usq z1 zd gd)
# What each step writes, deleted before its timed run.
output_of() {
  case $1 in
    sq) echo "$2.dqt" ;;
    usq) echo "out/$2.dat" ;;
    z1) echo "$2.dat.zst" ;;
    zd) echo "$2.zout" ;;
    gd) echo "$2.gout" ;;
  esac
}

# Wall seconds of one run of "$@", from bash's own clock.
wall() {
  local TIMEFORMAT=%3R t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  echo "$t"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Peak RSS in KB of step "$1" on input "$2", of the command itself (not a shell).
pre=()
rss() {
  pre=(/usr/bin/time -f %M -o "$work/rss.txt")
  "$1" "$2"
  pre=()
  cat "$work/rss.txt"
}

printf '%-7s %-10s %8s %8s %8s %9s\n' input step median min max "rss KB"
for kind in text binary; do
  # Inputs for the decompressors, and a check that the round trip is exact.
  z1 "$kind"
  gzip -1 -c "$kind.dat" >"$kind.dat.gz"
  sq "$kind"
  usq "$kind"
  cmp "$kind.dat" "out/$kind.dat"
  declare -A times=()
  for _ in $(seq "$runs"); do
    for step in "${steps[@]}"; do
      rm -f "$(output_of "$step" "$kind")"
      times[$step]+="$(wall "$step" "$kind") "
    done
  done
  declare -A med=()
  for step in "${steps[@]}"; do
    list=$(tr ' ' '\n' <<<"${times[$step]}" | grep .)
    med[$step]=$(median <<<"$list")
    m=""
    if [ "$step" = sq ] || [ "$step" = usq ]; then m=$(rss "$step" "$kind"); fi
    printf '%-7s %-10s %8s %8s %8s %9s\n' "$kind" "$step" "${med[$step]}" \
      "$(sort -n <<<"$list" | head -1)" "$(sort -n <<<"$list" | tail -1)" "$m"
  done
  # The median of the per-round ratios: each pair ran side by side.
  ratio() {
    paste -d' ' <(tr ' ' '\n' <<<"${times[$1]}" | grep .) <(tr ' ' '\n' <<<"${times[$2]}" | grep .) |
      awk '{printf "%.4f\n", $1 / $2}' | median
  }
  printf '%-7s squeeze/zstd-1 %s  unsqueeze/zstd-d %s  unsqueeze/gzip-d %s  size %s -> %s\n' \
    "$kind" "$(ratio sq z1)" "$(ratio usq zd)" "$(ratio usq gd)" "$(stat -c %s "$kind.dat")" \
    "$(stat -c %s "$kind.dqt")"
  unset times med
done
