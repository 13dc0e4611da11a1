#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"

# Four stored entries, each a heading and a paragraph: two from today, one from yesterday
# noon and one from ten days back.
model_ready
settings onboarded=true defaultFormat=plain
python3 - "$(APP_CONFIG)/vellumkite.db" <<'PY'
import datetime, json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
now = datetime.datetime.now().astimezone()
noon = now.replace(hour=12, minute=0, second=0, microsecond=0)
entries = [
    (noon - datetime.timedelta(days=10), "Packing list", "Tent, stove and two maps."),
    (noon - datetime.timedelta(days=1), "Invoice from Northwind", "Total due 1,240 euros by the end of May."),
    (now - datetime.timedelta(minutes=2), "Quarterly report", "Revenue grew in every region this year."),
    (now - datetime.timedelta(minutes=1), "Meeting notes", "We agreed to ship the release on Friday."),
]
for when, heading, paragraph in entries:
    stamp = when.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")
    def line(i, text):
        return {"id": i, "text": text, "raw": text, "box": {"x": 0.1, "y": 0.1 * (i + 1), "w": 0.6, "h": 0.05}}
    words = len(heading.split()) + len(paragraph.split())
    part = {"blocks": [{"type": "heading", "lines": [line(0, heading)], "level": 1},
                       {"type": "paragraph", "lines": [line(1, paragraph)]}],
            "meta": {"wordCount": words, "lineCount": 2, "blockCount": 2, "capturedAt": stamp,
                     "os": "linux", "modelId": "qwen3-4b-instruct-2507", "modelVersion": "q4_k_m-1"}}
    db.execute("insert into captures (created_at, kind, format, word_count, line_count, block_count, os,"
               " model_id, model_version, plain_text, tree_json) values (?, 'capture', 'plain', ?, 2, 2,"
               " 'linux', ?, ?, ?, ?)",
               (stamp, words, part["meta"]["modelId"], part["meta"]["modelVersion"],
                heading + "\n\n" + paragraph, json.dumps([part], separators=(",", ":"))))
db.commit()
PY

# click_text WINDOW_ID PATTERN [FROM_RIGHT]: clicks the first line of the window's text that
# matches, as Vellumkite's recogniser finds it; FROM_RIGHT pixels in from the line's right end.
click_text() {
  local spot
  timeout 10 import -window "$1" "$APP_WORK/window.png"
  spot=$("$APP_EXE" ocr "$APP_WORK/window.png" | python3 -c '
import json, re, sys
found = json.load(sys.stdin)
pattern, inset = sys.argv[1], int(sys.argv[2])
for line in found["lines"]:
    if re.search(pattern, line["text"], re.I):
        box = line["box"]
        x = (box["x"] + box["w"]) * found["width"] - inset if inset else (box["x"] + box["w"] / 2) * found["width"]
        print(int(x), int((box["y"] + box["h"] / 2) * found["height"]))
        break
' "$2" "${3:-0}")
  [ -n "$spot" ] || return 1
  # shellcheck disable=SC2086
  xdotool mousemove --window "$1" $spot click 1
}

start_tray
start_app "$1"
wait_for_log 'command set_shortcuts ok' || fail "the engine page never registered the shortcuts"
tray_choose 5   # Open Vellumkite
main=$(wait_for_window Vellumkite) || fail "Open Vellumkite did not open the main window"

# Newest first, under their days.
wait_for_window_text "$main" "Meeting notes" || fail "the stored entries are not listed"
text=$(window_text "$main")
for label in Today Yesterday "Quarterly report" "Invoice from Northwind" "Packing list"; do
  grep -q "$label" <<<"$text" || fail "the list does not show $label: $text"
done
order=$(grep -oE "Today|Meeting notes|Quarterly report|Yesterday|Invoice from Northwind|Packing list" <<<"$text" | awk '!seen[$0]++' | tr '\n' '|')
case "$order" in
  "Today|Meeting notes|Quarterly report|Yesterday|Invoice from Northwind|Packing list|") ;;
  *) fail "the list is not newest first under its days: $order" ;;
esac

# A search narrows the list; Down leaves the field for the list, Ctrl+C copies the entry.
click_text "$main" "Meeting notes" || fail "no row to click"
xdotool key ctrl+f
xdotool type --delay 60 "northwind"
wait_for_log 'list updated .* after the search changed \(1 entries\)' 20 || fail "the search did not narrow the list to one entry"
text=$(window_text "$main")
grep -q "Invoice from Northwind" <<<"$text" || fail "the search lost its match: $text"
if grep -q "Meeting notes" <<<"$text"; then fail "the search still shows other entries: $text"; fi
xclip -selection clipboard -i </dev/null
xdotool key Down ctrl+c
for _ in $(seq 50); do [ -n "$(xclip -selection clipboard -o 2>/dev/null)" ] && break; sleep 0.1; done
clip=$(xclip -selection clipboard -o 2>/dev/null || true)
[ "$clip" = "$(printf 'Invoice from Northwind\n\nTotal due 1,240 euros by the end of May.')" ] || fail "the clipboard holds: $clip"

# Delete takes it from the database; Undo puts it back under the same id.
id=$(sql "select id from captures where plain_text like 'Invoice from Northwind%'")
before=$(sql "select * from captures where id = $id")
xdotool key Delete
for _ in $(seq 50); do [ -z "$(sql "select id from captures where id = $id")" ] && break; sleep 0.1; done
[ -z "$(sql "select id from captures where id = $id")" ] || fail "Delete left the entry in the database"
wait_for_window_text "$main" "Capture deleted" 10 || fail "no toast offered to undo the deletion"
click_text "$main" "^Undo$" || fail "the toast's Undo could not be found"
for _ in $(seq 50); do [ -n "$(sql "select id from captures where id = $id")" ] && break; sleep 0.1; done
[ "$(sql "select * from captures where id = $id")" = "$before" ] || fail "Undo did not bring the entry back as it was"
xdotool key ctrl+f Escape
wait_for_window_text "$main" "Packing list" 10 || fail "clearing the search did not list everything again"
text=$(window_text "$main")
grep -q "Invoice from Northwind" <<<"$text" || fail "the restored entry is not listed: $text"

stop_app
echo "ok: entries under their days, search, copy to the clipboard, delete and undo"
