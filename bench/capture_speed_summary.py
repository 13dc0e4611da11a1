#!/usr/bin/env python3
"""Summary of bench/capture-speed.ts reports (one per shard): a row per screen, every
difference between the checked and the plain answer with where they part, the medians,
and last the ratios line. Ratios are medians over screens of each screen's own ratio;
identical is the fraction of screens whose checked answer is byte-identical to plain
decoding's.

A difference counts as a tie when, at the parting, the model's logits for the plain and
the checked token are within TIE_MARGIN of each other as bench/logit_probe.cpp finds them
decoding the request again the plain way (one token at a time under the grammar). The
probe also feeds the same tokens in one batch, as a check of a draft does, to show how far
the arrangement of the work alone moves the gap.

Usage: capture_speed_summary.py [--ties TIES.json] REPORT.json [REPORT.json ...]
"""
import json
import statistics
import sys


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median_low(values) if values else None


def fmt(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def ratio(a, b):
    return a / b if a is not None and b else None


def parting(plain, checked):
    """The first byte where two answers differ, with a little of each around it."""
    at = next((i for i, (x, y) in enumerate(zip(plain, checked)) if x != y), min(len(plain), len(checked)))
    start = max(0, at - 30)
    return at, plain[start:at + 30], checked[start:at + 30]


TIE_MARGIN = 0.10  # logits; the drift between batched and one-at-a-time evaluation is shown beside it


def tie_verdict(text):
    """The probe's scores at a parting, and whether they show a tie."""
    try:
        probe = json.loads(text)
    except (TypeError, ValueError):
        return False, f"no scores: {text.strip()!r}"
    single, batch = probe["single"], probe["batch"]
    if single["plain"] is None or single["checked"] is None:
        return False, f"NOT shown: the grammar allows no token for one side at byte {probe['at']}: {probe}"
    gap = single["plain"] - single["checked"]
    batch_gap = (batch["plain"] - batch["checked"]) if batch["plain"] is not None and batch["checked"] is not None else None
    tie = abs(gap) <= TIE_MARGIN
    notes = []
    if not probe["reproduced"]:
        notes.append("the probe's own plain decoding had parted from the run's before here")
    if probe.get("chose") is not None and probe["chose"] != probe["plain"]:
        notes.append(f"the probe's own plain decoding chose {probe['chose']!r} here, unlike the plain run:"
                     " the run's arithmetic is not reproduced to within the gap")
    note = "".join(f"; {n}" for n in notes)
    top = ", ".join(f"{piece!r} {logit:.3f}" for piece, logit in single["top"][:3])
    return tie, (f"{'a tie' if tie else 'NOT shown to be a tie'}: {probe['plain']!r} (plain) against {probe['checked']!r} (checked),"
                 f" logit gap {gap:+.4f} one token at a time, "
                 + (f"{batch_gap:+.4f}" if batch_gap is not None else "-") + f" in one batch; top: {top}{note}")


def main(args):
    ties = {}
    if args[:1] == ["--ties"]:
        with open(args[1], encoding="utf-8") as f:
            ties = json.load(f)
        args = args[2:]
    paths = args
    results = []
    model = None
    checked_program = False
    for path in paths:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        model = report["model"]
        checked_program = checked_program or report["checkedProgram"]
        results.extend(report["results"])
    results.sort(key=lambda r: r["name"])

    print(f"capture speed, {model}, {len(results)} screens; seconds from drag release; 'today': plain decoding;"
          " 'new': the layout draft copied at once, then the checked answer; att: model requests, today/new")
    print("timed: the region kept, cut and recognised, the page's modules on real SQLite; left out: the overlay's"
          " events, page-host messages, the system clipboard's own work, the hand-over of the check to the background page")
    header = ("screen", "lines", "att", "tess", "ocr", "copy:today", "copy:new", "answer:today", "answer:new",
              "to-answer:today", "to-answer:new", "tokens", "accepted", "same")
    row = "{:<26}{:>6}{:>5}{:>7}{:>7}{:>11}{:>9}{:>13}{:>11}{:>16}{:>14}{:>7}{:>9}{:>5}"
    print(row.format(*header))
    for r in results:
        today, new = r["today"], r["checked"]
        first = today["attempts"][0] if today["attempts"] else {}
        checked_first = (new.get("attempts") or [{}])[0]
        accepted = (f"{checked_first['accepted']}/{checked_first['drafted']}"
                    if checked_first.get("accepted") is not None else "-")
        same = {True: "yes", False: "NO", None: "-"}[new.get("identical")]
        print(row.format(
            r["name"][:26], r["lines"],
            f"{len(today['attempts'])}/{len(new['attempts'])}" if new.get("attempts") else len(today["attempts"]), fmt(r["tesseract"]), fmt(r["ocr"]), fmt(today["firstCopy"]),
            fmt(new["firstCopy"]), fmt(today["answerPhase"]), fmt(new.get("answerPhase")),
            fmt(today["firstCopy"]), fmt(new.get("toAnswer")), first.get("answerTokens") or "-",
            accepted, same))
        if today["failure"]:
            print(f"  today's path failed: {today['failure']}")
        if new.get("failure"):
            print(f"  checked path failed: {new['failure']}")

    differences = [r for r in results if r["checked"].get("identical") is False]
    if differences:
        shown = sum(1 for r in differences if r["name"] in ties and tie_verdict(ties[r["name"]])[0])
        print(f"\ndifferences from plain decoding: {len(differences)}, {shown} of them shown to be ties"
              f" (logit gap within {TIE_MARGIN})")
        for r in differences:
            new = r["checked"]
            at, plain, checked = parting(new["plainAnswer"], new["checkedAnswer"])
            print(f"  {r['name']}: part at byte {at}\n    plain:   {plain!r}\n    checked: {checked!r}")
            for note in (new["attempts"][0].get("nearTies") or [])[:3]:
                print(f"    the program's own note: {note.removeprefix('checked decoding: ')}")
            if r["name"] in ties:
                print(f"    at the parting: {tie_verdict(ties[r['name']])[1]}")
            else:
                print("    at the parting: no scores taken")

    compared = [r for r in results if r["checked"].get("identical") is not None]
    first_copy = median(ratio(r["checked"]["firstCopy"], r["tesseract"]) for r in results)
    answer = median(ratio(r["checked"].get("answerPhase"), r["today"]["answerPhase"]) for r in results)
    to_answer = median(ratio(r["checked"].get("toAnswer"), r["today"]["firstCopy"]) for r in results)
    identical = (sum(1 for r in compared if r["checked"]["identical"]) / len(compared)) if compared else None

    print("\nmedians (s): tesseract {} · recognition {} · first copy today {} / new {} · answer phase today {} / new {}"
          " · to the answer today {} / new {}".format(
              fmt(median(r["tesseract"] for r in results)), fmt(median(r["ocr"] for r in results)),
              fmt(median(r["today"]["firstCopy"] for r in results)), fmt(median(r["checked"]["firstCopy"] for r in results)),
              fmt(median(r["today"]["answerPhase"] for r in results)),
              fmt(median(r["checked"].get("answerPhase") for r in results)),
              fmt(median(r["today"]["firstCopy"] for r in results)),
              fmt(median(r["checked"].get("toAnswer") for r in results))))
    oracles = [r for r in results if r["checked"].get("oracle")]
    if oracles:
        o_answer = median(ratio(r["checked"]["oracle"]["answerPhase"], r["today"]["answerPhase"]) for r in oracles)
        o_to = median(ratio(r["checked"]["oracle"]["toAnswer"], r["today"]["firstCopy"]) for r in oracles)
        o_same = sum(1 for r in oracles if r["checked"]["oracle"]["identical"]) / len(oracles)
        o_acc = sum(r["checked"]["oracle"]["accepted"] or 0 for r in oracles)
        o_draft = sum(r["checked"]["oracle"]["drafted"] or 0 for r in oracles)
        acc = sum((r["checked"]["attempts"][0].get("accepted") or 0) for r in results if r["checked"].get("attempts"))
        drafted = sum((r["checked"]["attempts"][0].get("drafted") or 0) for r in results if r["checked"].get("attempts"))
        print(f"accepted of drafted tokens: layout draft {acc}/{drafted}; the model's own answer as the draft"
              f" {o_acc}/{o_draft}, which gives answer_vs_today={fmt(o_answer)} checked_vs_today={fmt(o_to)}"
              f" identical={fmt(o_same)} ({len(oracles)} screens)")
    if not checked_program:
        print("no checked runs: the inference program takes no draft file, so B, C and D are n/a")
    na = lambda v, d=2: "n/a" if v is None else f"{v:.{d}f}"
    print(f"ratios: first_copy_vs_tesseract={na(first_copy)} answer_vs_today={na(answer)} "
          f"checked_vs_today={na(to_answer)} identical={na(identical)}")


main(sys.argv[1:])
