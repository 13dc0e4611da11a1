"""Builds the OCR fixture corpus: one HTML page per case, its ground truth, and a PNG
rendered by headless Chromium.

The ground truth is read from the page's own markup, so the picture and the truth come
from one source. Every visible row of text is an element with the class "ln"; each of
its pieces is one truth line, a stretch of its own: a text node, trimmed, or all the
text under an element with the class "pre", whitespace kept as written (a line of code
whose tokens are coloured spans, its indentation included), cut where three or more
spaces stand between its words (the columns of `ls -l` or `df`). So a table row's cells,
a label and its value, buttons side by side, a line number and its code are each a line.
Lines follow document order, and the pages are laid out so that document order is the
reading order: top bar, left panel, page, right panel, status bar; a table row by row;
two text columns one after the other (each column its own data-panel).

A row the picture's edge cuts through (a crop) has the class "cut" too: its text is in
the picture but no part of the truth, and the layout check leaves it alone.

Pieces of a row closer than a space's width (0.6 font sizes: a link inside a sentence)
are one stretch, joined by a single space; pieces that touch (a large first letter and the
rest of its word) are one word. Any other two pieces must stand clearly apart:
the layout check wants a gap of at least one and a half times the smaller font size
between them, and a "pre" piece must not hold exactly two spaces between words (the recogniser
may or may not cut there). Inline pieces of one stretch are marked by their gap alone,
so the truth is only final once the page is laid out: render() gives it.

Each page is also loaded once in check mode, where a script reports where every text
node landed. The build fails when a piece of text wraps, leaves the picture, touches its
neighbour (the truth would have a space the picture lacks), when the pieces of one line
are not on one baseline or out of left-to-right order, when two lines of one panel share
a row or run out of top-to-bottom order, when text sits outside any line, or when a font
falls back to another family.
"""

import html
import html.parser
import json
import os
import re
import subprocess
import tempfile
import unicodedata
import zlib

# Characters the truth may hold besides printable ASCII: common ones in ordinary screens.
EXTRA_CHARS = set("€£éüöäÉÜ•")

FONTS = ("DejaVu Sans", "Liberation Sans", "DejaVu Sans Mono")

BASE_CSS = """
* { box-sizing: border-box; margin: 0; padding: 0; white-space: nowrap; }
html, body { width: %(w)dpx; height: %(h)dpx; overflow: hidden; }
body { font-family: '%(font)s'; }
.pre, .pre * { white-space: pre; }
table { border-collapse: collapse; }
"""

CHECK_SCRIPT = r"""
<script>
(function () {
  if (location.hash !== '#check') return;
  const out = { lines: [], stray: [], fonts: {} };
  // A piece is one text node, or all the text under an element of class "pre" (code
  // with coloured tokens reads as one run).
  function pieceOf(nodes, pre) {
    const all = nodes.map(n => n.data).join('');
    const first = nodes.find(n => /\S/.test(n.data)), last = [...nodes].reverse().find(n => /\S/.test(n.data));
    let b = last.data.length; while (b > 0 && /\s/.test(last.data[b - 1])) b--;
    const r = document.createRange(); r.setStart(first, first.data.search(/\S/)); r.setEnd(last, b);
    const box = r.getBoundingClientRect();
    const rows = new Set(Array.from(r.getClientRects()).filter(x => x.width > 0 && x.height > 0)
      .map(x => Math.round((x.top + x.bottom) / 2)));
    let el = first.parentElement, hidden = false, collapsed = false;
    for (const n of nodes) {
      const cs = getComputedStyle(n.parentElement);
      if (cs.visibility !== 'visible' || cs.opacity === '0' || cs.display === 'none') hidden = true;
      if (pre && cs.whiteSpace !== 'pre') collapsed = true;
    }
    const cs = getComputedStyle(el);
    let text = pre ? all.replace(/^\n+/, '').replace(/\s+$/, '') : all.trim().split(/\s+/).join(' ');
    return { text, rect: [box.left, box.top, box.right, box.bottom], rows: rows.size,
             font: cs.fontFamily, size: cs.fontSize, hidden, collapsed };
  }
  for (const el of document.querySelectorAll('.ln:not(.cut)')) {
    const panel = el.closest('[data-panel]');
    const w = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const pieces = [];
    const seen = new Set();
    while (w.nextNode()) {
      const n = w.currentNode;
      let pre = n.parentElement.closest('.pre');
      if (pre && !el.contains(pre)) pre = null;
      if (pre) {
        while (pre.parentElement.closest('.pre') && el.contains(pre.parentElement.closest('.pre')))
          pre = pre.parentElement.closest('.pre');
        if (seen.has(pre)) continue;
        seen.add(pre);
        const nodes = [], pw = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
        while (pw.nextNode()) nodes.push(pw.currentNode);
        if (nodes.some(x => /\S/.test(x.data))) pieces.push(pieceOf(nodes, true));
      } else if (n.data.trim()) {
        pieces.push(pieceOf([n], false));
      }
    }
    out.lines.push({ panel: panel ? panel.dataset.panel : '', nested: !!el.parentElement.closest('.ln'),
                     text: pieces.map(p => p.text).join(' '), pieces });
  }
  const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  while (w.nextNode()) {
    const n = w.currentNode;
    if (n.data.trim() && !n.parentElement.closest('.ln, script, .cut')) out.stray.push(n.data.trim());
  }
  const c = document.createElement('canvas').getContext('2d');
  const sample = 'Quick zephyrs blow, vexing daft Jim 0123456789 $%@';
  for (const f of FONT_LIST) {
    const widths = ['serif', 'monospace', 'cursive'].map(g => { c.font = `16px '${f}', ${g}`; return c.measureText(sample).width; });
    out.fonts[f] = widths[0] === widths[1] && widths[1] === widths[2];
  }
  document.body.innerHTML = '<pre id="report"></pre>';
  document.getElementById('report').textContent = JSON.stringify(out);
})();
</script>
"""


def crop_png(path, left, top, width, height):
    """Cuts a rectangle out of an 8-bit RGB or RGBA PNG (as Chromium writes them), in place."""
    with open(path, "rb") as f:
        data = f.read()
    pos, chunks = 8, []
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        chunks.append((data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    head = dict(chunks)[b"IHDR"]
    w, h = int.from_bytes(head[0:4], "big"), int.from_bytes(head[4:8], "big")
    depth, kind, interlace = head[8], head[9], head[12]
    if depth != 8 or kind not in (2, 6) or interlace:
        raise RuntimeError(f"{path}: cannot crop a PNG of bit depth {depth}, colour type {kind}")
    bpp = 3 if kind == 2 else 4
    raw = zlib.decompress(b"".join(body for name, body in chunks if name == b"IDAT"))
    stride, rows, previous = w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        kind_of_filter = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind_of_filter == 1:
                line[x] = (line[x] + a) & 255
            elif kind_of_filter == 2:
                line[x] = (line[x] + b) & 255
            elif kind_of_filter == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    out = b"".join(b"\0" + bytes(rows[y][left * bpp:(left + width) * bpp])
                   for y in range(top, top + height))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + head[8:]

    def chunk(name, body):
        return (len(body).to_bytes(4, "big") + name + body
                + zlib.crc32(name + body).to_bytes(4, "big"))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(out, 9)) + chunk(b"IEND", b""))


class Case:
    def __init__(self, name, size, font, about, colours, body, css=""):
        self.name = name
        self.width, self.height = size
        self.font = font          # the page's main family; others are set in css
        self.about = about        # one line for the README: what screen this is
        self.colours = colours    # one line for the README: the colour scheme
        self.body = body
        self.css = css
        # (left, top, width, height): the picture is this part of the rendered page, as
        # a selection that cuts through lines would be; None for the whole page.
        self.crop = None

    def page(self):
        base = BASE_CSS % {"w": self.width, "h": self.height, "font": self.font}
        script = CHECK_SCRIPT.replace("FONT_LIST", json.dumps(list(FONTS)))
        return ("<!doctype html>\n<html><head><meta charset=\"utf-8\">\n<style>"
                + base + self.css + "</style></head>\n<body>\n" + self.body + "\n"
                + script + "</body></html>\n")


# Three spaces or more between words of a "pre" piece cut it into stretches.
STRETCH_BREAK = re.compile(r"(?<=\S) {3,}(?=\S)")
# Exactly two spaces between words: neither clearly one stretch nor two.
UNCLEAR_BREAK = re.compile(r"(?<=\S) {2}(?=\S)")


def stretches_of(piece):
    """The truth lines of one piece: a "pre" piece cut at wide runs of spaces."""
    return [part for part in STRETCH_BREAK.split(piece) if part.strip()]


class TruthReader(html.parser.HTMLParser):
    """Collects the rows of a page's markup, each the list of its pieces (see the module
    comment); the truth lines are their stretches."""

    VOID = {"br", "img", "input", "meta", "hr", "link", "col", "wbr"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []          # (tag, opens a line, opens a run of code)
        self.lines = []
        self.current = None      # the pieces of the line being read
        self.run = None          # the text of the code run being read
        self.stray = []
        self.cut = 0             # depth inside an element of class "cut"

    def handle_starttag(self, tag, attrs):
        if tag in self.VOID:
            return
        classes = (dict(attrs).get("class") or "").split()
        if self.cut or "cut" in classes:
            self.cut += 1
            self.stack.append((tag, False, False))
            return
        is_line = "ln" in classes
        if is_line:
            if self.current is not None:
                raise ValueError("a line inside a line")
            self.current = []
        is_run = "pre" in classes and self.run is None
        if is_run:
            self.run = []
        self.stack.append((tag, is_line, is_run))

    def handle_endtag(self, tag):
        if tag in self.VOID:
            return
        open_tag, is_line, is_run = self.stack.pop()
        if open_tag != tag:
            raise ValueError(f"</{tag}> closes <{open_tag}>")
        if self.cut:
            self.cut -= 1
            return
        if is_run:
            text = "".join(self.run).lstrip("\n").rstrip()
            self.run = None
            if text.strip():
                self.piece(text)
        if is_line:
            if not self.current:
                raise ValueError("an empty line")
            self.lines.append(self.current)
            self.current = None

    def piece(self, text):
        if self.current is None:
            self.stray.append(text.strip())
        else:
            self.current.append(text)

    def handle_data(self, data):
        if self.cut or (self.stack and self.stack[-1][0] in ("script", "style")):
            return
        if self.run is not None:
            self.run.append(data)
        elif data.strip():
            self.piece(" ".join(data.split()))


def rows_of(case):
    """The rows of the page, each the list of its pieces, in document order."""
    reader = TruthReader()
    reader.feed(case.body)
    reader.close()
    if reader.stack:
        raise ValueError(f"{case.name}: unclosed <{reader.stack[-1][0]}>")
    if reader.stray:
        raise ValueError(f"{case.name}: text outside any line: {reader.stray[:3]}")
    for row in reader.lines:
        for piece in row:
            bad = [ch for ch in piece if not (" " <= ch <= "~" or ch in EXTRA_CHARS)]
            if bad:
                names = ", ".join(f"U+{ord(ch):04X} {unicodedata.name(ch, '?')}" for ch in bad)
                raise ValueError(f"{case.name}: unexpected characters in {piece!r}: {names}")
            if UNCLEAR_BREAK.search(piece):
                raise ValueError(f"{case.name}: two spaces between words in {piece!r}: "
                                 "use one, or three or more")
    return reader.lines


# Pieces closer than this many font sizes are one stretch; at least STRETCH_GAP apart,
# two.
JOIN_GAP = 0.6
STRETCH_GAP = 1.5


# Pieces closer than this many font sizes touch: one word (a large first letter and the
# rest of its word).
TOUCH_GAP = 0.1


def join_of(gap, size):
    """How a piece joins the one before it: "" (one word), " " (one stretch) or None."""
    if gap < TOUCH_GAP * size:
        return ""
    return " " if gap < JOIN_GAP * size else None


def truth_of(case, joins=None):
    """The truth lines: every stretch of every row, in reading order. `joins` holds, per
    row, how each piece joins the one before it (see join_of; from the laid-out page;
    without it, no piece does)."""
    truth = []
    for r, row in enumerate(rows_of(case)):
        parts = []
        for k, piece in enumerate(row):
            join = joins[r][k] if joins is not None and k > 0 else None
            if parts and join is not None:
                parts[-1] += join + piece
            else:
                parts.append(piece)
        truth.extend(stretch for part in parts for stretch in stretches_of(part))
    return truth


def lint(case):
    """Things the truth rules forbid in the markup itself."""
    text = case.css + case.body
    for word in ("text-transform", "text-overflow", "placeholder=", ":before", ":after",
                 "<img", "<svg", "<input", "<textarea", "<select"):
        if word in text:
            raise ValueError(f"{case.name}: the markup uses {word!r}; write shown text as text")
    if re.search(r"(?<![\w-])content\s*:", case.css):
        raise ValueError(f"{case.name}: the css generates text with 'content'")


def chromium_args(browser, profile, w, h):
    return [browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
            "--force-device-scale-factor=1", "--disable-lcd-text",
            f"--user-data-dir={profile}", f"--window-size={w},{h}"]


def check_layout(case, rows, report):
    """Checks where the browser put the text against the rules the truth relies on.
    `rows` are the page's rows as rows_of gives them."""
    truth = [" ".join(row) for row in rows]
    problems = []
    w, h = case.width, case.height
    for family, same in report["fonts"].items():
        if not same:
            problems.append(f"font {family!r} is not installed: it falls back")
    if report["stray"]:
        problems.append(f"text outside any line: {report['stray'][:3]}")
    lines = report["lines"]
    if len(lines) != len(truth):
        problems.append(f"{len(lines)} lines in the page, {len(truth)} in the truth")
        return problems
    boxes = []
    for number, (line, text) in enumerate(zip(lines, truth), 1):
        where = f"line {number} {text[:40]!r}"
        if line["nested"]:
            problems.append(f"{where}: inside another line")
        if line["text"] != text:
            problems.append(f"{where}: the browser reads {line['text']!r}")
        rects = []
        for piece in line["pieces"]:
            if piece["hidden"]:
                problems.append(f"{where}: hidden text {piece['text']!r}")
            if piece["collapsed"]:
                problems.append(f"{where}: the browser folds the whitespace of {piece['text']!r}")
            if piece["rows"] != 1:
                problems.append(f"{where}: {piece['text']!r} wraps or is empty")
            x0, y0, x1, y1 = piece["rect"]
            cx, cy, cw, ch = case.crop or (0, 0, w, h)
            if x0 < cx or y0 < cy or x1 > cx + cw + 0.5 or y1 > cy + ch + 0.5:
                problems.append(f"{where}: {piece['text']!r} leaves the picture")
            family = piece["font"].split(",")[0].strip().strip("'\"")
            if family not in FONTS:
                problems.append(f"{where}: {piece['text']!r} is set in {piece['font']}")
            rects.append((x0, y0, x1, y1))
        sizes = [float(piece["size"][:-2]) for piece in line["pieces"]]
        for k, (a, b) in enumerate(zip(rects, rects[1:])):
            gap, size = b[0] - a[2], min(sizes[k], sizes[k + 1])
            if gap < -0.5 or JOIN_GAP * size <= gap < STRETCH_GAP * size:
                problems.append(f"{where}: pieces {gap:.1f} px apart: under {JOIN_GAP} font "
                                f"sizes make one stretch, {STRETCH_GAP} or more two")
            mid_a, mid_b = (a[1] + a[3]) / 2, (b[1] + b[3]) / 2
            # Touching pieces are one word, whatever their sizes (a large first letter).
            if gap >= TOUCH_GAP * size and abs(mid_a - mid_b) > 3:
                problems.append(f"{where}: pieces are not on one baseline "
                                f"({mid_a:.1f} vs {mid_b:.1f})")
        boxes.append((line["panel"], number, text,
                      min(r[1] for r in rects), max(r[3] for r in rects),
                      min(r[0] for r in rects), max(r[2] for r in rects)))
    by_panel = {}
    for box in boxes:
        by_panel.setdefault(box[0], []).append(box)
    for panel, items in by_panel.items():
        for a, b in zip(items, items[1:]):
            if b[3] < a[4] - 1:
                problems.append(f"lines {a[1]} and {b[1]} of panel {panel or 'page'!r} "
                                f"share a row or run bottom to top: {a[2][:30]!r} / {b[2][:30]!r}")
        for i, a in enumerate(items):
            for b in items[i + 2:]:
                if b[3] < a[4] - 1 and a[3] < b[4] - 1:
                    problems.append(f"lines {a[1]} and {b[1]} of panel {panel or 'page'!r} overlap")
    return problems


def render(case, browser, workdir, out_png):
    """Writes the page, checks its layout, and takes the screenshot.

    Returns the truth lines and the (family, size) pairs the text was set in."""
    lint(case)
    rows = rows_of(case)
    page = os.path.join(workdir, case.name + ".html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(case.page())
    url = "file://" + page
    profile = tempfile.mkdtemp(dir=workdir)
    args = chromium_args(browser, profile, case.width, case.height)
    dom = subprocess.run(args + ["--dump-dom", url + "#check"], check=True,
                         capture_output=True, text=True).stdout
    found = re.search(r'<pre id="report">(.*?)</pre>', dom, re.S)
    if not found:
        raise RuntimeError(f"{case.name}: the check page did not report")
    report = json.loads(html.unescape(found.group(1)))
    problems = check_layout(case, rows, report)
    if problems:
        raise RuntimeError(f"{case.name}:\n  " + "\n  ".join(problems))
    joins = []
    for line in report["lines"]:
        pieces = line["pieces"]
        joins.append([None] + [join_of(pieces[k]["rect"][0] - pieces[k - 1]["rect"][2],
                                       min(float(pieces[k]["size"][:-2]),
                                           float(pieces[k - 1]["size"][:-2])))
                               for k in range(1, len(pieces))])
    truth = truth_of(case, joins)
    subprocess.run(args + [f"--screenshot={out_png}", url], check=True, capture_output=True)
    if case.crop:
        crop_png(out_png, *case.crop)
    faces = sorted({(p["font"].split(",")[0].strip().strip("'\""), round(float(p["size"][:-2])))
                    for line in report["lines"] for p in line["pieces"]})
    return truth, faces
