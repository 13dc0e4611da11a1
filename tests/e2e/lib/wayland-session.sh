#!/usr/bin/env bash
# The Wayland check's session and steps (see ../wayland.test.sh); runs as root and starts
# everything else as the session's user.
set -euo pipefail
source "$(dirname "$0")/app.sh"
exe=$1
user=vellumkite-e2e
id -u "$user" >/dev/null 2>&1 ||
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
uid=$(id -u "$user")
gid=$(id -g "$user")

# Every process of the session runs as the check's own user, so they are all the check's.
session_cleanup() {
  [ "$BASHPID" = "$APP_SHELL" ] || return 0
  local pids
  for signal in TERM KILL; do
    pids=$(ps -u "$user" -o pid= 2>/dev/null || true)
    [ -n "$pids" ] || break
    # shellcheck disable=SC2086
    kill -"$signal" $pids 2>/dev/null || true
    sleep 0.5
  done
  for file in $(portal_files); do rm -f "$file"; done
  cleanup_app
}
trap 'session_cleanup' EXIT

# On a failure, what the screen showed too (under $WAYLAND_CHECK_SHOT when set).
fail() {
  if [ -n "${sock:-}" ]; then
    echo "the screen read:" >&2
    screen_text >&2 || true
    [ -z "${WAYLAND_CHECK_SHOT:-}" ] || cp "$APP_WORK/tmp/screen-now.png" "$WAYLAND_CHECK_SHOT" || true
  fi
  echo "FAIL: $*" >&2
  echo "--- application log ---" >&2
  cat "$APP_LOG" >&2 || true
  # WAYLAND_CHECK_HOLD=SECONDS keeps the session for a look before it goes.
  sleep "${WAYLAND_CHECK_HOLD:-0}"
  exit 1
}

# The files the portal's answers named, as the session bus carried them.
portal_files() {
  [ -f "$APP_WORK/portal-signals.log" ] || return 0
  sed -n 's|.*string "file://\([^"]*\)".*|\1|p' "$APP_WORK/portal-signals.log" | sort -u
}
# portal_files_gone COUNT: the portal has answered COUNT times or more, and none of the files
# it named is left.
portal_files_gone() {
  local answered
  for _ in $(seq 50); do
    answered=$(grep -c 'string "file://' "$APP_WORK/portal-signals.log" || true)
    [ "$answered" -ge "$1" ] && break
    sleep 0.1
  done
  [ "$answered" -ge "$1" ] || fail "the portal gave $answered answers, not $1"
  for file in $(portal_files); do
    [ ! -e "$file" ] || fail "the portal's picture stayed on disk: $file"
  done
}

# The user's folders, and the programs it runs (the build folder may be out of its reach).
chmod 755 "$APP_WORK"
run=$APP_WORK/run
mkdir -p "$run" "$APP_WORK/bin" "$APP_WORK/home" "$APP_WORK/tmp"
chmod 700 "$run"
cp "$exe" "$APP_WORK/bin/vellumkite"
cp "$(dirname "$0")/../../fakes/structuring-llama-completion" "$APP_WORK/bin/"
chmod 755 "$APP_WORK/bin" "$APP_WORK/bin/"*
model_ready
export VELLUMKITE_LLAMA_BIN=$APP_WORK/bin/structuring-llama-completion
settings onboarded=true
chown -R "$uid:$gid" "$run" "$APP_WORK/home" "$APP_WORK/tmp" "$APP_WORK/config" "$APP_WORK/data"
APP_EXE=$APP_WORK/bin/vellumkite

# Two displays, the second at twice the scale: the portal pictures both at once, and the
# first's part of that picture must still read as the known picture.
cat >"$APP_WORK/sway.conf" <<CONF
output HEADLESS-1 resolution 1280x800 position 0 0
output HEADLESS-2 resolution 1280x800 position 1280 0 scale 2
focus output HEADLESS-1
xwayland enable
default_border none
default_floating_border none
# A tiling desktop squeezes windows into tiles; on a floating one (GNOME, KDE Plasma) they
# open at their own size, as the README tells sway users to arrange.
for_window [class="^Vellumkite$"] floating enable
CONF
chmod 644 "$APP_WORK/sway.conf"

# as_user ENV=VALUE... COMMAND...: a program of the session, with the session's environment.
session_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$APP_WORK/home" XDG_RUNTIME_DIR="$run"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" XDG_SESSION_TYPE=wayland
  XDG_CURRENT_DESKTOP=sway:GNOME NO_AT_BRIDGE=1 GTK_A11Y=none)
as_user() {
  setpriv --reuid="$uid" --regid="$gid" --init-groups -- env -i "${session_env[@]}" "$@"
}

as_user dbus-daemon --session --address="unix:path=$run/bus" --fork --nopidfile ||
  fail "no session bus for the session"
as_user WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$APP_WORK/sway.conf" >"$APP_WORK/sway.log" 2>&1 &
for _ in $(seq 100); do compgen -G "$run/sway-ipc.*.sock" >/dev/null && [ -S "$run/wayland-1" ] && break; sleep 0.1; done
sock=$(compgen -G "$run/sway-ipc.*.sock" | head -1) || { cat "$APP_WORK/sway.log" >&2; fail "sway did not start"; }
session_env+=(SWAYSOCK="$sock" WAYLAND_DISPLAY=wayland-1)
# XWayland's display, as sway hands it to the programs it starts.
as_user swaymsg -q exec "echo \$DISPLAY >$run/display"
for _ in $(seq 50); do [ -s "$run/display" ] && break; sleep 0.1; done
[ -s "$run/display" ] || fail "sway named no X display"
session_env+=(DISPLAY="$(cat "$run/display")")

# The screenshot portal: PipeWire first, the wlr backend, the gtk one for its access dialog,
# then the portal itself.
as_user pipewire >"$APP_WORK/pipewire.log" 2>&1 &
sleep 0.5
as_user /usr/libexec/xdg-desktop-portal-wlr >"$APP_WORK/portal-wlr.log" 2>&1 &
as_user /usr/libexec/xdg-desktop-portal-gtk >"$APP_WORK/portal-gtk.log" 2>&1 &
as_user /usr/libexec/xdg-desktop-portal -r >"$APP_WORK/portal.log" 2>&1 &
portal_up() {
  as_user gdbus introspect --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop 2>/dev/null | grep -q org.freedesktop.portal.Screenshot
}
for _ in $(seq 100); do portal_up && break; sleep 0.2; done
portal_up || { tail -5 "$APP_WORK"/portal*.log >&2; fail "the screenshot portal did not start"; }
as_user dbus-monitor --session "type='signal',interface='org.freedesktop.portal.Request',member='Response'" \
  >"$APP_WORK/portal-signals.log" 2>&1 &

# permission yes|no: what the portal's permission store records for a program it knows by no
# id, as it knows this one, started from a shell rather than from its desktop entry.
permission() {
  as_user gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
    --object-path /org/freedesktop/impl/portal/PermissionStore \
    --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
    screenshot true screenshot '' "['$1']" >/dev/null
}

# screen_text: the session's screen as a picture, read by Vellumkite's own recogniser.
screen_text() {
  as_user grim -o HEADLESS-1 "$APP_WORK/tmp/screen-now.png"
  "$APP_EXE" ocr "$APP_WORK/tmp/screen-now.png" |
    python3 -c 'import json,sys; print("\n".join(l["text"] for l in json.load(sys.stdin)["lines"]))'
}

# wait_for_screen_text PATTERN [SECONDS]
wait_for_screen_text() {
  local deadline=$((SECONDS + ${2:-30})) text=
  while [ $SECONDS -lt $deadline ]; do
    text=$(screen_text)
    grep -qiE "$1" <<<"$text" && return 0
    sleep 0.5
  done
  echo "the screen read:" >&2
  echo "$text" >&2
  return 1
}

app_env=(XDG_CONFIG_HOME="$APP_WORK/config" XDG_DATA_HOME="$APP_WORK/data" XDG_CACHE_HOME="$APP_WORK/home/cache"
  XDG_STATE_HOME="$APP_WORK/home/state" TMPDIR="$APP_WORK/tmp" VELLUMKITE_LOG=debug
  VELLUMKITE_LLAMA_BIN="$VELLUMKITE_LLAMA_BIN")

# A known picture on the screen, in a window of an X11 program that covers the output.
convert -size 1280x800 xc:white -font DejaVu-Sans -fill black \
  -pointsize 40 -annotate +120+160 "Wayland Portal Heading" \
  -pointsize 26 -annotate +120+230 "Read from a picture the desktop took" "$APP_WORK/home/screen.png"
chmod 644 "$APP_WORK/home/screen.png"
# What the Wayland clipboard holds once a copy of the known picture reached it (or, after
# 30 s, whatever it holds then).
wayland_clipboard_after() {
  local clip=
  for _ in $(seq 150); do
    clip=$(as_user wl-paste --no-newline 2>/dev/null || true)
    grep -q 'Portal Heading' <<<"$clip" && break
    sleep 0.2
  done
  printf '%s' "$clip"
}

show_picture() {
  as_user display -geometry +0+0 "$APP_WORK/home/screen.png" >/dev/null 2>&1 &
}
show_picture
wait_for_screen_text 'Portal Heading' 20 || fail "the known picture never showed"

# 1. No instance runs: the command starts Vellumkite, which then captures.
permission yes
: >"$APP_LOG"
# Started as a plain command (not through as_user) so that its id is the program's own.
setpriv --reuid="$uid" --regid="$gid" --init-groups -- env -i "${session_env[@]}" "${app_env[@]}" \
  "$APP_EXE" capture >>"$APP_LOG" 2>&1 &
APP_PID=$!
wait_for_log_count 'command get_screenshot ok' 2 60 || fail "vellumkite capture opened no overlay on each display over the portal's picture"
portal_files_gone 1
grep -q 'started outside its desktop entry' "$APP_LOG" ||
  fail "a start from a shell did not say that the portal knows it by no id"
sleep 1
# The drag goes to the overlay through XWayland, whose windows take test input (XTEST); a
# headless sway has no pointer device, so its own seat commands reach no program.
as_user xdotool mousemove 100 110 mousedown 1 mousemove 400 200 mousemove 800 300 mouseup 1
clip=$(wayland_clipboard_after)
grep -q 'Wayland Portal Heading' <<<"$clip" || fail "the Wayland clipboard holds: $clip"
grep -q 'desktop took' <<<"$clip" || fail "the clipboard lacks the second line: $clip"
[ "$(sql 'select count(*) from captures')" = 1 ] || fail "the capture was not kept in the timeline"
portal_files_gone 1
left=$(find "$APP_WORK/home/cache/com.vellumkite.app" "$APP_WORK/tmp" -name '*.png' ! -name 'screen-now.png' ! -path '*/tray/*' 2>/dev/null || true)
[ -z "$left" ] || fail "pictures were left behind: $left"

# 2. A refusal the portal recorded: the running instance shows what happened and what to do.
permission no
as_user "${app_env[@]}" "$APP_EXE" capture >"$APP_WORK/again.log" 2>&1 || fail "the second start failed: $(cat "$APP_WORK/again.log")"
wait_for_screen_text 'refused' 30 || fail "a refused request showed no permission state"
wait_for_screen_text 'GNOME' 5 || fail "the permission state says nothing for GNOME"
[ "$(grep -c 'command get_screenshot ok' "$APP_LOG")" = 2 ] || fail "a refused request opened an overlay"
# From a window of ours the desktop is asked again (the wlr portal answers without asking).
main=$(as_user xdotool search --onlyvisible --name '^Vellumkite$' | head -1)
[ -n "$main" ] || fail "the main window is not shown"
as_user xdotool mousemove --window "$main" 113 564 click 1 # the sidebar's Capture button
wait_for_log_count 'command get_screenshot ok' 4 30 || fail "a capture from the main window did not ask the desktop again"
sleep 1
as_user xdotool key Escape
wait_for_log 'command close_overlay ok' 10 || fail "Escape did not leave the overlays"

# 3. Allowed again, the command reaches the running instance: "the same area again" reads the
# last region and copies it with no input event at all since the first capture's drag.
permission yes
# The result panel and the main window leave the area first, so it shows the known picture.
as_user swaymsg -q '[title="^Vellumkite( result)?$"] kill'
# The tiling desktop squeezed the picture's window beside ours and the viewer may keep its
# picture panned since: it is shown again, as the first capture saw it.
pkill -u "$user" -x display 2>/dev/null || true
for _ in $(seq 50); do pgrep -u "$user" -x display >/dev/null || break; sleep 0.1; done
show_picture
area_text() {  # what the remembered area of the screen reads now
  as_user grim -o HEADLESS-1 "$APP_WORK/tmp/screen-now.png"
  convert "$APP_WORK/tmp/screen-now.png" -crop 700x190+100+110 +repage "$APP_WORK/tmp/area-now.png"
  "$APP_EXE" ocr "$APP_WORK/tmp/area-now.png" |
    python3 -c 'import json,sys; print("\n".join(l["text"] for l in json.load(sys.stdin)["lines"]))'
}
shown=
for _ in $(seq 40); do
  shown=$(area_text)
  grep -q '^Wayland Portal Heading$' <<<"$shown" && ! grep -q Vellumkite <<<"$shown" && break
  sleep 0.5
done
grep -q '^Wayland Portal Heading$' <<<"$shown" || fail "the known picture did not come back where it was: $shown"
rm -f "$APP_WORK/tmp/area-now.png"
as_user wl-copy --clear
as_user "${app_env[@]}" "$APP_EXE" capture --repeat >"$APP_WORK/again.log" 2>&1 ||
  fail "the third start failed: $(cat "$APP_WORK/again.log")"
wait_for_log_count 'command capture_selection ok' 2 30 || fail "vellumkite capture --repeat did not reach the running instance"
clip=$(wayland_clipboard_after)
grep -q 'Wayland Portal Heading' <<<"$clip" || fail "a copy without a fresh input event did not reach Wayland: $clip"
[ "$(sql 'select count(*) from captures')" = 2 ] || fail "the repeated capture was not kept"
portal_files_gone 3
# 4. The collect window opens where the user sees it: inside the first display.
as_user "${app_env[@]}" "$APP_EXE" capture --collect >"$APP_WORK/again.log" 2>&1 ||
  fail "the collect start failed: $(cat "$APP_WORK/again.log")"
rect=
for _ in $(seq 100); do
  rect=$(as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == "Vellumkite Collect":
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))')
  [ -n "$rect" ] && break
  sleep 0.2
done
[ -n "$rect" ] || fail "vellumkite capture --collect opened no collect window"
read -r x y w h <<<"$rect"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ] ||
  fail "the collect window lies outside the display: $rect"

kill -TERM "$APP_PID"
wait_for_exit 20
echo "ok: a Wayland session captures through the portal, onto the Wayland clipboard, and says when the portal refuses"
