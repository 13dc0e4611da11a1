#!/usr/bin/env python3
"""Recognition quality and speed on a folder of screen pictures with ground truth.

Usage: ocr_quality.py [--runs N] [--only NAME,...] VELLUMKITE CORPUS_DIR

For every CORPUS_DIR/NAME.png with NAME.txt beside it, runs `VELLUMKITE ocr NAME.png` and
the bare `tesseract NAME.png -` (when installed) N times each (default 3) and prints, per
picture and overall, the character error rate and the median wall time of each.

Character error rate: the Levenshtein distance between the recognised text and the
ground truth, both with every run of white space (line breaks included) folded to one
space, divided by the ground truth's length. Reading order therefore counts; line breaks
do not. The overall rate is the summed distances over the summed lengths.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time


def fold(text):
    return " ".join(text.split())


def levenshtein(a, b):
    if len(a) < len(b):
        a, b = b, a
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        append = current.append
        for j, cb in enumerate(b, 1):
            append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def timed(command, runs, env=None):
    """The last run's standard output and the median wall time in milliseconds."""
    times, output = [], ""
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, capture_output=True, text=True, check=False, env=env)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            sys.exit(f"{' '.join(command)} failed: {done.stderr.strip()}")
        output = done.stdout
    return output, statistics.median(times)


def vellumkite_text(output):
    return "\n".join(line["text"] for line in json.loads(output)["lines"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--show", action="store_true", help="print recognised text")
    parser.add_argument("vellumkite")
    parser.add_argument("corpus")
    args = parser.parse_args()
    only = set(filter(None, args.only.split(",")))
    names = sorted(n[:-4] for n in os.listdir(args.corpus)
                   if n.endswith(".png") and os.path.exists(os.path.join(args.corpus, n[:-4] + ".txt")))
    names = [n for n in names if not only or n in only]
    if not names:
        sys.exit(f"no NAME.png with NAME.txt in {args.corpus}")
    tesseract = shutil.which("tesseract")

    totals = {"chars": 0, "vk": 0, "ts": 0}
    vk_times, ts_times, ts1_times = [], [], []
    # The tesseract program runs OpenMP threads by default, which on few cores is slower
    # than one thread; both are timed.
    one_thread = dict(os.environ, OMP_THREAD_LIMIT="1")
    print(f"{'picture':28} {'chars':>6} {'vellumkite':>10} {'tesseract':>10} {'vk ms':>7} "
          f"{'ts ms':>7} {'ts1 ms':>7}")
    for name in names:
        png = os.path.join(args.corpus, name + ".png")
        with open(os.path.join(args.corpus, name + ".txt"), encoding="utf-8") as f:
            truth = fold(f.read())
        out, vk_ms = timed([args.vellumkite, "ocr", png], args.runs)
        vk_text = fold(vellumkite_text(out))
        vk_errors = levenshtein(truth, vk_text)
        totals["chars"] += len(truth)
        totals["vk"] += vk_errors
        vk_times.append(vk_ms)
        ts_cell, ts_ms_cell, ts1_ms_cell = "-", "-", "-"
        if tesseract:
            out, ts_ms = timed([tesseract, png, "-"], args.runs)
            _, ts1_ms = timed([tesseract, png, "-"], args.runs, one_thread)
            ts_errors = levenshtein(truth, fold(out))
            totals["ts"] += ts_errors
            ts_times.append(ts_ms)
            ts1_times.append(ts1_ms)
            ts_cell = f"{ts_errors / len(truth):.2%}"
            ts_ms_cell, ts1_ms_cell = f"{ts_ms:.0f}", f"{ts1_ms:.0f}"
        print(f"{name:28} {len(truth):6} {vk_errors / len(truth):10.2%} {ts_cell:>10} "
              f"{vk_ms:7.0f} {ts_ms_cell:>7} {ts1_ms_cell:>7}")
        if args.show:
            print("  truth:", truth)
            print("  read: ", vk_text)
    chars = totals["chars"]
    ts_overall = f"{totals['ts'] / chars:.2%}" if tesseract else "-"
    ts_median = f"{statistics.median(ts_times):.0f}" if ts_times else "-"
    ts1_median = f"{statistics.median(ts1_times):.0f}" if ts1_times else "-"
    print(f"{'overall (time: medians)':28} {chars:6} {totals['vk'] / chars:10.2%} {ts_overall:>10} "
          f"{statistics.median(vk_times):7.0f} {ts_median:>7} {ts1_median:>7}")
    for label, times in (("tesseract", ts_times), ("tesseract, one thread", ts1_times)):
        if times:
            ratios = [v / t for v, t in zip(vk_times, times)]
            print(f"time ratio vellumkite / {label}: median {statistics.median(ratios):.2f}, "
                  f"largest {max(ratios):.2f}")


if __name__ == "__main__":
    main()
