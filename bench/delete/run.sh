#!/usr/bin/env bash
# D of a directory tree with its files (SINGLE-FILE mode: D, Y, "has files in
# it" Y), the whole process from start to X, against `rm -rf` of the same tree.
# Two trees: a wide one (FILES files of 1 byte in directories of 1,000) and a
# chain DEPTH directories deep (deeper than a host path can name).
# Goals: wide <= 1.1 x `rm -rf`, chain <= 1.5 x `rm -rf`.
#
#   bench/delete/run.sh [path/to/fileward] [WORK_DIR]
#   FILES=100000 DEPTH=3000 RUNS=5 bench/delete/run.sh
#
# Each run deletes a fresh copy of the tree, made before the timed run (the
# wide one by hard-linking the files of a template with `cp -al`), so both pay
# for the same unlinks and neither for the making.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"

BIN=$(fileward_binary "${1:-}")
FILES=${FILES:-100000}
DEPTH=${DEPTH:-3000}
RUNS=${RUNS:-5}

DIR=$(mktemp -d "${2:-/tmp}/fileward-delete-bench-XXXXXX")
trap 'rm -rf "$DIR"' EXIT
mkdir "$DIR/wide" "$DIR/c"
for ((d = 0; d < (FILES + 999) / 1000; d++)); do
  mkdir "$DIR/wide/d$d"
  (cd "$DIR/wide/d$d" && seq -f "f%06g.dat" 0 $((FILES / ((FILES + 999) / 1000) - 1)) |
    xargs touch)
done
# A chain deeper than a host path can name is made through handles (`cp -a`
# cannot copy it).
make_chain() {
  python3 - "$1" "$DEPTH" <<'PY'
import os, sys
os.mkdir(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(int(sys.argv[2])):
    os.mkdir("d", dir_fd=fd)
    sub = os.open("d", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = sub
os.close(os.open("leaf.txt", os.O_WRONLY | os.O_CREAT, dir_fd=fd))
PY
}

# One timed run of `cmd` on a fresh copy of `tree` at $DIR/c/tree; microseconds.
timed() {
  local tree=$1 cmd=$2 us
  [[ ! -e $DIR/c/tree ]] || { echo "a tree was left from the run before" >&2; exit 1; }
  if [[ $tree == chain ]]; then make_chain "$DIR/c/tree"; else cp -al "$DIR/$tree" "$DIR/c/tree"; fi
  sync -f "$DIR/c" 2>/dev/null || true
  us=$(time_us "$cmd")
  [[ ! -e $DIR/c/tree ]] || { echo "the tree was not deleted whole by: $cmd" >&2; exit 1; }
  echo "$us"
}

export FILEWARD_DRIVES="C=$DIR/c"
FW="cd $DIR/c && printf 'FTREE\rDYYX' | $BIN"
RM="rm -rf $DIR/c/tree"
for tree in wide chain; do
  fw_times=() rm_times=()
  for _ in $(seq "$RUNS"); do
    fw_times+=("$(timed "$tree" "$FW")")
    rm_times+=("$(timed "$tree" "$RM")")
  done
  fw_us=$(printf '%s\n' "${fw_times[@]}" | median)
  rm_us=$(printf '%s\n' "${rm_times[@]}" | median)
  awk -v t="$tree" -v f="$fw_us" -v r="$rm_us" -v n="$RUNS" -v files="$FILES" -v depth="$DEPTH" 'BEGIN {
    what = t == "wide" ? files " files" : "a chain " depth " deep"
    goal = t == "wide" ? 1.1 : 1.5
    printf "%-6s %-22s fileward %8.1f ms   rm -rf %8.1f ms   ratio %.2f x (goal <= %.1f), %d runs\n",
           t, what, f / 1000, r / 1000, f / r, goal, n
  }'
done
