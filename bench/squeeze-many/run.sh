#!/usr/bin/env bash
# Squeezes many files at once: COUNT files (default 1,000) of 64 KiB to 4 MiB
# (sizes spread evenly on a log scale, so as many below 512 KiB as above; cut
# from the squeeze bench's text and binary inputs, every other file of each),
# squeezed by one `fileward --squeeze` run, once with -j 1 and once with its
# default (one file at once for each processor), against `gzip -1` of the same
# files in parallel (`xargs -P` with one process for each processor, 8 files
# a process). Rounds in turn, each output deleted before its run outside the
# timing; medians of wall time and the medians of the per-round ratios. It
# first checks that -j 1 and the default give the same bytes.
# Usage: bench/squeeze-many/run.sh [BUILD_DIR] [WORK_DIR]
#   RUNS=N (default 5), COUNT=N (default 1000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
work=${2:-/tmp/fileward-bench}
runs=${RUNS:-5}
count=${COUNT:-1000}
fw=$build/fileward
[ -x "$fw" ] || { echo "no $fw: build it first (make)" >&2; exit 1; }
"$root/bench/squeeze/make_data.sh" "$work"
many=$work/many
cores=$(nproc)
if [ ! -f "$many/.made-$count" ]; then
  rm -rf "$many"
  mkdir -p "$many/in"
  awk -v n="$count" 'BEGIN { srand(21); for (i = 0; i < n; i++)
      printf "%d %d\n", i, int(65536 * exp(log(64) * rand())) }' |
    while read -r i size; do
      src=$work/text.dat; [ $((i % 2)) = 1 ] && src=$work/binary.dat
      name=$(printf 'f%04d.%s' "$i" "$([ $((i % 2)) = 1 ] && echo bin || echo txt)")
      # From a place of its own in the input, so no two files are alike.
      skip=$(( (i * 7919 * 4096) % (64 * 1024 * 1024 - size) / 4096 ))
      dd if="$src" of="$many/in/$name" bs=4096 skip="$skip" count=$(( (size + 4095) / 4096 )) \
        status=none
      truncate -s "$size" "$many/in/$name"
    done
  touch "$many/.made-$count"
fi
cd "$many/in"
echo "$(ls | wc -l) files, $(du -sb . | cut -f1) bytes, $cores processors"
mkdir -p ../j1 ../jn
clean() { rm -rf ../j1/* ../jn/*; rm -f ./*.gz; }
j1() { "$fw" --squeeze -j 1 --output "$many/j1" -- * >/dev/null; }
jn() { "$fw" --squeeze --output "$many/jn" -- * >/dev/null; }
gz() { printf '%s\0' * | xargs -0 -P "$cores" -n 8 gzip -1 -k -f; }
clean
j1
jn
diff -r ../j1 ../jn >/dev/null || { echo "-j 1 and the default differ" >&2; exit 1; }
wall() {
  local TIMEFORMAT=%3R t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  echo "$t"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
declare -A times=()
for _ in $(seq "$runs"); do
  for step in j1 jn gz; do
    clean
    times[$step]+="$(wall "$step") "
  done
done
clean
for step in j1 jn gz; do
  printf '%-3s median %s s\n' "$step" "$(tr ' ' '\n' <<<"${times[$step]}" | grep . | median)"
done
ratio() {
  paste -d' ' <(tr ' ' '\n' <<<"${times[$1]}" | grep .) <(tr ' ' '\n' <<<"${times[$2]}" | grep .) |
    awk '{printf "%.4f\n", $1 / $2}' | median
}
echo "default / -j 1: $(ratio jn j1)   default / gzip -1 (xargs -P $cores): $(ratio jn gz)"
