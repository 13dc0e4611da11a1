#!/usr/bin/env bash
# `vellumkite ocr FILE` on something that is not a picture it can read: a folder, a device
# that never ends, a named pipe nobody writes to, a missing file, a file that is not a PNG,
# and a small PNG whose header declares more pixels than are read. Each must end at once
# with exit code 1, one message on standard error and nothing on standard output: no
# crash, no hang, no reading until memory runs out.
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$work/folder.png"
mkfifo "$work/pipe.png"
printf 'plain text, not a picture\n' >"$work/notes.png"
# Signature, a header declaring 11000 x 11000 grey pixels (121 million), the end chunk.
printf '\211PNG\r\n\032\n\000\000\000\015IHDR\000\000\052\370\000\000\052\370\010\000\000\000\000\353\104\305\126\000\000\000\000IEND\256B`\202' \
  >"$work/huge.png"

prefix='Text recognition failed: '
# path | what the message must say after the prefix
cases="$work/folder.png|$work/folder.png is a folder, not a picture
/dev/zero|/dev/zero is not a regular file
$work/pipe.png|$work/pipe.png is not a regular file
$work/absent.png|cannot open $work/absent.png: No such file or directory
$work/notes.png|not a PNG image
$work/huge.png|the picture is too large (11000 x 11000 pixels; at most 40 million are read)"

while IFS='|' read -r path message; do
  set +e
  # A bound on memory turns reading without end into a quick failure rather than a
  # machine out of memory; the time limit catches a hang.
  (ulimit -v 2000000; exec timeout 20 "$exe" ocr "$path") >"$work/out" 2>"$work/err"
  code=$?
  set -e
  if [ "$code" -ne 1 ]; then
    fail "$path: exit code $code, standard error: $(head -c 300 "$work/err")"
  elif [ -s "$work/out" ]; then
    fail "$path: printed on standard output: $(head -c 300 "$work/out")"
  elif [ "$(cat "$work/err")" != "$prefix$message" ]; then
    fail "$path: message $(head -c 300 "$work/err")"
  fi
done <<<"$cases"
[ "$failures" -eq 0 ] || exit 1
echo "ocr command line: ok"
