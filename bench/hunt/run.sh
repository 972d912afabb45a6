#!/usr/bin/env bash
# H (hunt) as the whole process, with a pattern that matches nothing, so the walk
# reads every directory of the drive and asks nothing:
#   1. over a drive mapped to /usr, against `find /usr -name PATTERN`;
#      goals: at most 1.5 x find's time, peak RSS at most 16 MB;
#   2. over a generated tree of 1,000,000 files in 10,000 directories;
#      goal: peak RSS at most 32 MB.
#
#   bench/hunt/run.sh [path/to/fileward]     (default build/release/fileward)
#   RUNS=11 TREE=/tmp/hunt-tree bench/hunt/run.sh   (TREE is kept when given)
set -euo pipefail

BIN=${1:-build/release/fileward}
RUNS=${RUNS:-11}
PATTERN=NOMATCH.ZZZ
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
HERE=$(cd "$(dirname "$0")" && pwd)

WORK=$(mktemp -d /tmp/fileward-hunt-XXXXXX)
cleanup() { rm -rf "$WORK"; [[ -n ${MADE_TREE:-} ]] && rm -rf "$TREE"; true; }
trap cleanup EXIT
# C: holds one entry, so that H may run; D: is the drive hunted.
mkdir "$WORK/c" && touch "$WORK/c/here.txt"
printf 'H%s\rD' "$PATTERN" > "$WORK/keys"

# hunt DIR: runs fileward hunting on D: = DIR (the end of the keys ends it).
cat > "$WORK/hunt" <<SH
#!/bin/sh
cd "$WORK/c" && FILEWARD_DRIVES="C=$WORK/c,D=\$1" exec "$BIN" < "$WORK/keys" > /dev/null
SH
chmod +x "$WORK/hunt"

check() {  # the walk must have run to its end
  local out
  out=$(cd "$WORK/c" && FILEWARD_DRIVES="C=$WORK/c,D=$1" "$BIN" < "$WORK/keys" || true)
  grep -q "File not found." <<<"$out" || { echo "hunt over $1 did not end as expected" >&2; exit 1; }
}

median() {
  sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}
seconds() {  # median wall seconds of RUNS runs of the command line $1
  if command -v hyperfine > /dev/null; then
    hyperfine -i -N --warmup 1 --runs "$RUNS" --export-json "$WORK/t.json" "$1" > /dev/null
    python3 -c "import json; print(json.load(open('$WORK/t.json'))['results'][0]['median'])"
  else
    bash -c "$1" > /dev/null 2>&1 || true  # warm-up
    for _ in $(seq "$RUNS"); do
      s=$(date +%s.%N); bash -c "$1" > /dev/null 2>&1 || true; e=$(date +%s.%N)
      echo "$e - $s" | bc -l
    done | median
  fi
}
rss_mb() {  # peak RSS of the command line $1, in MB (fileward's X and end of keys exit with 1)
  { /usr/bin/time -v bash -c "exec $1" 2>&1 >/dev/null || true; } |
    awk -F: '/Maximum resident/ {gsub(/ /,"",$2); printf "%.1f", $2 / 1024}'
}

check /usr
fw_s=$(seconds "$WORK/hunt /usr")
find_s=$(seconds "find /usr -name $PATTERN")
fw_rss=$(rss_mb "$WORK/hunt /usr")
find_rss=$(rss_mb "find /usr -name $PATTERN")

if [[ -z ${TREE:-} ]]; then
  TREE=$WORK/tree
  MADE_TREE=
fi
[[ -d $TREE ]] || python3 "$HERE/make_tree.py" "$TREE"
check "$TREE"
tree_s=$(seconds "$WORK/hunt $TREE")
tree_find_s=$(seconds "find $TREE -name $PATTERN")
tree_rss=$(rss_mb "$WORK/hunt $TREE")
files=$(find "$TREE" -type f | wc -l)
dirs=$(find "$TREE" -mindepth 1 -type d | wc -l)

awk -v f="$fw_s" -v g="$find_s" -v fr="$fw_rss" -v gr="$find_rss" -v t="$tree_s" \
    -v tg="$tree_find_s" -v tr="$tree_rss" -v nf="$files" -v nd="$dirs" 'BEGIN {
  printf "/usr: H median        %.3f s\n", f
  printf "/usr: find median     %.3f s\n", g
  printf "/usr: ratio           %.2f x   (goal <= 1.5)\n", f / g
  printf "/usr: H peak RSS      %.1f MB  (goal <= 16)\n", fr
  printf "/usr: find peak RSS   %.1f MB\n", gr
  printf "tree: %d files in %d directories\n", nf, nd
  printf "tree: H median        %.3f s   (find %.3f s, %.2f x)\n", t, tg, t / tg
  printf "tree: H peak RSS      %.1f MB  (goal <= 32)\n", tr
}'
