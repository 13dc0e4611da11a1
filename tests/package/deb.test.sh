#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a temporary folder and
# checks what a user would get from it: the files where a desktop expects them, a launcher
# entry and metainfo that validate, dependencies apt can satisfy, and the unpacked program
# starting under Xvfb. It installs nothing and changes nothing outside its folder.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(find "$work/out" -maxdepth 1 -name 'vellumkite_*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no vellumkite_*.deb: $(ls "$work/out")"
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"

# Dependencies: the runtime libraries the programs link and the recogniser's English data,
# never a development package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
grep -q 'tesseract-ocr-eng' <<<"$depends" || fail "the package does not depend on tesseract-ocr-eng"
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libtesseract5 libsqlite3-0; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done
! grep -qE -- '-dev\b' <<<"$depends" || fail "the package depends on a development package"
# apt would install it here: everything it depends on can be had (a simulation only).
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get cannot satisfy the package's dependencies"; }
grep -qE '^Inst vellumkite' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt-get would not install the package"; }

root=$work/root
dpkg -x "$deb" "$root"
for file in usr/bin/vellumkite usr/libexec/vellumkite/llama-completion \
  usr/share/applications/com.vellumkite.app.desktop usr/share/metainfo/com.vellumkite.app.metainfo.xml \
  usr/share/icons/hicolor/128x128/apps/com.vellumkite.app.png usr/share/icons/hicolor/256x256/apps/com.vellumkite.app.png; do
  [ -f "$root/$file" ] || fail "the package has no $file"
done
[ -x "$root/usr/libexec/vellumkite/llama-completion" ] || fail "the inference program is not executable"
# It loads its libraries (the CPU backends among them) from its own folder.
missing=$(cd "$root/usr/libexec/vellumkite" && ldd ./llama-completion | grep 'not found' || true)
[ -z "$missing" ] || fail "the installed inference program misses libraries: $missing"
ls "$root/usr/libexec/vellumkite"/libggml-cpu-*.so >/dev/null 2>&1 || fail "the package has no CPU backend libraries"
desktop-file-validate "$root/usr/share/applications/com.vellumkite.app.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.vellumkite.app.metainfo.xml" || fail "the metainfo does not validate"
grep -q 'Nothing leaves the device' "$root/usr/share/metainfo/com.vellumkite.app.metainfo.xml" || fail "the metainfo does not say that nothing leaves the device"

version=$("$root/usr/bin/vellumkite" --version)
grep -qE '^Vellumkite [0-9]+\.[0-9]+\.[0-9]+$' <<<"$version" || fail "--version printed: $version"
"$root/usr/bin/vellumkite" --help | grep -q 'VELLUMKITE_LOG' || fail "--help names no environment variables"

# The unpacked program starts, here in a session that says it is Wayland.
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$here/started-inside-display.sh" "$root/usr/bin/vellumkite"
echo "ok: the package builds, validates, would install, and its program starts"
