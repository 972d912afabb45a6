#!/usr/bin/env bash
# How the codec's cost grows: squeeze and unsqueeze of the first 0.64, 6.4 and
# 64 MiB of the text input (a factor of 10 apart), whole process, beside zstd
# -1 / zstd -d and gzip -1 / gzip -d of the same bytes: the median wall time of
# RUNS runs (in turn, each output deleted before its run) and the peak RSS.
# Usage: bench/squeeze/growth.sh [BUILD_DIR] [WORK_DIR]   (RUNS=N, default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
work=${2:-/tmp/fileward-bench}
runs=${RUNS:-7}
fw=$build/fileward
[ -x "$fw" ] || { echo "no $fw: build it first (make)" >&2; exit 1; }
"$root/bench/squeeze/make_data.sh" "$work"
g=$work/growth
mkdir -p "$g/out"
cd "$g"
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Median wall seconds and peak RSS (KB) of "$@", its output OUT deleted first.
measure() {
  local out=$1 t list=""
  shift
  for _ in $(seq "$runs"); do
    rm -f "$out"
    t=$( { TIMEFORMAT=%3R; time "$@" >/dev/null 2>&1; } 2>&1 )
    list+="$t"$'\n'
  done
  rm -f "$out"
  /usr/bin/time -f %M -o rss.txt "$@" >/dev/null 2>&1
  printf '%s %s' "$(grep . <<<"$list" | median)" "$(cat rss.txt)"
}
printf '%-9s %-14s %9s %9s\n' size command "median s" "rss KB"
for size in 671089 6710886 67108864; do
  head -c "$size" "$work/text.dat" >t.dat
  "$fw" --squeeze t.dat >/dev/null
  zstd -1 -q -f t.dat -o t.zst
  gzip -1 -c t.dat >t.gz
  row() { read -r s r <<<"$(measure "$@")"; printf '%-9s %-14s %9s %9s\n' "$size" "$name" "$s" "$r"; }
  name=--squeeze row t.dqt "$fw" --squeeze t.dat
  name=--unsqueeze row out/t.dat "$fw" --unsqueeze --output "$g/out" t.dqt
  cmp t.dat out/t.dat
  name="zstd -1" row t1.zst zstd -1 -q -f t.dat -o t1.zst
  name="zstd -d" row t.zout zstd -d -q -f t.zst -o t.zout
  name="gzip -1" row t1.gz sh -c 'gzip -1 -c t.dat >t1.gz'
  name="gzip -d" row t.gout sh -c 'gzip -dc t.gz >t.gout'
done
