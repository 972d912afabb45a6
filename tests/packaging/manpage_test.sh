#!/usr/bin/env bash
# The built manual page renders without a warning of man, and names every key
# of the help screen and every setting.
#   manpage_test.sh PAGE
set -euo pipefail
page=$1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man --warnings:" >&2
  echo "$warnings" >&2
  exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
missing=0
for word in FILEWARD_DRIVES FILEWARD_PRINTER FILEWARD_CHARSET FILEWARD_CASE FILEWARD_DOSRUN FILEWARD_PROFILE FILEWARD_TRASH FILEWARD_KEYS FILEWARD_NAMES FILEWARD_PROGRESS \
  PATH COMSPEC --drive --settings --squeeze --unsqueeze --output --jobs --help --version "EXIT STATUS" FILES \
  "DRIVE MAPPINGS" "SQUEEZE MODE"; do
  grep -q -- "$word" <<<"$text" || { echo "page lacks $word" >&2; missing=1; }
done
# Each key of the help screen has its own paragraph tag.
for key in A B C D E F G H I L M P Q R S T U V W X Y Z . / '\' + - '*' '?'; do
  pattern="^       $(printf '%s' "$key" | sed 's/[].[\\*^$/+?-]/\\&/g')( |\$)"
  grep -q -E -- "$pattern" <<<"$text" || { echo "page lacks key $key" >&2; missing=1; }
done
grep -q -E '^       Space, Enter( |$)' <<<"$text" || { echo "page lacks Space, Enter" >&2; missing=1; }
exit $missing
