#!/usr/bin/env bash
# Start-up: the whole process from start to the first entry line and X, on a
# directory of 1,000 and one of 100,000 empty files, against `ls -f` of the same
# directory, in interleaved pairs (bench/growth/pairs.py: medians, the median of
# the per-pair ratios, peak RSS).
# Goals: at most 1.5 x `ls -f` at 1,000 entries, 1.2 x at 100,000; peak RSS at
# most 8 MB.
#
# Like for like: each command is one process started the same way, fileward
# given the directory as its start path and the X from a file, `ls -f` the
# directory as its argument. (Before 2026-12-21 fileward was started through a
# second shell, `sh -c 'cd DIR && exec fileward < keys'`, which charged it one
# more shell start than its anchor; OLD_WAY=1 times it that way.)
#
#   bench/startup/run.sh [path/to/fileward]     (default build/release/fileward)
#   ENTRIES="1000 100000" RUNS=31 bench/startup/run.sh
set -euo pipefail

BIN=${1:-build/release/fileward}
ENTRIES=${ENTRIES:-1000 100000}
RUNS=${RUNS:-31}
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
HERE=$(cd "$(dirname "$0")" && pwd)

DIR=$(mktemp -d /tmp/fileward-bench-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
printf X > "$DIR/keys"

for n in $ENTRIES; do
  rm -rf "$DIR/big"
  mkdir "$DIR/big"
  # Names that are already legal 8.3 names, so the name view keeps them.
  (cd "$DIR/big" && seq -f 'f%07g.txt' 1 "$n" | xargs touch)
  export FILEWARD_DRIVES="C=$DIR/big"

  # Check that the run really reads the directory and ends with exit code 1.
  set +e
  out=$("$BIN" "$DIR/big" < "$DIR/keys" 2>/dev/null)
  rc=$?
  set -e
  [[ $rc -eq 1 ]] || { echo "fileward ended with $rc, expected 1" >&2; exit 1; }
  shown=$((n < 1024 ? n : 1024))  # the table holds at most 1,024 entries
  grep -q "Number of files: $shown\b" <<<"$out" || { echo "unexpected output" >&2; exit 1; }

  if [[ ${OLD_WAY:-0} == 1 ]]; then
    FW="sh -c 'cd $DIR/big && exec $BIN < $DIR/keys'"
  else
    FW="$BIN $DIR/big < $DIR/keys"
  fi
  read -r fw fw_rss ls ls_rss ratio < <(python3 "$HERE/../growth/pairs.py" "$RUNS" "$FW" "ls -f $DIR/big")
  awk -v f="$fw" -v l="$ls" -v fr="$fw_rss" -v lr="$ls_rss" -v r="$ratio" -v n="$n" 'BEGIN {
    printf "%7d entries: fileward %6.2f ms %4.1f MB   ls -f %6.2f ms %4.1f MB   ratio %.2f\n",
           n, f * 1000, fr, l * 1000, lr, r
  }'
done
