"""Regenerates the OCR fixture corpus: NAME.png, NAME.txt and README.md for every case.

    python3 generate.py OUTPUT-FOLDER [--only NAME ...] [--keep-html FOLDER]

Needs headless Chromium (CHROMIUM, or chromium on PATH) and the fonts DejaVu Sans,
DejaVu Sans Mono and Liberation Sans. make-corpus.sh is the usual way in.
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True

import cases  # noqa: E402
import corpus  # noqa: E402
import screens  # noqa: E402

SIZES = (12, 13, 14, 16)

README_HEAD = """\
# OCR corpus

Rendered screens with exact ground truth, for measuring the recogniser. Each case is
`NAME.png` (8-bit RGB, rendered by headless Chromium at device scale factor 1, grayscale
anti-aliasing) and `NAME.txt` (UTF-8, one line per visual text line, ending in a newline).

These files are generated; do not edit them by hand. The screens are written in
`tools/ocr-corpus/cases.py` and `tools/ocr-corpus/screens.py`, and the truth is read from the same markup that is rendered,
so a change goes into the case there, then:

```sh
tools/ocr-corpus/make-corpus.sh                  # every case, and this README
tools/ocr-corpus/make-corpus.sh --only inbox     # one case (README left as it is)
tools/ocr-corpus/make-corpus.sh --keep-html DIR  # also keep the HTML pages
```

It needs Chromium, Python 3 and the fonts DejaVu Sans, DejaVu Sans Mono and Liberation
Sans (Debian: chromium, fonts-dejavu-core, fonts-liberation). CI does not run it; it only
reads the files here. With the same Chromium and fonts a rerun gives byte-identical
files; another Chromium or font build may move pixels but not change the truth. The
script checks each page's layout before it takes the picture (no wrapped, clipped or
hidden text, no font fallback, one baseline per line, lines of a panel top to bottom
without sharing a row) and writes nothing for a case that breaks a rule below.

## Ground truth

- One line per stretch of text, in reading order. A stretch is a run of words; a gap
  clearly wider than a space ends it (at least one and a half times the smaller font size in the
  markup; in code, three spaces or more): a table's cells, a label and its value, buttons
  or badges side by side, one-line stat tiles, an editor's line number and its code, the
  columns of `ls -l` are each a line. Pieces closer than a space's width (a link inside a
  sentence) are one stretch.
- Reading order: top to bottom; a panel on the left before the one on its right (all of a
  sidebar's lines come before the page beside it, a right-hand panel's lines after the
  page's); a top bar spanning the width first, a status bar spanning the width last; a
  table or grid row by row, each row left to right; two text columns one after the other.
- Every visible text line is in the truth exactly as rendered (characters and case), and
  nothing else is: placeholders shown in inputs are included. Nothing is wrapped, clipped
  or cut with an ellipsis, and no CSS changes the case of text.
- Indentation in code is kept in the picture and in the truth; compare with whitespace
  runs folded.
- Text is ASCII apart from a few common characters (here: NON_ASCII); straight quotes
  only, no icons, no rotated text, no text over photos.

## Cases

| case | screen | fonts and sizes (px) | colours | lines | characters |
| --- | --- | --- | --- | ---: | ---: |
"""


def faces_text(faces):
    by_family = {}
    for family, size in faces:
        by_family.setdefault(family, []).append(size)
    return "; ".join(f"{f} {', '.join(str(s) for s in sorted(v))}"
                     for f, v in sorted(by_family.items(), key=lambda kv: corpus.FONTS.index(kv[0])))


def readme(results):
    extra = sorted({ch for _, truth, _ in results for line in truth for ch in line if ch > "~"})
    out = [README_HEAD.replace("NON_ASCII", " ".join(extra))]
    total_lines = total_chars = 0
    for case, truth, faces in results:
        chars = sum(len(line) for line in truth)
        total_lines += len(truth)
        total_chars += chars
        out.append(f"| {case.name} | {case.about} | {faces_text(faces)} | {case.colours} "
                   f"| {len(truth)} | {chars} |\n")
    out.append(f"| all | | | | {total_lines} | {total_chars} |\n")
    out.append("\nCharacters are counted per line without the line break.\n")
    out.append("\n## Font and size coverage\n\nCases with text in each font at each of the "
               "sizes the recogniser must read (other sizes, such as headings, also occur):\n\n")
    out.append("| font | " + " | ".join(f"{s} px" for s in SIZES) + " |\n")
    out.append("| --- |" + " --- |" * len(SIZES) + "\n")
    for family in corpus.FONTS:
        cells = []
        for size in SIZES:
            names = [case.name for case, _, faces in results if (family, size) in faces]
            cells.append(", ".join(names) if names else "(none)")
        out.append(f"| {family} | " + " | ".join(cells) + " |\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--only", nargs="*", default=None)
    parser.add_argument("--keep-html", default=None)
    args = parser.parse_args()

    browser = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        sys.exit("generate: no Chromium found; install it or set CHROMIUM")
    all_cases = cases.all_cases() + screens.all_cases()
    names = [c.name for c in all_cases]
    if len(set(names)) != len(names):
        sys.exit("generate: two cases share a name")
    chosen = [c for c in all_cases if args.only is None or c.name in args.only]
    os.makedirs(args.out, exist_ok=True)

    results = []
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for case in chosen:
            png = os.path.join(args.out, case.name + ".png")
            try:
                truth, faces = corpus.render(case, browser, work, png)
            except (ValueError, RuntimeError) as error:
                print(f"FAILED {error}", file=sys.stderr)
                failed = True
                continue
            with open(os.path.join(args.out, case.name + ".txt"), "w", encoding="utf-8",
                      newline="\n") as f:
                f.write("\n".join(truth) + "\n")
            results.append((case, truth, faces))
            print(f"{case.name:24} {case.width}x{case.height}  {len(truth):3} lines "
                  f"{sum(len(t) for t in truth):5} chars")
        if args.keep_html:
            os.makedirs(args.keep_html, exist_ok=True)
            for case in chosen:
                page = os.path.join(work, case.name + ".html")
                if os.path.exists(page):
                    shutil.copy(page, args.keep_html)
    if failed:
        sys.exit(1)
    if args.only is None:
        keep = {c.name + ext for c in all_cases for ext in (".png", ".txt")} | {"README.md"}
        for name in os.listdir(args.out):
            if name not in keep and name.endswith((".png", ".txt")):
                os.remove(os.path.join(args.out, name))
        with open(os.path.join(args.out, "README.md"), "w", encoding="utf-8") as f:
            f.write(readme(results))
        print(f"{'all':24} {'':9}  {sum(len(t) for _, t, _ in results):3} lines "
              f"{sum(len(l) for _, t, _ in results for l in t):5} chars")


if __name__ == "__main__":
    main()
