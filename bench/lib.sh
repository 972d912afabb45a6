# Shared by the benchmark scripts: sourced, not run.

# The fileward binary to time: $1, else the release build; made absolute.
fileward_binary() {
  local bin=${1:-build/release/fileward}
  [[ -x $bin ]] || { echo "no fileward binary at $bin (run make first)" >&2; exit 2; }
  echo "$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
}

# The median of the numbers on stdin.
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# Microseconds that `cmd` takes as a whole process, run with bash; its output
# and status are dropped.
time_us() {
  local s e
  s=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1 || true
  e=$(date +%s%N)
  echo $(((e - s) / 1000))
}
