#!/usr/bin/env bash
# Times squeezing and unsqueezing 64 MiB of text and 64 MiB of mixed binary,
# whole process, against zstd -1 / zstd -d / gzip -d on the same inputs, and
# reports peak RSS. Usage: bench/squeeze/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR: a release build holding fileward and bench/codec_bench
#              (default build/release)
#   WORK_DIR:  where the inputs and outputs go (default /tmp/fileward-bench)
# With FILEWARD_BENCH_CORE=1 the codec core is timed through a small driver
# (bench/squeeze/codec_bench.cpp, built by CMake) instead of the fileward binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
work=${2:-/tmp/fileward-bench}
runs=${RUNS:-5}
"$root/bench/squeeze/make_data.sh" "$work"

if [ "${FILEWARD_BENCH_CORE:-0}" = 1 ]; then
  cb=$build/bench/codec_bench
  [ -x "$cb" ] || { echo "no $cb: build it first (make)" >&2; exit 1; }
  sq() { "$cb" squeeze "$1" "$1.sq"; }
  usq() { "$cb" unsqueeze "$1.sq" "$1.out"; }
else
  fw=$build/fileward
  [ -x "$fw" ] || { echo "no $fw: build it first (make)" >&2; exit 1; }
  # The squeezed name of X.DAT is X.DQT; unsqueezing restores X.DAT, so the
  # restored copy goes to its own directory.
  mkdir -p "$work/out"
  sq() { "$fw" --squeeze "$1" >/dev/null; }
  usq() { "$fw" --unsqueeze --output "$work/out" "${1%.dat}.dqt" >/dev/null; }
fi
export -f sq usq
export fw work 2>/dev/null || true

median() {  # median wall time in seconds of running "$@" $runs times
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
rss() {  # peak RSS in KB
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

printf '%-7s %-22s %9s %9s\n' input step seconds "rss KB"
for kind in text binary; do
  f=$work/$kind.dat
  zstd -1 -q -f "$f" -o "$f.zst"
  gzip -1 -c "$f" >"$f.gz"
  sq "$f"
  usq "$f"
  if [ "${FILEWARD_BENCH_CORE:-0}" = 1 ]; then cmp "$f" "$f.out"; else cmp "$f" "$work/out/$kind.dat"; fi
  t_sq=$(median sq "$f");             m_sq=$(rss bash -c "sq $f")
  t_usq=$(median usq "$f");           m_usq=$(rss bash -c "usq $f")
  t_z1=$(median zstd -1 -q -f "$f" -o "$f.zst")
  t_zd=$(median zstd -d -q -f "$f.zst" -o "$f.zout")
  t_gd=$(median sh -c "gzip -dc '$f.gz' >'$f.gout'")
  printf '%-7s %-22s %9s %9s\n' "$kind" "squeeze" "$t_sq" "$m_sq"
  printf '%-7s %-22s %9s %9s\n' "$kind" "unsqueeze" "$t_usq" "$m_usq"
  printf '%-7s %-22s %9s\n' "$kind" "zstd -1" "$t_z1"
  printf '%-7s %-22s %9s\n' "$kind" "zstd -d" "$t_zd"
  printf '%-7s %-22s %9s\n' "$kind" "gzip -d" "$t_gd"
  printf '%-7s squeeze/zstd-1 %.2f  unsqueeze/zstd-d %.2f  unsqueeze/gzip-d %.2f  size %s -> %s\n' \
    "$kind" "$(echo "$t_sq / $t_z1" | bc -l)" "$(echo "$t_usq / $t_zd" | bc -l)" \
    "$(echo "$t_usq / $t_gd" | bc -l)" "$(stat -c %s "$f")" \
    "$(stat -c %s "$( [ "${FILEWARD_BENCH_CORE:-0}" = 1 ] && echo "$f.sq" || echo "${f%.dat}.dqt")")"
done
