#!/usr/bin/env bash
# Start-up on a 100,000-entry directory: the whole process from start to the
# first entry line and X, against `ls -f` of the same directory.
# Goals: at most 2 x the time of `ls -f`, peak RSS at most 8 MB.
#
#   bench/startup/run.sh [path/to/fileward]     (default build/release/fileward)
#   ENTRIES=100000 RUNS=20 bench/startup/run.sh
set -euo pipefail

BIN=${1:-build/release/fileward}
ENTRIES=${ENTRIES:-100000}
RUNS=${RUNS:-20}
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")

DIR=$(mktemp -d /tmp/fileward-bench-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
mkdir "$DIR/big"
# Names that are already legal 8.3 names, so the name view keeps them.
(cd "$DIR/big" && seq -f 'f%07g.txt' 1 "$ENTRIES" | xargs touch)

export FILEWARD_DRIVES="C=$DIR/big"
FW="cd $DIR/big && printf X | $BIN > /dev/null"
LS="ls -f $DIR/big > /dev/null"

# Check that the run really reads the directory and ends with exit code 1.
set +e
out=$(cd "$DIR/big" && printf X | "$BIN")
rc=$?
set -e
[[ $rc -eq 1 ]] || { echo "fileward ended with $rc, expected 1" >&2; exit 1; }
shown=$((ENTRIES < 1024 ? ENTRIES : 1024))  # the table holds at most 1,024 entries
grep -q "Number of files: $shown\b" <<<"$out" || { echo "unexpected output" >&2; exit 1; }

median() {  # median of the numbers on stdin
  sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}

if command -v hyperfine > /dev/null; then
  json=$DIR/times.json
  # -i: fileward ends with exit code 1 after X, as it should.
  hyperfine -i --warmup 3 --runs "$RUNS" --export-json "$json" \
    -n fileward "$FW" -n "ls -f" "$LS" > /dev/null
  fw_s=$(python3 -c "import json,sys; print(json.load(open('$json'))['results'][0]['median'])")
  ls_s=$(python3 -c "import json,sys; print(json.load(open('$json'))['results'][1]['median'])")
else
  times() {
    for _ in $(seq "$RUNS"); do
      s=$(date +%s.%N); bash -c "$1"; e=$(date +%s.%N)
      echo "$e - $s" | bc -l
    done | median
  }
  fw_s=$(times "$FW")
  ls_s=$(times "$LS")
fi

rss_kb() {
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v bash -c "$1" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}'
  else
    echo "?"
  fi
}
# The RSS of the fileward process itself, measured on it directly.
fw_rss=$(cd "$DIR/big" && printf X > "$DIR/x" && /usr/bin/time -v "$BIN" < "$DIR/x" 2>&1 >/dev/null |
  awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}' || true)  # exit code 1 is X's
ls_rss=$(rss_kb "ls -f $DIR/big")

awk -v f="$fw_s" -v l="$ls_s" -v fr="$fw_rss" -v lr="$ls_rss" -v n="$ENTRIES" 'BEGIN {
  printf "entries            %d\n", n
  printf "fileward median    %.2f ms\n", f * 1000
  printf "ls -f median       %.2f ms\n", l * 1000
  printf "ratio              %.2f x   (goal <= 2)\n", f / l
  printf "fileward peak RSS  %.1f MB  (goal <= 8)\n", fr / 1024
  printf "ls -f peak RSS     %.1f MB\n", lr / 1024
}'
