#!/usr/bin/env bash
# Copy of a 1 GiB file with C: the whole process from start to X, against `cp`
# of the same file to the same disk. Goal: at most 1.1 x the time of `cp`.
#
#   bench/copy/run.sh [path/to/fileward] [WORK_DIR]
#       (defaults build/release/fileward and a new directory in /tmp)
#   SIZE_MB=1024 RUNS=7 bench/copy/run.sh
#
# Both overwrite a copy made before the first timed run, so each run pays the
# same truncation of the old copy; fileward answers the overwrite question.
set -euo pipefail

BIN=${1:-build/release/fileward}
SIZE_MB=${SIZE_MB:-1024}
RUNS=${RUNS:-7}
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")

DIR=$(mktemp -d "${2:-/tmp}/fileward-copy-bench-XXXXXX")
trap 'rm -rf "$DIR"' EXIT
mkdir "$DIR/src" "$DIR/dst"
head -c "$((SIZE_MB * 1024 * 1024))" /dev/urandom > "$DIR/src/big.bin"

# C: is the source directory (its first entry is BIG.BIN), D: the destination.
export FILEWARD_DRIVES="C=$DIR/src,D=$DIR/dst"
FW="cd $DIR/src && printf 'CD:\\\\\rYX' | $BIN > /dev/null"
CP="cp $DIR/src/big.bin $DIR/dst/cp.bin"

# The first runs make the copies the timed runs overwrite, and check them.
set +e
(cd "$DIR/src" && printf 'CD:\\\rX' | "$BIN" > "$DIR/out.txt")
rc=$?
set -e
[[ $rc -eq 1 ]] || { echo "fileward ended with $rc, expected 1" >&2; exit 1; }
grep -q "Copying BIG.BIN" "$DIR/out.txt" || { echo "no Copying line" >&2; exit 1; }
cmp "$DIR/src/big.bin" "$DIR/dst/big.bin"
bash -c "$CP"

median() {  # median of the numbers on stdin
  sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}
# Alternating runs, so that a drift of the machine's speed hits both alike.
fw_times=() cp_times=()
for _ in $(seq "$RUNS"); do
  s=$(date +%s%N); bash -c "$FW" || true; e=$(date +%s%N); fw_times+=($(((e - s) / 1000)))
  s=$(date +%s%N); bash -c "$CP"; e=$(date +%s%N); cp_times+=($(((e - s) / 1000)))
done
cmp "$DIR/src/big.bin" "$DIR/dst/big.bin"
fw_us=$(printf '%s\n' "${fw_times[@]}" | median)
cp_us=$(printf '%s\n' "${cp_times[@]}" | median)

fw_rss=$(cd "$DIR/src" && printf 'CD:\\\rYX' > "$DIR/keys" &&
  /usr/bin/time -v "$BIN" < "$DIR/keys" 2>&1 >/dev/null |
  awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}' || true)  # exit code 1 is X's

awk -v f="$fw_us" -v c="$cp_us" -v n="$SIZE_MB" -v r="$RUNS" -v fr="$fw_rss" 'BEGIN {
  printf "file               %d MiB, %d runs each\n", n, r
  printf "fileward median    %.0f ms\n", f / 1000
  printf "cp median          %.0f ms\n", c / 1000
  printf "ratio              %.2f x   (goal <= 1.1)\n", f / c
  printf "fileward peak RSS  %.1f MB\n", fr / 1024
}'
