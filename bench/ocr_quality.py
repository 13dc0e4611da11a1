#!/usr/bin/env python3
"""Recognition quality and speed on a folder of screen pictures with ground truth.

Usage: ocr_quality.py [--runs N] [--only NAME,...] [--show] VELLUMKITE CORPUS_DIR

For every CORPUS_DIR/NAME.png with NAME.txt beside it, runs `VELLUMKITE ocr NAME.png` and
the bare `tesseract NAME.png - -l eng` with one thread (OMP_THREAD_LIMIT=1), N times each
(default 3), and prints per picture and in total, for both side by side:

- the character error rate: the Levenshtein distance between the recognised text and the
  ground truth, both with every run of white space (line breaks included) folded to one
  space, over the ground truth's length. Reading order counts; line breaks do not. The
  total is the summed distances over the summed lengths.
- the line score: a true line is found when one recognised line matches it with at most
  5% character errors (white space folded); found true lines over all true lines.
- the median wall time in milliseconds, and the project's time over Tesseract's.

Then it checks the targets: per picture the project's error rate at most Tesseract's plus
0.2 points; in total under 0.5%; line score at least 98%; time at most 1.2 times
Tesseract's as a median over the pictures and no picture above twice. Misses are listed.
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


def within(a, b, limit):
    """Whether the edit distance of a and b is at most limit (a band of 2 * limit + 1)."""
    if abs(len(a) - len(b)) > limit:
        return False
    if limit == 0:
        return a == b
    big = limit + 1
    previous = [j if j <= limit else big for j in range(len(b) + 1)]
    for i in range(1, len(a) + 1):
        low, high = max(1, i - limit), min(len(b), i + limit)
        current = [big] * (len(b) + 1)
        current[0] = i if i <= limit else big
        ca = a[i - 1]
        best = current[0]
        for j in range(low, high + 1):
            value = min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != b[j - 1]))
            current[j] = value if value <= limit else big
            best = min(best, current[j])
        if best > limit:
            return False
        previous = current
    return previous[len(b)] <= limit


def line_score(truth_lines, read_lines):
    """(found, all): true lines matched by some recognised line within 5% errors."""
    read = [fold(line) for line in read_lines if line.strip()]
    exact = set(read)
    found = 0
    for line in truth_lines:
        line = fold(line)
        if not line:
            continue
        if line in exact or any(within(line, r, int(0.05 * len(line))) for r in read):
            found += 1
    return found, sum(1 for line in truth_lines if line.strip())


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
    one_thread = dict(os.environ, OMP_THREAD_LIMIT="1")

    totals = {"chars": 0, "vk": 0, "ts": 0, "lines": 0, "vk_found": 0, "ts_found": 0}
    rows = []
    print(f"{'picture':26} {'chars':>6} {'lines':>5} | {'CER vk':>7} {'CER ts':>7} | "
          f"{'lines vk':>8} {'lines ts':>8} | {'vk ms':>6} {'ts ms':>6} {'ratio':>5}")
    for name in names:
        png = os.path.join(args.corpus, name + ".png")
        with open(os.path.join(args.corpus, name + ".txt"), encoding="utf-8") as f:
            truth_lines = f.read().splitlines()
        truth = fold("\n".join(truth_lines))
        out, vk_ms = timed([args.vellumkite, "ocr", png], args.runs, one_thread)
        vk_lines = [line["text"] for line in json.loads(out)["lines"]]
        vk_errors = levenshtein(truth, fold("\n".join(vk_lines)))
        vk_found, count = line_score(truth_lines, vk_lines)
        row = {"name": name, "chars": len(truth), "lines": count, "vk": vk_errors / len(truth),
               "vk_lines": vk_found / count, "vk_ms": vk_ms}
        totals["chars"] += len(truth)
        totals["vk"] += vk_errors
        totals["lines"] += count
        totals["vk_found"] += vk_found
        cells = ["-"] * 4
        if tesseract:
            out, ts_ms = timed([tesseract, png, "-", "-l", "eng"], args.runs, one_thread)
            ts_errors = levenshtein(truth, fold(out))
            ts_found, _ = line_score(truth_lines, out.splitlines())
            totals["ts"] += ts_errors
            totals["ts_found"] += ts_found
            row.update(ts=ts_errors / len(truth), ts_lines=ts_found / count, ts_ms=ts_ms)
            cells = [f"{row['ts']:.2%}", f"{row['ts_lines']:.1%}", f"{ts_ms:.0f}",
                     f"{vk_ms / ts_ms:.2f}"]
        rows.append(row)
        print(f"{name:26} {len(truth):6} {count:5} | {row['vk']:7.2%} {cells[0]:>7} | "
              f"{row['vk_lines']:8.1%} {cells[1]:>8} | {vk_ms:6.0f} {cells[2]:>6} {cells[3]:>5}")
        if args.show:
            print("  truth:", truth)
            print("  read: ", fold("\n".join(vk_lines)))
    chars, lines = totals["chars"], totals["lines"]
    vk_total, vk_line_total = totals["vk"] / chars, totals["vk_found"] / lines
    ts_cells = ["-"] * 4
    if tesseract:
        ratios = [r["vk_ms"] / r["ts_ms"] for r in rows]
        ts_cells = [f"{totals['ts'] / chars:.2%}", f"{totals['ts_found'] / lines:.1%}",
                    f"{statistics.median(r['ts_ms'] for r in rows):.0f}",
                    f"{statistics.median(ratios):.2f}"]
    print(f"{'total (times: medians)':26} {chars:6} {lines:5} | {vk_total:7.2%} {ts_cells[0]:>7} | "
          f"{vk_line_total:8.1%} {ts_cells[1]:>8} | "
          f"{statistics.median(r['vk_ms'] for r in rows):6.0f} {ts_cells[2]:>6} {ts_cells[3]:>5}")

    misses = []
    if vk_total >= 0.005:
        misses.append(f"total error rate {vk_total:.2%} (target under 0.50%)")
    if vk_line_total < 0.98:
        misses.append(f"line score {vk_line_total:.1%} (target at least 98%)")
    if tesseract:
        for r in rows:
            if r["vk"] > r["ts"] + 0.002:
                misses.append(f"{r['name']}: error rate {r['vk']:.2%} above Tesseract's "
                              f"{r['ts']:.2%} + 0.2 points")
            if r["vk_ms"] > 2 * r["ts_ms"]:
                misses.append(f"{r['name']}: {r['vk_ms'] / r['ts_ms']:.2f} times Tesseract's time")
        if statistics.median(ratios) > 1.2:
            misses.append(f"median time ratio {statistics.median(ratios):.2f} (target at most 1.2)")
        print(f"time ratio vellumkite / tesseract: median {statistics.median(ratios):.2f}, "
              f"largest {max(ratios):.2f}")
    print("targets: all met" if not misses else "targets missed:\n  " + "\n  ".join(misses))


if __name__ == "__main__":
    main()
