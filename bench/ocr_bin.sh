# Sourced by the OCR benchmarks: sets VK_OCR to a program that runs `vellumkite ocr`.
# Uses $VELLUMKITE_BIN, else the first built vellumkite executable, else compiles
# bench/ocr_main.cpp against a built core library (cmake --build DIR --target vellumkite_core).
vk_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VK_OCR=${VELLUMKITE_BIN:-}
if [ -z "$VK_OCR" ]; then
  for candidate in "$vk_root"/build/vellumkite "$vk_root"/build-*/vellumkite; do
    if [ -x "$candidate" ]; then VK_OCR=$candidate; break; fi
  done
fi
if [ -z "$VK_OCR" ]; then
  core=$(ls -t "$vk_root"/build/libvellumkite_core.a "$vk_root"/build-*/libvellumkite_core.a 2>/dev/null | head -n1 || true)
  if [ -z "$core" ]; then
    echo "No vellumkite executable or core library found: build one first (make test or cmake --build build)." >&2
    exit 1
  fi
  VK_OCR=$(dirname "$core")/bench-vellumkite-ocr
  if [ ! -x "$VK_OCR" ] || [ "$core" -nt "$VK_OCR" ]; then
    echo "building $VK_OCR from $core" >&2
    g++ -std=c++20 -O2 -fopenmp -I"$vk_root/src" "$vk_root/bench/ocr_main.cpp" "$core" \
      $(pkg-config --libs tesseract lept libpng) -o "$VK_OCR"
  fi
fi
# Call as: "$VK_OCR" ocr IMAGE.png
export VK_OCR
