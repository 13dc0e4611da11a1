#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# Three lines of one size: the layout draft reads them as text alone, while the stand-in
# model makes the first line a heading, so the two layouts copy differently.
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black -pointsize 26 \
  -annotate +120+160 'Revenue grew in every region this year.' \
  -annotate +120+205 'Costs stayed flat and margins improved.' \
  -annotate +120+250 'The board expects more of the same.' "$APP_WORK/screen.png"
display -geometry +0+0 "$APP_WORK/screen.png" &
VIEWER_PID=$!
for _ in $(seq 50); do xdotool search --onlyvisible --name ImageMagick >/dev/null 2>&1 && break; sleep 0.2; done

model_ready
export VELLUMKITE_LLAMA_BIN
VELLUMKITE_LLAMA_BIN=$(cd "$(dirname "$0")/../.." && pwd)/fakes/slow-structuring-llama-completion
export SLOW_SECONDS=6
settings onboarded=true defaultFormat=plain
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"

clip() { xclip -selection clipboard -o 2>/dev/null || true; }
entries() { sql 'select count(*) from captures'; }
tree_of() { sql "select tree_json from captures where id = $1"; }
store_setting() {
  python3 - "$(APP_CONFIG)/vellumkite.db" "$1" "$2" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
db.execute("insert or replace into settings(key, value) values (?, ?)", (sys.argv[2], sys.argv[3]))
db.commit()
PY
}
# wait_for_heading ID: the entry's stored layout has the model's heading.
wait_for_heading() {
  for _ in $(seq 100); do tree_of "$1" | grep -q '"heading"' && return 0; sleep 0.2; done
  return 1
}
CHECKED=$'Revenue grew in every region this year.\n\nCosts stayed flat and margins improved. The board expects more of the same.'

# 1. On, the product's default: the draft first, the model's layout when it has answered.
capture_by_shortcut 900 300
panel=$(wait_for_window 'Vellumkite result' 20) || fail "no result panel opened"
[ "$(entries)" = 1 ] || fail "expected one stored capture"
first=$(clip)
grep -q 'Costs stayed flat' <<<"$first" || fail "the draft was not copied at once: $first"
! tree_of 1 | grep -q '"heading"' || fail "the model had answered before the draft was copied"
[ "$(sql "select json_extract(value, '\$.auto') from settings where key = 'lastAutoCopy'")" = draft ] ||
  fail "lastAutoCopy does not say draft"
wait_for_window_text "$panel" 'checking the layout' 15 || fail "the panel does not say that the layout is being checked"
wait_for_heading 1 || fail "the checked layout never replaced the draft"
checked=$(clipboard_after "$first")
[ "$checked" = "$CHECKED" ] || fail "the checked layout was not copied again: $checked"
wait_for_window_text "$panel" 'layout checked' 15 || fail "the panel does not say that the layout was checked"

# 2. Another program copies while the model checks: its copy stays on the clipboard.
capture_by_shortcut 900 300
wait_for_window 'Vellumkite result' 20 >/dev/null || fail "no result panel opened for the second capture"
[ "$(entries)" = 2 ] || fail "expected a second stored capture"
printf 'copied elsewhere' | xclip -selection clipboard -i
wait_for_heading 2 || fail "the second capture's layout was never checked"
sleep 1
[ "$(clip)" = 'copied elsewhere' ] || fail "the check overwrote another program's copy: $(clip)"
[ "$(sql "select value from settings where key = 'layoutCheck'")" = '{"id":2,"outcome":"kept"}' ] ||
  fail "the check's outcome is $(sql "select value from settings where key = 'layoutCheck'")"

# 3. Off: nothing is copied until the model's layout is there.
store_setting copyAtOnce false
runs=$(grep -c 'command run_llama ok' "$APP_LOG" || true)
capture_by_shortcut 900 300
wait_for_window 'Vellumkite result' 40 >/dev/null || fail "no result panel opened with copy at once off"
[ "$(grep -c 'command run_llama ok' "$APP_LOG")" -gt "$runs" ] || fail "the panel opened before the model answered"
[ "$(clip)" = "$CHECKED" ] || fail "with copy at once off the model's layout was not copied: $(clip)"
[ "$(sql "select json_extract(value, '\$.auto') from settings where key = 'lastAutoCopy'")" = copied ] ||
  fail "lastAutoCopy does not say copied"

# 4. No model, copying at once again: the draft alone, and no model run.
store_setting copyAtOnce true
rm -f "$(APP_DATA)"/models/*
runs=$(grep -c 'command run_llama' "$APP_LOG" || true)
printf 'before' | xclip -selection clipboard -i
capture_by_shortcut 900 300
panel=$(wait_for_window 'Vellumkite result' 20) || fail "without a model no result panel opened"
alone=$(clipboard_after before)
grep -q 'Costs stayed flat' <<<"$alone" || fail "without a model the draft was not copied: $alone"
[ "$(sql "select json_extract(value, '\$.auto') from settings where key = 'lastAutoCopy'")" = draft-only ] ||
  fail "lastAutoCopy does not say draft-only"
wait_for_window_text "$panel" 'quick layout' 15 || fail "the panel does not say the layout is a quick one"
[ "$(grep -c 'command run_llama' "$APP_LOG" || true)" = "$runs" ] || fail "a model run was started without a model"

stop_app
echo "ok: draft copied at once and replaced by the checked layout, a later copy kept, off waits for the model, no model copies the draft"
