#!/usr/bin/env bash
# Find first + 1,023 find nexts on a 100,000-entry directory against `ls -f` of
# the same directory. Usage: bench/find/run.sh [ENTRIES]
# BUILD_DIR: the build holding bench/find_driver (default build/release).
# NAMES=mixed (default: half legal 8.3 names, half long names that need
# aliases), NAMES=legal or NAMES=long.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
driver="${BUILD_DIR:-$here/../../build/release}/bench/find_driver"
[ -x "$driver" ] || { echo "no $driver: build it first (make)" >&2; exit 1; }
entries="${1:-100000}"
work="$(mktemp -d /tmp/fw-bench-find-XXXXXX)"
trap 'rm -rf "$work"' EXIT

names="${NAMES:-mixed}"
mkdir "$work/dir"
(cd "$work/dir" && python3 - "$entries" "$names" <<'PY'
import os, sys
n, kind = int(sys.argv[1]), sys.argv[2]
for i in range(n):
    legal = kind == "legal" or (kind == "mixed" and i % 2 == 0)
    name = "f%06d.dat" % i if legal else "Report number %06d.text" % i
    os.close(os.open(name, os.O_CREAT | os.O_WRONLY, 0o644))
PY
)

"$driver" "$work/dir" >/dev/null

median_ms() {  # command... -> median wall time in ms over 21 runs
  local times=()
  for _ in $(seq 21); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 11p | awk '{printf "%.2f", $1 / 1000}'
}

if command -v hyperfine >/dev/null; then
  json="$work/hf.json"
  hyperfine -N --warmup 3 --runs 21 --export-json "$json" \
    "$driver $work/dir" "ls -f $work/dir" >/dev/null
  read -r find_ms ls_ms < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("%.2f %.2f" % (r[0]["median"] * 1000, r[1]["median"] * 1000))' "$json")
else
  find_ms=$(median_ms "$driver" "$work/dir")
  ls_ms=$(median_ms ls -f "$work/dir")
fi
ratio=$(awk -v a="$find_ms" -v b="$ls_ms" 'BEGIN { printf "%.2f", a / b }')
peak_kb=$(/usr/bin/time -f %M "$driver" "$work/dir" 2>&1 >/dev/null | tail -1 || echo "?")
echo "entries:            $entries ($names names)"
echo "find first + 1,023: ${find_ms} ms (median)"
echo "ls -f:              ${ls_ms} ms (median)"
echo "ratio:              ${ratio} (goal: at most 2.00)"
echo "driver peak RSS:    ${peak_kb} kB"
