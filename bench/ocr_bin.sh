# Sourced by the OCR benchmarks: sets VK_OCR to a program that runs `vellumkite ocr`.
# Uses $VELLUMKITE_BIN, else the first built vellumkite executable, else compiles
# bench/ocr_main.cpp in the configured build folder ($VELLUMKITE_BUILD, else build/).
vk_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VK_OCR=${VELLUMKITE_BIN:-}
if [ -z "$VK_OCR" ]; then
  for candidate in "$vk_root"/build/vellumkite "$vk_root"/build-*/vellumkite; do
    if [ -x "$candidate" ]; then VK_OCR=$candidate; break; fi
  done
fi
if [ -z "$VK_OCR" ]; then
  build=${VELLUMKITE_BUILD:-$vk_root/build}
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "No vellumkite executable or configured build found: build one first (make build)." >&2
    exit 1
  fi
  cmake --build "$build" --target bench_ocr >&2
  VK_OCR=$build/bench_ocr
fi
# Call as: "$VK_OCR" ocr IMAGE.png
export VK_OCR
