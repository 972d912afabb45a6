#!/usr/bin/env bash
# `cmake --install` of a build honours the prefix and DESTDIR: the binary, the
# manual page and the notes land under DESTDIR/PREFIX and nowhere else.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d /tmp/fw-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage/root cmake --install "$build" --prefix /opt/fwtest >/dev/null
for f in bin/fileward share/man/man1/fileward.1.gz share/doc/fileward/squeezed-format.md; do
  [ -f "$stage/root/opt/fwtest/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
extra=$(cd "$stage/root" && find . -type f | grep -v '^\./opt/fwtest/' || true)
[ -z "$extra" ] || { echo "installed outside the prefix: $extra" >&2; exit 1; }
"$stage/root/opt/fwtest/bin/fileward" --version | grep -q '^FILEWARD 2.00 (fileward '
zcat "$stage/root/opt/fwtest/share/man/man1/fileward.1.gz" | grep -q '^\.TH FILEWARD 1'
