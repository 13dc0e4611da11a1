#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/app.sh"
APP_EXE=$1
mkdir -p "$APP_WORK/home" "$APP_WORK/tmp"
model_ready

python3 - "$APP_WORK" <<'PY'
import io, os, sys, zipfile, zlib
work = sys.argv[1]
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
def write(name, data):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)
def docx(body):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("word/document.xml", f"<w:document {W}><w:body>{body}</w:body></w:document>")
    return out.getvalue()
# Regular expressions that, in this engine, cost the square of the file.
write("paragraphs.md", "".join(f"Paragraph {i} of words.\n\n" for i in range(10000)).encode())
write("lines.md", "".join(f"l{i % 10}\n" for i in range(240000)).encode())
# Pages of 50,000 nested saved graphics states: one with text, one with only a line drawn.
def nested_pdf(inner):
    content = zlib.compress(("q " * 50000 + inner + " " + "Q " * 50000).encode())
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>",
               b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(content) + content + b"\nendstream"]
    pdf, offsets = bytearray(b"%PDF-1.4\n"), []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 6\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    pdf += b"trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(pdf)
write("nested.pdf", nested_pdf("BT /F1 11 Tf 72 700 Td (Deep) Tj ET"))
write("drawing.pdf", nested_pdf("10 10 m 200 200 l S"))
# A span of a hundred million columns in a 600-byte file.
write("span.docx", docx('<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="100000000"/></w:tcPr>'
                        '<w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'))
# Text boxes nested inside each other, thousands deep.
write("boxes.docx", docx("<w:p><w:r>" + "<w:txbxContent><w:p><w:r>" * 20000 + "<w:t>deep</w:t>"
                         + "</w:r></w:p></w:txbxContent>" * 20000 + "</w:r></w:p>"))
PY

# expect_read FILE CODE: `vellumkite read` ends with exit code CODE within the time limit of run_read.
expect_read() {
  local code=0
  run_read "$APP_WORK/$1" >"$APP_WORK/read.out" 2>"$APP_WORK/read.err" || code=$?
  [ "$code" -eq "$2" ] || fail "vellumkite read $1 exited with $code: $(tail -3 "$APP_WORK/read.err")"
}

expect_read paragraphs.md 0
[ "$(head -1 "$APP_WORK/read.out")" = "Paragraph 0 of words." ] || fail "paragraphs.md printed: $(head -c 200 "$APP_WORK/read.out")"
expect_read lines.md 0
expect_read nested.pdf 0
[ "$(cat "$APP_WORK/read.out")" = "Deep" ] || fail "nested.pdf printed: $(head -c 200 "$APP_WORK/read.out")"
expect_read drawing.pdf 1
grep -q "No text was found in this PDF." "$APP_WORK/read.err" || fail "drawing.pdf said: $(cat "$APP_WORK/read.err")"
expect_read span.docx 1
grep -q "This file has a table row of more than 63 columns" "$APP_WORK/read.err" || fail "span.docx said: $(cat "$APP_WORK/read.err")"
expect_read boxes.docx 1
grep -q "nested more deeply than a document can be" "$APP_WORK/read.err" || fail "boxes.docx said: $(cat "$APP_WORK/read.err")"
grep -q "call stack" "$APP_WORK/read.err" && fail "boxes.docx showed the engine's message"
echo "ok: Markdown that the engine's regular expressions find hard, PDFs of nested states, a huge span and deep text boxes"
