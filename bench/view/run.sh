#!/usr/bin/env bash
# V paging through a 64 MiB text file to its end with space keys from a pipe,
# output to /dev/null, the whole process, against `expand` of the same file to
# /dev/null (tab expansion over every byte, as the viewer does).
# Goal: at most 1.5 x the time of `expand`.
#
#   bench/view/run.sh [path/to/fileward]     (default build/release/fileward)
#   MIB=64 RUNS=11 bench/view/run.sh
set -euo pipefail

BIN=${1:-build/release/fileward}
MIB=${MIB:-64}
RUNS=${RUNS:-11}
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")

DIR=$(mktemp -d /tmp/fileward-bench-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
mkdir "$DIR/disk"
TEXT=$DIR/disk/text.txt
KEYS=$DIR/keys

# Seeded text: lines of 0 to 14 words, a third of them starting with a TAB and a
# fifth with a TAB before their last word, so the expansion has work to do.
python3 - "$TEXT" "$MIB" <<'PY'
import random, sys
path, mib = sys.argv[1], int(sys.argv[2])
r = random.Random(1)
words = "the quick brown fox jumps over lazy dog file table entry pointer viewer print line tab".split()
size, parts = 0, []
while size < mib * 1024 * 1024:
    line = ("\t" if r.random() < 0.3 else "") + " ".join(r.choice(words) for _ in range(r.randint(0, 14)))
    if r.random() < 0.2:
        line += "\t" + r.choice(words)
    line += "\n"
    parts.append(line)
    size += len(line)
open(path, "w").write("".join(parts)[: mib * 1024 * 1024])
PY
# V, enough spaces for every page (each line, or 79-byte piece, is a line of a
# page), then ESC and X.
python3 - "$TEXT" "$KEYS" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
pieces = sum(len(l) // 79 + 1 for l in data.split(b"\n"))
open(sys.argv[2], "wb").write(b"V" + b" " * (pieces // 21 + 2) + b"\x1bX")
PY

export FILEWARD_DRIVES="C=$DIR/disk"
FW="cd $DIR/disk && exec $BIN < $KEYS > /dev/null"
EX="exec expand $TEXT > /dev/null"

# Check that the run really reaches the end of the file.
set +e
tail=$(cd "$DIR/disk" && "$BIN" < "$KEYS" | tail -c 200)
rc=$?
set -e
grep -q "End of file." <<<"$tail" || { echo "the viewer did not reach the end of the file" >&2; exit 1; }

median() {  # median of the numbers on stdin
  sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}
if command -v hyperfine > /dev/null; then
  json=$DIR/times.json
  hyperfine -i --warmup 1 --runs "$RUNS" --export-json "$json" \
    -n fileward "$FW" -n expand "$EX" > /dev/null
  fw_s=$(python3 -c "import json; print(json.load(open('$json'))['results'][0]['median'])")
  ex_s=$(python3 -c "import json; print(json.load(open('$json'))['results'][1]['median'])")
else
  times() {
    bash -c "$1" || true  # warm-up
    for _ in $(seq "$RUNS"); do
      s=$(date +%s.%N); bash -c "$1" || true; e=$(date +%s.%N)
      echo "$e - $s" | bc -l
    done | median
  }
  fw_s=$(times "$FW")
  ex_s=$(times "$EX")
fi

awk -v f="$fw_s" -v x="$ex_s" -v m="$MIB" 'BEGIN {
  printf "file               %d MiB\n", m
  printf "fileward V median  %.1f ms\n", f * 1000
  printf "expand median      %.1f ms\n", x * 1000
  printf "ratio              %.2f x   (goal <= 1.5)\n", f / x
}'
