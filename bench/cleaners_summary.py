#!/usr/bin/env python3
"""Summarises the reports of bench/cleaners-quality.ts, per model: per class of passage,
what was hidden (recall over the labelled details, precision over the words removed),
company details made generic and missed, rewrites accepted at attempt 1, 2 or 3 (or by
word swaps) or failing, cleanings that failed, and the time per request family.

Usage: cleaners_summary.py REPORT.json ...   (the shards of one model merge)
"""
import sys
from collections import defaultdict

from structuring_summary import fmt, load_reports


def main(paths):
    runs = load_reports(paths, lambda report: report["model"])
    for model, results in sorted(runs.items()):
        results.sort(key=lambda r: r["name"])
        print(f"\n## {model}: {len(results)} passages")
        print("\n| class | passages | failed | labelled | hidden | recall | words removed | of them labelled | precision |\n"
              "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
        for kind in ("secrets", "personal", "company"):
            rs = [r for r in results if r["kind"] == kind]
            if not rs:
                continue
            labelled = sum(len(r["hidden"]) for r in rs if r["failure"] is None) + sum(
                1 for r in rs if r["failure"] is not None)
            hidden = sum(sum(r["hidden"]) for r in rs)
            removed = sum(r["removedWords"] for r in rs)
            good = sum(r["removedLabelled"] for r in rs)
            recall = hidden / labelled if labelled else None
            precision = good / removed if removed else None
            print(f"| {kind} | {len(rs)} | {sum(r['failure'] is not None for r in rs)} | {labelled} | {hidden} | "
                  f"{fmt(recall)} | {removed} | {good} | {fmt(precision)} |")
        print("\n(labelled counts a failed cleaning's passage once; its details count as missed)")
        rewrites = [r for r in results if r["kind"] == "rewrite"]
        if rewrites:
            outcome = defaultdict(int)
            for r in rewrites:
                if r["failure"]:
                    outcome["failed"] += 1
                elif r["swapped"]:
                    outcome["word swaps"] += 1
                else:
                    outcome[f"attempt {r['rewriteAttempts']}"] += 1
            print("\nrewrites: " + ", ".join(f"{k} {v}" for k, v in sorted(outcome.items())))
        families = defaultdict(list)
        for r in results:
            for q in r["requests"]:
                families[q["family"]].append(q["timing"])
        print("\n| request family | requests | wall s | prompt s | prompt tokens | answer s | answer tokens |\n"
              "| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
        for family, ts in sorted(families.items()):
            def mean(key):
                values = [t[key] for t in ts if t.get(key) is not None]
                return sum(values) / len(values) if values else None
            print(f"| {family} | {len(ts)} | {fmt(mean('wall'))} | {fmt(mean('prompt'))} | {fmt(mean('promptTokens'))} | "
                  f"{fmt(mean('answer'))} | {fmt(mean('answerTokens'))} |")
        print("\n| passage | outcome | hidden | cleaned text |\n| --- | --- | --- | --- |")
        for r in results:
            outcome = r["failure"][:60] if r["failure"] else "cleaned"
            text = (r["cleaned"] or "").replace("|", "/")[:90]
            print(f"| {r['name']} | {outcome} | {sum(r['hidden'])}/{len(r['hidden'])} | {text} |")


if __name__ == "__main__":
    main(sys.argv[1:])
