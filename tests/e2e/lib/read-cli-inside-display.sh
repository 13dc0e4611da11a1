#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

APP_EXE=$1
mkdir -p "$APP_WORK/home" "$APP_WORK/tmp"
model_ready
settings onboarded=true

# read_in_terminal FILE OUT: the reading with its standard output on a terminal (standard
# error goes to a file: the web process's own warnings are the toolkit's, not the file's).
read_in_terminal() {
  local command
  command=$(printf 'env XDG_CONFIG_HOME=%q XDG_DATA_HOME=%q XDG_CACHE_HOME=%q HOME=%q TMPDIR=%q NO_AT_BRIDGE=1 %q read %q 2>%q' \
    "$APP_WORK/config" "$APP_WORK/data" "$APP_WORK/cache" "$APP_WORK/home" "$APP_WORK/tmp" "$APP_EXE" "$1" "$APP_WORK/tty.err")
  timeout 60 script -qec "$command" /dev/null </dev/null >"$2"
}

# A long document: 2,000 lines are estimated at far over ten minutes before anything is
# measured, and refused without --long.
python3 -c 'print("\n".join(f"Line {i} of a long report" for i in range(2000)))' >"$APP_WORK/long.txt"
code=0
run_read "$APP_WORK/long.txt" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
[ "$code" -eq 1 ] || fail "a long document without --long exited with $code"
grep -q 'Estimate: 25 model requests' "$APP_WORK/read.err" || fail "no estimate on standard error: $(cat "$APP_WORK/read.err")"
grep -q 'run it again with --long' "$APP_WORK/read.err" || fail "the refusal does not name --long: $(cat "$APP_WORK/read.err")"
[ ! -s "$APP_WORK/read.out" ] || fail "a refused reading printed text"

# The web process dies in the middle of a long reading (the model is slow, so it is still
# reading when the process goes).
# descendant PID NAME: the first process under PID whose command name is NAME.
descendant() {
  local child
  for child in $(pgrep -P "$1" || true); do
    if [ "$(cat /proc/"$child"/comm 2>/dev/null)" = "$2" ]; then echo "$child"; return 0; fi
    descendant "$child" "$2" && return 0
  done
  return 1
}
VELLUMKITE_LLAMA_BIN=$(dirname "$VELLUMKITE_LLAMA_BIN")/slow-structuring-llama-completion SLOW_SECONDS=2 \
  run_read "$APP_WORK/long.txt" --long >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" &
reading=$!
deadline=$((SECONDS + 60))
until grep -q 'part 1 of 25' "$APP_WORK/read.err"; do
  [ $SECONDS -lt $deadline ] || fail "the long reading never started: $(cat "$APP_WORK/read.err")"
  kill -0 "$reading" 2>/dev/null || fail "the long reading ended early: $(cat "$APP_WORK/read.err")"
  sleep 0.2
done
reader_pid=$(descendant "$reading" vellumkite) || fail "no vellumkite process under the reading"
web=$(descendant "$reader_pid" WebKitWebProces) || fail "no web process under vellumkite read"
kill -KILL "$web"
code=0
wait "$reading" || code=$?
[ "$code" -eq 1 ] || fail "after its web process was killed vellumkite read exited with $code: $(cat "$APP_WORK/read.err")"
grep -qx "The reading stopped: the page that reads documents ended unexpectedly." "$APP_WORK/read.err" ||
  fail "the reason was not printed: $(cat "$APP_WORK/read.err")"
[ ! -s "$APP_WORK/read.out" ] || fail "a stopped reading printed text"
# A reading measures the model's speed, so the estimate above is the cautious one; the
# file with control characters is read last.
# Control characters: clear the screen, set the window title, write the clipboard.
# (Enough plain text around them that the file still counts as text.)
{
  printf 'Notice\n\nThis note was sent round to everybody on the team before the meeting on Monday.\n'
  printf 'Clear \033[2J title \033]0;owned\007 clipboard \033]52;c;aGk=\007 done.\n'
  printf 'Please read it before then and bring your questions, your notes and the figures.\n'
} >"$APP_WORK/hostile.txt"
run_read "$APP_WORK/hostile.txt" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || fail "reading into a file failed: $(cat "$APP_WORK/read.err")"
grep -q $'\033\\[2J' "$APP_WORK/read.out" || fail "a file did not get the text as read: $(od -c "$APP_WORK/read.out" | head)"
read_in_terminal "$APP_WORK/hostile.txt" "$APP_WORK/tty.out" || fail "reading onto a terminal failed: $(cat "$APP_WORK/tty.out")"
grep -q 'Clear' "$APP_WORK/tty.out" || fail "the terminal got no text: $(cat "$APP_WORK/tty.out")"
if grep -q $'\033' "$APP_WORK/tty.out"; then fail "an escape character reached the terminal: $(od -c "$APP_WORK/tty.out" | head)"; fi
grep -q $'\xEF\xBF\xBD\\[2J' "$APP_WORK/tty.out" || fail "the escape was not shown as U+FFFD: $(od -c "$APP_WORK/tty.out" | head)"

echo "ok: vellumkite read keeps terminals safe, refuses long documents without --long and ends when its page dies"
