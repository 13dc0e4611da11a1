#!/usr/bin/env python3
"""Summarises the reports of bench/structuring-quality.ts: per model and line source, the
answers valid at the first and second attempt and the captures that failed; block
precision, recall and F1 per type and per screen class; the character error rate; the time
per capture split into load, prompt and answer, with token counts.

Usage: structuring_summary.py REPORT.json ...   (the shards of one model and source merge)
"""
import json
import sys
from collections import defaultdict

TYPES = ["heading", "paragraph", "list", "table", "code", "caption"]


def prf(matched_out, out, matched_true, true):
    p = matched_out / out if out else None
    r = matched_true / true if true else None
    f = 2 * p * r / (p + r) if p and r else (0.0 if p is not None and r is not None else None)
    return p, r, f


def fmt(value):
    return "-" if value is None else f"{value:.2f}"


def load_reports(paths, key):
    """The results of every readable report, grouped by key(report); unreadable ones are named."""
    runs = defaultdict(list)
    for path in paths:
        try:
            report = json.load(open(path))
        except (OSError, ValueError) as error:
            print(f"(skipped {path}: {error})")
            continue
        runs[key(report)].extend(report["results"])
    return runs


def main(paths):
    runs = load_reports(paths, lambda report: (report["model"], report["source"]))
    for (model, source), results in sorted(runs.items()):
        results.sort(key=lambda r: r["name"])
        n = len(results)
        first = sum(1 for r in results if r["validAt"] == 1)
        second = sum(1 for r in results if r["validAt"] == 2)
        failed = sum(1 for r in results if r["failure"])
        print(f"\n## {model}, lines from {source}: {n} screens")
        print(f"valid at attempt 1: {first}, at attempt 2: {second}, failed: {failed}")
        errors = defaultdict(int)
        for r in results:
            for a in r["attempts"]:
                if a["error"]:
                    errors[a["error"].split(":")[0]] += 1
        if errors:
            print("rejections by code: " + ", ".join(f"{k} {v}" for k, v in sorted(errors.items())))
        print("\n| type | output | true | precision | recall | F1 |\n| --- | ---: | ---: | ---: | ---: | ---: |")
        tot = [0, 0, 0, 0]
        for t in TYPES:
            out = sum(1 for r in results for b in r["outBlocks"] if b["type"] == t)
            mo = sum(1 for r in results for b in r["outBlocks"] if b["type"] == t and b["matched"])
            true = sum(1 for r in results for b in r["trueBlocks"] if b == t)
            mt = sum(1 for r in results for b, m in zip(r["trueBlocks"], r["trueMatched"]) if b == t and m)
            tot = [tot[0] + mo, tot[1] + out, tot[2] + mt, tot[3] + true]
            p, rc, f = prf(mo, out, mt, true)
            print(f"| {t} | {out} | {true} | {fmt(p)} | {fmt(rc)} | {fmt(f)} |")
        p, rc, f = prf(*tot)
        print(f"| all | {tot[1]} | {tot[3]} | {fmt(p)} | {fmt(rc)} | {fmt(f)} |")
        print("\n| class | screens | valid 1st | valid 2nd | failed | precision | recall | F1 | CER |\n"
              "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
        by_class = defaultdict(list)
        for r in results:
            by_class[r["class"]].append(r)
        for cls, rs in sorted(by_class.items()):
            mo = sum(b["matched"] for r in rs for b in r["outBlocks"])
            out = sum(len(r["outBlocks"]) for r in rs)
            mt = sum(sum(r["trueMatched"]) for r in rs)
            true = sum(len(r["trueBlocks"]) for r in rs)
            p, rc, f = prf(mo, out, mt, true)
            cer = sum(r["cer"] for r in rs) / len(rs)
            print(f"| {cls} | {len(rs)} | {sum(r['validAt'] == 1 for r in rs)} | "
                  f"{sum(r['validAt'] == 2 for r in rs)} | {sum(bool(r['failure']) for r in rs)} | "
                  f"{fmt(p)} | {fmt(rc)} | {fmt(f)} | {cer:.3f} |")
        print(f"\nmean character error rate: {sum(r['cer'] for r in results) / n:.3f}")
        timings = [dict(a["timing"]) for r in results for a in r["attempts"]]
        for t in timings:
            # The rest of the run besides prompt and answer: start, model load, exit.
            if t.get("prompt") is not None and t.get("answer") is not None:
                t["load"] = t["wall"] - t["prompt"] - t["answer"]
        def mean(key):
            values = [t[key] for t in timings if t.get(key) is not None]
            return sum(values) / len(values) if values else None
        per_capture = [sum(a["timing"]["wall"] for a in r["attempts"]) for r in results]
        print(f"requests: {len(timings)}; per request: wall {fmt(mean('wall'))} s, load {fmt(mean('load'))} s, "
              f"prompt {fmt(mean('prompt'))} s ({fmt(mean('promptTokens'))} tokens), "
              f"answer {fmt(mean('answer'))} s ({fmt(mean('answerTokens'))} tokens); "
              f"per capture {sum(per_capture) / n:.1f} s")
        print("\n| screen | lines | valid at | out blocks matched | true blocks matched | CER | first rejection |\n"
              "| --- | ---: | ---: | ---: | ---: | ---: | --- |")
        for r in results:
            rejection = next((a["error"] for a in r["attempts"] if a["error"]), "")
            print(f"| {r['name']} | {r['lines']} | {r['validAt'] or 'failed'} | "
                  f"{sum(b['matched'] for b in r['outBlocks'])}/{len(r['outBlocks'])} | "
                  f"{sum(r['trueMatched'])}/{len(r['trueBlocks'])} | {r['cer']:.3f} | {rejection[:70]} |")


if __name__ == "__main__":
    main(sys.argv[1:])
