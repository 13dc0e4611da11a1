#!/usr/bin/env python3
"""Fills a Vellumkite database with stored timeline entries, for benchmarks and checks.

Usage: seed_captures.py DATABASE MIGRATIONS_FOLDER COUNT [WORDS]

Creates the database with the product's migrations (recorded the way the host's SQL
bridge records them, so the host finds them applied) unless it exists, then adds COUNT
single-part entries of WORDS words (200 by default), one a minute back from now, newest
last. Every fifth entry starts with a heading. The words come from a fixed vocabulary
("w" and a number) in which the first are common and the last rare, drawn from a fixed
seed, so two runs make the same texts.
"""
import datetime
import glob
import json
import os
import random
import sqlite3
import sys

VOCABULARY = ["w%d" % ((i * 7919) % 10007) for i in range(2000)]


def migrate(db, folder):
    if db.execute("select count(*) from sqlite_master where name='settings'").fetchone()[0]:
        return
    db.execute("create table vellumkite_migrations (version integer primary key,"
               " description text not null, applied_at text not null)")
    for path in sorted(glob.glob(os.path.join(folder, "*.sql")),
                       key=lambda p: int(os.path.basename(p).split("_")[0])):
        db.executescript(open(path, encoding="utf-8").read())
        version = int(os.path.basename(path).split("_")[0])
        db.execute("insert into vellumkite_migrations values (?, ?, 'seed')", (version, path))


def entry(rng, words, when, with_heading):
    def word():
        return VOCABULARY[int(rng.random() ** 3 * len(VOCABULARY))]

    blocks, texts, line_id = [], [], 0

    def add_block(kind, line_texts, **extra):
        nonlocal line_id
        lines = []
        for text in line_texts:
            lines.append({"id": line_id, "text": text, "raw": text,
                          "box": {"x": 0.05, "y": round(line_id * 0.02, 4), "w": 0.8, "h": 0.018}})
            line_id += 1
        blocks.append({"type": kind, "lines": lines, **extra})
        texts.append(" ".join(line_texts))

    if with_heading:
        add_block("heading", ["Heading " + " ".join(word() for _ in range(3))], level=1)
    per_block = max(1, words // 5)
    left = words
    while left > 0:
        count = min(per_block, left)
        block_words = [word() for _ in range(count)]
        add_block("paragraph", [" ".join(block_words[i:i + 10]) for i in range(0, count, 10)])
        left -= count
    meta = {"wordCount": words + (4 if with_heading else 0), "lineCount": line_id,
            "blockCount": len(blocks), "capturedAt": when, "os": "linux",
            "modelId": "qwen3-4b-instruct-2507", "modelVersion": "q4_k_m-1"}
    part = {"blocks": blocks, "meta": meta}
    return meta, "\n\n".join(texts), json.dumps([part], separators=(",", ":"))


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    path, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    words = int(sys.argv[4]) if len(sys.argv) == 5 else 200
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    db = sqlite3.connect(path)
    migrate(db, folder)
    rng = random.Random(1)
    now = datetime.datetime.now(datetime.timezone.utc)
    rows = []
    for i in range(count):
        when = (now - datetime.timedelta(minutes=count - i)).strftime("%Y-%m-%dT%H:%M:%S.") + "000Z"
        meta, plain, tree = entry(rng, words, when, i % 5 == 0)
        rows.append((when, "capture", "plain", meta["wordCount"], meta["lineCount"],
                     meta["blockCount"], "linux", meta["modelId"], meta["modelVersion"], plain, tree))
    db.executemany(
        "insert into captures (created_at, kind, format, word_count, line_count, block_count,"
        " os, model_id, model_version, plain_text, tree_json) values (?,?,?,?,?,?,?,?,?,?,?)", rows)
    db.commit()


if __name__ == "__main__":
    main()
