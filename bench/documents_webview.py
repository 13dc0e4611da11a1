#!/usr/bin/env python3
"""Peak memory and time of every document reader in the web view, through `vellumkite read`.

    python3 bench/documents_webview.py EXECUTABLE [--only NAME,...] [--timeout S] [--cap MB]

Run under a display (bench/documents-webview.sh starts Xvfb). Each case is a file written
here: a real-looking document of about 1 MB per reader, and files built to cost far more
than their size (huge spans, many empty paragraphs, wide tables, one long line, deep
nesting, the inputs that make the Markdown lexer slow in JavaScriptCore, a PDF page of
nested graphics states). For each case it reports:

- seconds: from the start of `vellumkite read` until reading ends (the first structuring
  progress line, or the exit), less the time the same command takes on a one-line text
  file (start-up of the host and the page);
- s/MB: those seconds per megabyte of the file;
- peak: the largest resident size (VmHWM) of the web processes until reading ended, in MB;
  whole: the same over the whole run, structuring with the stand-in model included; and the
  bound 300 MB + 20 x the file size (at most 2 GB) both are held to;
- outcome: the exit code and the first line `read` printed (the refusal headline, or
  "text" when the document was read).

Structuring goes to the stand-in inference program (tests/fakes), so the real model never
counts; a run still structuring at the time limit is ended and its reading figures kept. A run whose web process passes --cap MB (default 2500)
or --timeout seconds (default 90) is ended and reported with ">".
"""
import argparse
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MB = 1024 * 1024

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
P = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
     'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
RELS = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

WORDS = ("the quick brown fox jumps over a lazy dog while seven wizards quietly judge boxing "
         "matches and forty two invoices from March were paid on time by the accounts team").split()


def sentence(i, words=14):
    return " ".join(WORDS[(i * 7 + k * 3) % len(WORDS)] for k in range(words)).capitalize() + "."


def zipped(parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text)
    return out.getvalue()


def docx(body):
    return zipped({
        "[Content_Types].xml": "<Types/>",
        "word/document.xml": f"<w:document {W}><w:body>{body}</w:body></w:document>",
    })


def wp(text):
    return f'<w:p><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


def wtable(rows, cols):
    cell = "<w:tc><w:p><w:r><w:t>{}</w:t></w:r></w:p></w:tc>"
    return "<w:tbl>" + "".join(
        "<w:tr>" + "".join(cell.format(f"r{r}c{c}") for c in range(cols)) + "</w:tr>" for r in range(rows)
    ) + "</w:tbl>"


def pptx(slides):
    parts = {
        "[Content_Types].xml": "<Types/>",
        "ppt/presentation.xml": f"<p:presentation {P}><p:sldIdLst>" + "".join(
            f'<p:sldId id="{256 + i}" r:id="rId{i + 1}"/>' for i in range(len(slides))) + "</p:sldIdLst></p:presentation>",
        "ppt/_rels/presentation.xml.rels": f"<Relationships {RELS}>" + "".join(
            f'<Relationship Id="rId{i + 1}" Type="{REL}/slide" Target="slides/slide{i + 1}.xml"/>'
            for i in range(len(slides))) + "</Relationships>",
    }
    for i, tree in enumerate(slides):
        parts[f"ppt/slides/slide{i + 1}.xml"] = f"<p:sld {P}><p:cSld><p:spTree>{tree}</p:spTree></p:cSld></p:sld>"
    return zipped(parts)


def ptext(paras, y):
    body = "".join(f"<a:p><a:r><a:t>{t}</a:t></a:r></a:p>" for t in paras)
    return (f'<p:sp><p:spPr><a:xfrm><a:off x="0" y="{y}"/></a:xfrm></p:spPr>'
            f"<p:txBody>{body}</p:txBody></p:sp>")


def ptable(rows, cols):
    cell = "<a:tc><a:txBody><a:p><a:r><a:t>{}</a:t></a:r></a:p></a:txBody></a:tc>"
    tbl = "<a:tbl>" + "".join(
        "<a:tr>" + "".join(cell.format(f"r{r}c{c}") for c in range(cols)) + "</a:tr>" for r in range(rows)
    ) + "</a:tbl>"
    return f"<p:graphicFrame><a:graphic><a:graphicData>{tbl}</a:graphicData></a:graphic></p:graphicFrame>"


def pdf(pages):
    """A PDF with one content stream per page, Helvetica as font F1."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for content in pages:
        stream = zlib.compress(content.encode("latin-1"))
        objects.append(f"<< /Length {len(stream)} /Filter /FlateDecode >>".encode() + b"\nstream\n" + stream + b"\nendstream")
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       f"/Contents {len(objects)} 0 R >>")
        kids.append(f"{len(objects)} 0 R")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + (body if isinstance(body, bytes) else body.encode()) + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += "".join(f"{o:010d} 00000 n \n" for o in offsets).encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


def pdf_text_page(first):
    lines = [f"BT /F1 11 Tf 72 {740 - 14 * k} Td ({sentence(first + k, 12)}) Tj ET" for k in range(50)]
    return "\n".join(lines)


def rtf(body):
    return ("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + body + "}").encode("latin-1")


def cases():
    """(name, reader, file name, bytes) for every case."""
    yield "tiny text", "txt", "tiny.txt", b"One line.\n"
    # Real-looking documents of about 1 MB.
    yield "text 1 MB", "txt", "prose.txt", "".join(
        (sentence(i) + "\n") + ("\n" if i % 5 == 4 else "") for i in range(11000)).encode()
    md = []
    for i in range(2500):
        if i % 25 == 0:
            md.append(f"## Section {i // 25}\n")
        md.append(sentence(i, 30) + f" See [the note](https://example.com/{i}) and *this* and `code`.\n")
        if i % 10 == 0:
            md.append("- " + sentence(i, 5) + "\n- " + sentence(i + 1, 5) + "\n  - " + sentence(i + 2, 4) + "\n")
        if i % 50 == 0:
            md.append("| a | b |\n|---|---|\n| 1 | 2 |\n")
    yield "Markdown 1 MB", "md", "notes.md", "\n".join(md).encode()
    yield "RTF 1 MB", "rtf", "letter.rtf", rtf("".join(
        ("{\\b\\fs32 Heading %d\\par}" % i if i % 20 == 0 else "") + sentence(i, 14) + "\\par\n" for i in range(9000)))
    yield "Word 1 MB", "docx", "report.docx", docx("".join(
        wp(sentence(i, 14)) for i in range(9000)) + wtable(100, 5))
    yield "PowerPoint 1 MB", "pptx", "deck.pptx", pptx([
        ptext([f"Slide {s}"], 0) + ptext([sentence(s * 40 + k, 10) for k in range(40)], 1500000) for s in range(200)])
    yield "PDF 100 pages", "pdf", "report.pdf", pdf([pdf_text_page(p * 50) for p in range(100)])
    # Files that cost far more than their size.
    for span in ("100000000", "2147483647", "1e15"):
        yield f"Word gridSpan {span}", "docx", "span.docx", docx(
            f'<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="{span}"/></w:tcPr>{wp("x")}</w:tc></w:tr></w:tbl>')
    yield "Word 300,000 empty paragraphs", "docx", "empty.docx", docx("<w:p/>" * 300000 + wp("end"))
    yield "Word table 2000x200", "docx", "table.docx", docx(wtable(2000, 200))
    yield "Word nested text boxes", "docx", "boxes.docx", docx(
        "<w:p><w:r>" + "<w:txbxContent><w:p><w:r>" * 3000 + "<w:t>deep</w:t>" + "</w:r></w:p></w:txbxContent>" * 3000 + "</w:r></w:p>")
    yield "PowerPoint table 2000x300", "pptx", "table.pptx", pptx([ptable(2000, 300)])
    yield "text one 50 MB line", "txt", "line.txt", b"word " * (10 * MB)
    yield "RTF 45 MB of \\par", "rtf", "pars.rtf", rtf("\\par" * (9 * MB) + "end")
    yield "Markdown nested lists", "md", "lists.md", "".join(" " * (2 * k) + "- item\n" for k in range(1500)).encode()
    yield "Markdown nested quotes", "md", "quotes.md", ("> " * 20000 + "deep\n").encode()
    yield "Markdown 10,000 paragraphs", "md", "paras.md", "".join(f"Paragraph {i} of words.\n\n" for i in range(10000)).encode()
    yield "Markdown 240,000 lines", "md", "lines.md", "".join(f"l{i % 10}\n" for i in range(240000)).encode()
    yield "Markdown 100 KB of <", "md", "angles.md", b"<" * 100000
    yield "Markdown 20,000 underscores", "md", "under.md", b"_" * 20000
    yield "Markdown 8,000 link definitions", "md", "defs.md", "".join(
        f"[d{i}]: https://example.com/{i}\n" for i in range(8000)).encode()
    yield "PDF 50,000 nested q", "pdf", "nested.pdf", pdf(["q " * 50000 + "BT /F1 11 Tf 72 700 Td (Deep) Tj ET " + "Q " * 50000])


def descendants(pid):
    """Every process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def web_peak(pids, peaks):
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as status:
                text = status.read()
        except OSError:
            continue
        if "WebKitWebProces" not in text.split("\n", 1)[0]:
            continue
        match = re.search(r"VmHWM:\s+(\d+) kB", text)
        if match:
            peaks[pid] = max(peaks.get(pid, 0), int(match.group(1)) // 1024)


def run(exe, path, work, timeout, cap):
    env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data",
               XDG_CACHE_HOME=f"{work}/cache", HOME=f"{work}/home", TMPDIR=f"{work}/tmp", NO_AT_BRIDGE="1",
               VELLUMKITE_LLAMA_BIN=os.path.join(ROOT, "tests/fakes/structuring-llama-completion"))
    err_path = os.path.join(work, "read.err")
    with open(err_path, "wb") as err, open(os.path.join(work, "read.out"), "wb") as out:
        began = time.monotonic()
        child = subprocess.Popen([exe, "read", path], stdout=out, stderr=err, env=env, start_new_session=True)
        peaks, ended, limit, reading_peak = {}, None, None, 0
        while child.poll() is None:
            web_peak(descendants(child.pid), peaks)
            if ended is None:
                with open(err_path, "rb") as progress:
                    if re.search(rb"Taken from the file|Finding headings", progress.read()):
                        ended = time.monotonic()
                        reading_peak = max(peaks.values(), default=0)
            if time.monotonic() - began > timeout:
                limit = "time" if ended is None else "structuring time"
                break
            if peaks and max(peaks.values()) > cap:
                limit = "memory"
                break
            time.sleep(0.05)
        if ended is None and limit is None:
            ended = time.monotonic()
            reading_peak = max(peaks.values(), default=0)
        code = child.poll()
        if code is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    with open(os.path.join(work, "read.out"), "rb") as out, open(err_path, "rb") as err:
        said = [line for line in (err.read() + b"\n" + out.read()).decode(errors="replace").splitlines()
                if line.strip() and "WARNING **" not in line and "Gdk-" not in line
                and not line.startswith(("Reading page", "Taken from", "Finding headings"))]
    seconds = (ended - began) if ended else time.monotonic() - began
    outcome = "read" if code == 0 else f"exit {code}: {said[0] if said else ''}"
    if limit:
        outcome = f"stopped at the {limit} cap"
    whole = max(peaks.values(), default=0)
    return seconds, reading_peak or whole, whole, outcome, limit if limit != "structuring time" else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--only", default="")
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--cap", type=int, default=2500)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vk-docbench-")
    try:
        manifest = os.path.join(ROOT, "src/llm/model.json")
        import json
        with open(manifest) as f:
            model = json.load(f)
        os.makedirs(f"{work}/data/com.vellumkite.app/models")
        for folder in ("config", "cache", "home", "tmp"):
            os.makedirs(f"{work}/{folder}", exist_ok=True)
        with open(f"{work}/data/com.vellumkite.app/models/{model['file']}", "w") as f:
            f.write("stand-in weights\n")
        with open(f"{work}/data/com.vellumkite.app/models/{model['file']}.verified", "w") as f:
            f.write(model["sha256"] + "\n")
        only = [name.strip().lower() for name in args.only.split(",") if name.strip()]
        base = None
        print(f"{'case':34} {'size':>9} {'seconds':>8} {'s/MB':>7} {'peak MB':>8} {'whole':>6} {'bound':>6}  outcome")
        for name, reader, file_name, data in cases():
            if only and name != "tiny text" and not any(o in name.lower() for o in only):
                continue
            path = os.path.join(work, file_name)
            with open(path, "wb") as f:
                f.write(data)
            seconds, peak, whole, outcome, limit = run(args.exe, path, work, args.timeout, args.cap)
            if base is None:
                base = seconds
                print(f"(start-up on a one-line file: {seconds:.2f} s, web process {peak} MB)")
                continue
            net = max(0.0, seconds - base)
            size_mb = len(data) / MB
            bound = min(2048, 300 + 20 * size_mb)
            over = ">" if limit else ""
            size = f"{len(data) / 1024:.0f} KB" if len(data) < MB else f"{size_mb:.1f} MB"
            print(f"{name:34} {size:>9} {over}{net:>7.2f} {over}{net / size_mb:>6.1f} {over}{peak:>7} {whole:>6} {bound:>6.0f}"
                  f"  {outcome}", flush=True)
            os.remove(path)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
