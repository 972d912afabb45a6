#!/usr/bin/env bash
# How each command's cost grows: every row at three sizes a factor of 10 apart,
# the whole process against its anchor in interleaved pairs (pairs.py: RUNS
# pairs after a warm-up, medians, the median of the per-pair ratios, peak RSS
# of one more run of each under /usr/bin/time).
#
#   start-up         1,000 / 10,000 / 100,000 entries        against ls -f
#   copy-big         C of one file of 10 / 100 / 1,000 MiB    against cp
#   copy-many        C of 200 / 2,000 / 20,000 files of 4 KiB against cp
#   delete           D of a tree of 1,000 / 10,000 / 100,000 files against rm -rf
#   hunt             H over 10,000 / 100,000 / 1,000,000 files against find
#   view             V of 1 / 10 / 100 MiB of text           against expand
#
#   bench/growth/run.sh [path/to/fileward] [WORK_DIR]
#   RUNS=5 ROWS="start-up hunt" bench/growth/run.sh
# Prints one line a size: row, size, fileward's median and peak RSS, the
# anchor's, the ratio. The work directory needs about 2.5 GB.
set -euo pipefail

BIN=${1:-build/release/fileward}
RUNS=${RUNS:-5}
ROWS=${ROWS:-start-up copy-big copy-many delete hunt view}
[[ -x $BIN ]] || { echo "no fileward binary at $BIN (run make first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
HERE=$(cd "$(dirname "$0")" && pwd)
PAIRS="python3 $HERE/pairs.py $RUNS"

DIR=$(mktemp -d "${2:-/tmp}/fileward-growth-XXXXXX")
trap 'rm -rf "$DIR"' EXIT

row() {  # row NAME SIZE 'fileward command' 'anchor command' [setup]
  local name=$1 size=$2
  shift 2
  read -r fw fw_rss an an_rss ratio < <($PAIRS "$@")
  printf '%-10s %-14s fileward %9.1f ms %6.1f MB   anchor %9.1f ms %6.1f MB   ratio %.2f\n' \
    "$name" "$size" "$(bc -l <<<"$fw * 1000")" "$fw_rss" "$(bc -l <<<"$an * 1000")" "$an_rss" \
    "$ratio"
}

for r in $ROWS; do
  case $r in
    start-up)
      for n in 1000 10000 100000; do
        mkdir "$DIR/s"
        (cd "$DIR/s" && seq -f 'f%07g.txt' 1 "$n" | xargs touch)
        printf X > "$DIR/keys"
        FILEWARD_DRIVES="C=$DIR/s" row start-up "$n entries" \
          "$BIN $DIR/s < $DIR/keys" "ls -f $DIR/s"
        rm -rf "$DIR/s"
      done
      ;;
    copy-big)
      for mib in 10 100 1000; do
        mkdir "$DIR/src" "$DIR/dst"
        head -c $((mib * 1048576)) /dev/urandom > "$DIR/src/big.bin"
        printf 'CD:\\\rX' > "$DIR/keys"
        FILEWARD_DRIVES="C=$DIR/src,D=$DIR/dst" row copy-big "$mib MiB" \
          "sh -c 'cd $DIR/src && exec $BIN < $DIR/keys'" "cp $DIR/src/big.bin $DIR/dst/" \
          "rm -f $DIR/dst/*"
        rm -rf "$DIR/src" "$DIR/dst"
      done
      ;;
    copy-many)
      # The table holds 1,024 entries: the files lie in directories of 1,000 at
      # most, copied one after the other (L to each, then C D:\ U N).
      head -c 4096 /dev/urandom > "$DIR/block"
      for n in 200 2000 20000; do
        mkdir -p "$DIR/src" "$DIR/dst"
        dirs=$(((n + 999) / 1000))
        keys="M"
        for ((d = 0; d < dirs; d++)); do
          mkdir "$DIR/src/d$d"
          for ((i = 0; i < n / dirs; i++)); do cp "$DIR/block" "$DIR/src/d$d/f${d}x$i.dat"; done
          keys+="LC:\\\\D$d\rCD:\\\\\rUN"
        done
        printf "${keys}X" > "$DIR/keys"
        touch -d '1 hour ago' "$DIR/dst"
        FILEWARD_DRIVES="C=$DIR/src,D=$DIR/dst" row copy-many "$n files" \
          "sh -c 'cd $DIR/src && exec $BIN < $DIR/keys'" \
          "sh -c 'for d in $DIR/src/*; do cp \$d/* $DIR/dst/; done'" \
          "rm -rf $DIR/dst && mkdir $DIR/dst && touch -d '1 hour ago' $DIR/dst"
        rm -rf "$DIR/src" "$DIR/dst"
      done
      ;;
    delete)
      for n in 1000 10000 100000; do
        mkdir -p "$DIR/wide" "$DIR/c"
        for ((d = 0; d < (n + 999) / 1000; d++)); do
          mkdir "$DIR/wide/d$d"
          (cd "$DIR/wide/d$d" && seq -f "f%06g.dat" 0 999 | xargs touch)
        done
        printf 'FTREE\rDYYX' > "$DIR/keys"
        FILEWARD_DRIVES="C=$DIR/c" row delete "$n files" \
          "sh -c 'cd $DIR/c && exec $BIN < $DIR/keys'" "rm -rf $DIR/c/tree" \
          "rm -rf $DIR/c/tree && cp -al $DIR/wide $DIR/c/tree"
        rm -rf "$DIR/wide" "$DIR/c"
      done
      ;;
    hunt)
      # make_tree.py's 10,000 directories with 1, 10 and 100 files each.
      mkdir "$DIR/hc" && touch "$DIR/hc/here.txt"
      printf 'HNOMATCH.ZZZ\rD' > "$DIR/keys"
      for per in 1 10 100; do
        python3 "$HERE/../hunt/make_tree.py" "$DIR/tree" "$per"
        FILEWARD_DRIVES="C=$DIR/hc,D=$DIR/tree" row hunt "$((per * 10000)) files" \
          "sh -c 'cd $DIR/hc && exec $BIN < $DIR/keys'" "find $DIR/tree -name NOMATCH.ZZZ"
        rm -rf "$DIR/tree"
      done
      ;;
    view)
      mkdir "$DIR/disk"
      for mib in 1 10 100; do
        python3 - "$DIR/disk/text.txt" "$mib" "$DIR/keys" <<'PY'
import random, sys
path, mib, keys = sys.argv[1], int(sys.argv[2]), sys.argv[3]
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
data = "".join(parts)[: mib * 1024 * 1024]
open(path, "w").write(data)
pieces = sum(len(l) // 79 + 1 for l in data.encode().split(b"\n"))
open(keys, "wb").write(b"V" + b" " * (pieces // 21 + 2) + b"\x1bX")
PY
        FILEWARD_DRIVES="C=$DIR/disk" row view "$mib MiB" \
          "sh -c 'cd $DIR/disk && exec $BIN < $DIR/keys'" "expand $DIR/disk/text.txt"
      done
      rm -rf "$DIR/disk"
      ;;
    *)
      echo "unknown row $r" >&2
      exit 2
      ;;
  esac
done
