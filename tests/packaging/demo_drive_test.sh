#!/usr/bin/env bash
# The demo drive of `make run`: it is made where it is asked for, the program
# starts on it and shows its files, its squeezed file (made by the program's
# own squeezer) unsqueezes, and a second run finds it as new again.
#   demo_drive_test.sh SOURCE_DIR BINARY
set -euo pipefail
src=$1 binary=$2
work=$(mktemp -d /tmp/fw-demo-XXXXXX)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
demo=$src/tools/demo-drive
fail() { echo "$*" >&2; exit 1; }

# Enter through every entry, then unsqueeze the report into the root.
keys=$'\r\r\r\r\r\r\r\rFREPORT.TQT\rQUC:\\\r'
out=$(printf '%s' "$keys" | "$demo" run "$binary" "$work/demo" 2>"$work/err" | tr -d '\r')
[ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
grep -q '^Current dir: C:\\$' <<<"$out" || fail "did not start at the demo's root: $out"
n=0
for name in ALETTE~1.TXT HELLO.BAT LETTERS LOCKED.TXT PROJECTS README.TXT REPORT.TQT TODO.TXT; do
  n=$((n + 1))
  grep -q -E "^$n +C:${name//./\\.} " <<<"$out" || fail "entry $n is not $name: $out"
done
grep -q 'Number of files: 8$' <<<"$out" || fail "not 8 files: $out"
grep -q '^USQ: REPORT.TQT  ->  REPORT.TXT$' <<<"$out" || fail "no unsqueeze: $out"
c=$work/demo/c
grep -q '^Quarter 40: ' "$c/report.txt" || fail "the report did not come back whole"
[ "$(od -An -tx1 -N2 "$c/report.tqt" | tr -d ' ')" = 76ff ] || fail "report.tqt is not squeezed"
for d in letters/2025 letters/2026 projects/game/levels; do
  [ -d "$c/$d" ] || fail "no directory $d"
done

# What a run changed is gone after the next make; read-only files are no bar.
chmod 0555 "$c/letters"
rm -f "$c/todo.txt"
"$demo" make "$binary" "$work/demo"
[ -f "$c/todo.txt" ] && [ ! -e "$c/report.txt" ] || fail "the demo was not made afresh"
[ -z "$(ls -A "$work/demo" | grep -v '^c$' || true)" ] || fail "left behind: $(ls -A "$work/demo")"
