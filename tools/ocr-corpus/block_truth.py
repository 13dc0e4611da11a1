"""Renders the screens of block_cases.py and writes, for each, NAME.png and NAME.blocks.json:
the true lines (text and box as fractions of the picture, in reading order, one line per
table cell) and the true blocks over those lines, for the structuring-quality benchmark.

    python3 block_truth.py OUTPUT-FOLDER [--only NAME ...]

Needs headless Chromium (CHROMIUM, or chromium on PATH) and the corpus fonts.
"""

import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

import block_cases  # noqa: E402
import corpus  # noqa: E402

WIDTH = 820

CSS = """
* { box-sizing: border-box; margin: 0; padding: 0; }
html, body { width: %(w)dpx; height: %(h)dpx; overflow: hidden; background: #fff; color: #1d1d1f; }
body { font-family: 'DejaVu Sans'; font-size: 15px; padding: 18px 28px; }
.ln { white-space: pre; line-height: 1.5; }
.panels { display: flex; gap: 48px; }
.panel { width: 360px; }
.h1 { font-size: 26px; font-weight: bold; margin: 10px 0 8px; }
.h2 { font-size: 20px; font-weight: bold; margin: 10px 0 6px; }
.h3 { font-size: 16px; font-weight: bold; margin: 8px 0 4px; }
.p { margin: 0 0 10px; }
.list { margin: 0 0 10px 22px; }
.code { margin: 4px 0 12px 18px; padding: 6px 10px; background: #f2f2f4; }
.mono .ln { font-family: 'DejaVu Sans Mono'; font-size: 14px; }
.caption { font-size: 13px; color: #555; font-style: italic; margin: 0 0 12px; }
.drop { font-size: 12px; color: #777; margin: 4px 0 10px; }
table { border-collapse: collapse; margin: 4px 0 12px; }
td { padding: 3px 14px 3px 8px; vertical-align: top; }
table.bordered td { border: 1px solid #999; }
"""

REPORT_SCRIPT = r"""
<script>
if (location.hash === '#report') {
  const out = [];
  for (const el of document.querySelectorAll('.ln')) {
    const r = document.createRange(); r.selectNodeContents(el);
    const rects = Array.from(r.getClientRects()).filter(x => x.width > 0);
    const b = r.getBoundingClientRect();
    out.push({ text: el.textContent, rect: [b.left, b.top, b.right, b.bottom],
               rows: new Set(rects.map(x => Math.round(x.top))).size });
  }
  document.body.innerHTML = '<pre id="report"></pre>';
  document.getElementById('report').textContent = JSON.stringify(out);
}
</script>
"""


class Page:
    """Builds a screen's markup and, beside it, its true blocks over numbered lines."""

    def __init__(self):
        self.lines = []      # texts, in document order
        self.blocks = []
        self.dropped = []

    def line(self, text):
        self.lines.append(text)
        return len(self.lines) - 1, f'<div class="ln">{html.escape(text)}</div>'

    def block(self, written):
        kind = written[0]
        if kind == "h":
            index, markup = self.line(written[2])
            self.blocks.append({"type": "heading", "level": written[1], "lineIds": [index]})
            return f'<div class="h{written[1]}">{markup}</div>'
        if kind == "drop":
            index, markup = self.line(written[1])
            self.dropped.append(index)
            return f'<div class="drop">{markup}</div>'
        if kind in ("p", "caption", "ul", "ol"):
            made = [self.line(text) for text in written[1]]
            truth = {"p": {"type": "paragraph"}, "caption": {"type": "caption"},
                     "ul": {"type": "list", "ordered": False}, "ol": {"type": "list", "ordered": True}}[kind]
            self.blocks.append({**truth, "lineIds": [i for i, _ in made]})
            css = {"p": "p", "caption": "caption", "ul": "list", "ol": "list"}[kind]
            return f'<div class="{css}">' + "".join(m for _, m in made) + "</div>"
        if kind == "code":
            made = [self.line(text) for text in written[1]]
            self.blocks.append({"type": "code", "lineIds": [i for i, _ in made]})
            mono = " mono" if written[2] else ""
            return f'<div class="code{mono}">' + "".join(m for _, m in made) + "</div>"
        if kind == "table":
            rows, cells_markup = [], []
            for row in written[1]:
                made = [self.line(text) for text in row]
                rows.append([i for i, _ in made])
                cells_markup.append("<tr>" + "".join(f"<td>{m}</td>" for _, m in made) + "</tr>")
            self.blocks.append({"type": "table", "lineIds": [i for r in rows for i in r], "rows": rows})
            cls = ' class="bordered"' if written[2] else ""
            return f"<table{cls}>" + "".join(cells_markup) + "</table>"
        raise ValueError(f"unknown block kind {kind!r}")

    def body(self, layout, blocks):
        if layout == block_cases.TWO:
            left, right = blocks
            columns = ["".join(self.block(b) for b in side) for side in (left, right)]
            return ('<div class="panels">' + "".join(f'<div class="panel">{c}</div>' for c in columns)
                    + "</div>")
        return "".join(self.block(b) for b in blocks)


def height_for(line_count):
    return 60 + 34 * line_count


def build(screen):
    name, about, layout, blocks = screen
    page = Page()
    body = page.body(layout, blocks)
    height = height_for(len(page.lines))
    document = ("<!doctype html>\n<html><head><meta charset=\"utf-8\"><style>"
                + CSS % {"w": WIDTH, "h": height} + "</style></head><body>" + body
                + REPORT_SCRIPT + "</body></html>\n")
    return page, document, height


def render(screen, browser, work, out):
    name = screen[0]
    page, document, height = build(screen)
    path = os.path.join(work, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(document)
    profile = tempfile.mkdtemp(dir=work)
    args = corpus.chromium_args(browser, profile, WIDTH, height)
    dom = subprocess.run(args + ["--dump-dom", "file://" + path + "#report"], check=True,
                         capture_output=True, text=True).stdout
    found = re.search(r'<pre id="report">(.*?)</pre>', dom, re.S)
    if not found:
        raise RuntimeError(f"{name}: the page did not report")
    report = json.loads(html.unescape(found.group(1)))
    if len(report) != len(page.lines):
        raise RuntimeError(f"{name}: {len(report)} lines in the page, {len(page.lines)} written")
    lines = []
    for text, placed in zip(page.lines, report):
        x0, y0, x1, y1 = placed["rect"]
        if placed["rows"] != 1:
            raise RuntimeError(f"{name}: {text!r} wraps")
        if x1 > WIDTH or y1 > height:
            raise RuntimeError(f"{name}: {text!r} leaves the picture")
        lines.append({"text": text, "box": {"x": round(x0 / WIDTH, 4), "y": round(y0 / height, 4),
                                            "w": round((x1 - x0) / WIDTH, 4),
                                            "h": round((y1 - y0) / height, 4)}})
    subprocess.run(args + [f"--screenshot={os.path.join(out, name + '.png')}", "file://" + path],
                   check=True, capture_output=True)
    truth = {"name": name, "class": screen[1], "width": WIDTH, "height": height, "lines": lines,
             "blocks": page.blocks, "dropped": page.dropped}
    with open(os.path.join(out, name + ".blocks.json"), "w", encoding="utf-8") as f:
        json.dump(truth, f, indent=1)
        f.write("\n")
    return truth


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--only", nargs="*", default=None)
    args = parser.parse_args()
    browser = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        sys.exit("block_truth: no Chromium found; install it or set CHROMIUM")
    names = [s[0] for s in block_cases.SCREENS]
    if len(set(names)) != len(names):
        sys.exit("block_truth: two screens share a name")
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for screen in block_cases.SCREENS:
            if args.only is not None and screen[0] not in args.only:
                continue
            truth = render(screen, browser, work, args.out)
            print(f"{truth['name']:28} {truth['class']:9} {len(truth['lines']):3} lines "
                  f"{len(truth['blocks']):2} blocks")


if __name__ == "__main__":
    main()
