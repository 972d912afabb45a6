#!/usr/bin/env bash
# Makes the two 64 MiB benchmark inputs in DIR: text.dat (the host's C headers
# concatenated, repeated to size) and binary.dat (libraries and programs).
set -euo pipefail
dir=${1:?usage: make_data.sh DIR}
size=$((64 * 1024 * 1024))
mkdir -p "$dir"
fill() {  # fill OUT FILES...: concatenate the files, repeated, cut to size
  local out=$1; shift
  : >"$out.part"
  while [ "$(stat -c %s "$out.part")" -lt "$size" ]; do
    cat "$@" >>"$out.part" 2>/dev/null || true
  done
  head -c "$size" "$out.part" >"$out"
  rm -f "$out.part"
}
if [ ! -s "$dir/text.dat" ]; then
  mapfile -t headers < <(find /usr/include -name '*.h' -type f | sort | head -4000)
  fill "$dir/text.dat" "${headers[@]}"
fi
if [ ! -s "$dir/binary.dat" ]; then
  mapfile -t bins < <(find /usr/lib /usr/bin -maxdepth 2 -type f -size +20k 2>/dev/null | sort | head -400)
  fill "$dir/binary.dat" "${bins[@]}"
fi
