#!/usr/bin/env bash
# Builds the Debian package in its own release build, checks it with lintian
# (no error, no warning), unpacks it into a temporary root with dpkg -x, and
# runs the packaged program from there.
#   package_test.sh SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
src=$1 work=$2 version=$3
mkdir -p "$work"
log=$work/package-test.log
run() { "$@" >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }; }
: >"$log"
run cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFILEWARD_TESTS=OFF \
  -DFILEWARD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
run cmake --build "$work" -j 4
rm -f "$work"/*.deb
(cd "$work" && run cpack -G DEB)
deb=$(ls "$work"/fileward_"$version"-1_*.deb)
command -v lintian >/dev/null || { echo "lintian is not installed (.ci/deps test installs it)" >&2; exit 1; }
# lintian says so when it runs as root; that line is not a finding.
tags=$(lintian --fail-on error,warning --no-tag-display-limit "$deb" 2>&1) || {
  echo "lintian: $tags" >&2
  exit 1
}
found=$(grep -E '^[EW]: ' <<<"$tags" || true)
[ -z "$found" ] || { echo "lintian: $found" >&2; exit 1; }
root=$(mktemp -d /tmp/fw-deb-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for field in Package Version Maintainer Depends Description Suggests; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || { echo "package lacks $field" >&2; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = fileward ]
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ]
[ "$(dpkg-deb -f "$deb" Suggests)" = "cups-client, dosbox" ]
# The copyright file carries the licence of the source tree, word for word.
copyright=$root/usr/share/doc/fileward/copyright
grep -q '^Copyright: 2026 The FILEWARD developers$' "$copyright"
diff <(tail -n +5 "$src/LICENSE") <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 |
  sed 's/^ //; s/^\.$//') >&2 || { echo "the copyright file is not the LICENSE" >&2; exit 1; }
zcat "$root/usr/share/doc/fileward/changelog.Debian.gz" | head -1 | grep -q "^fileward ($version-1) "
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "dependencies not computed" >&2; exit 1; }
out=$("$root/usr/bin/fileward" --version)
[ "$out" = "FILEWARD 2.00 (fileward $version)" ] || { echo "--version said: $out" >&2; exit 1; }
page=$root/usr/share/man/man1/fileward.1.gz
[ -f "$page" ] || { echo "no manual page in the package" >&2; exit 1; }
warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
zcat "$page" | grep -q "fileward $version"
