#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

show_screen 'Northwind Traders roadmap' 'Globex renews in March. Mail sales@northwindtraders.com today.'

model_ready
settings onboarded=true cleaners=company
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
echo -n "before" | xclip -selection clipboard -i

capture_by_shortcut 1100 280
wait_for_window 'Vellumkite result' >/dev/null || fail "no result panel opened"

clip=$(clipboard_after before)
[ "$clip" != before ] || fail "nothing was copied"
grep -q 'The company roadmap' <<<"$clip" || fail "the heading was not made generic: $clip"
grep -q 'large customer' <<<"$clip" || fail "the customer was not made generic: $clip"
grep -qi 'northwind\|globex' <<<"$clip" && fail "a company detail reached the clipboard: $clip"
grep -q '\[email\]' <<<"$clip" || fail "the company's address was not masked: $clip"

# Two finder passes and one rewriting request, each a run of the inference program.
[ "$(grep -c 'command run_llama ok' "$APP_LOG")" -ge 4 ] || fail "the company step did not ask the model"
record=$(sql 'select clean_json from captures where clean_json is not null')
[ -n "$record" ] || fail "no clean record was stored"
python3 - "$record" <<'PY' || fail "the clean record is not the company cleaner's: $record"
import json, sys
record = json.loads(sys.argv[1])
assert record["cleaners"] == ["company"], record["cleaners"]
report = record["report"]
assert report["terms"] >= 2 and report["changed"] is None, report
PY
original=$(sql 'select plain_text from captures')
grep -q 'Northwind Traders' <<<"$original" || fail "the original text was not kept: $original"
stop_app
echo "ok: the company cleaner ran before copying: $(tr "\n" " " <<<"$clip")"
