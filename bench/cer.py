#!/usr/bin/env python3
"""Character error rate of recognised lines against ground truth.

Usage: cer.py TRUTH.txt RESULT   (RESULT: `vellumkite ocr` JSON, or plain text, one line each)

Prints: errors truth_chars cer

Lines are compared as lines, whatever order the engine reads them in: each truth line is
paired with at most one recognised line, best pairs first (smallest edit distance relative
to length). A truth line left without a partner counts all its characters as errors, and a
recognised line left over counts all of its characters (text that is not there). Runs of
white space count as one space; leading and trailing space is ignored.
"""
import json
import sys


def normalise(text):
    return " ".join(text.split())


def distance(a, b):
    if len(a) < len(b):
        a, b = b, a
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def read_result(path):
    with open(path, encoding="utf-8") as f:
        content = f.read()
    try:
        lines = [line["text"] for line in json.loads(content)["lines"]]
    except (ValueError, KeyError, TypeError):
        lines = content.splitlines()
    return [n for n in (normalise(line) for line in lines) if n]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: cer.py TRUTH.txt RESULT")
    with open(sys.argv[1], encoding="utf-8") as f:
        truth = [n for n in (normalise(line) for line in f) if n]
    found = read_result(sys.argv[2])

    pairs = []
    for i, t in enumerate(truth):
        for j, r in enumerate(found):
            d = distance(t, r)
            pairs.append((d / max(len(t), len(r)), d, i, j))
    pairs.sort()
    used_truth, used_found, errors = set(), set(), 0
    for ratio, d, i, j in pairs:
        if i in used_truth or j in used_found or ratio >= 1:
            continue
        used_truth.add(i)
        used_found.add(j)
        errors += d
    errors += sum(len(t) for i, t in enumerate(truth) if i not in used_truth)
    errors += sum(len(r) for j, r in enumerate(found) if j not in used_found)
    chars = sum(len(t) for t in truth)
    print(errors, chars, f"{errors / chars:.4f}")


if __name__ == "__main__":
    main()
