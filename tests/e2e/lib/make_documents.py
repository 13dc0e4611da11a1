#!/usr/bin/env python3
"""Writes the small documents the end-to-end checks read, into the folder it is given.

letter.docx   a Word file: a heading from its style, a numbered list and a paragraph
deck.pptx     a PowerPoint file of two slides, each a title and a body of bullets
text.pdf      a PDF whose one page carries a text layer
scan.pdf      a PDF whose one page is only a picture of text (GRAY.raw, WIDTHxHEIGHT pixels
              of 8-bit gray, drawn at DPI dots per inch): python3 make_documents.py FOLDER
              [GRAY.raw WIDTH HEIGHT DPI]
"""
import os
import sys
import zipfile
import zlib

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
P = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
     'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
RELS = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text)


def word_paragraph(text, style=None, num=None):
    props = ""
    if style:
        props += f'<w:pStyle w:val="{style}"/>'
    if num:
        props += f'<w:numPr><w:ilvl w:val="0"/><w:numId w:val="{num}"/></w:numPr>'
    props = f"<w:pPr>{props}</w:pPr>" if props else ""
    return f"<w:p>{props}<w:r><w:t xml:space=\"preserve\">{text}</w:t></w:r></w:p>"


def make_docx(path):
    body = "".join([
        word_paragraph("Packing list", "Heading1"),
        word_paragraph("Tent", num="1"),
        word_paragraph("Stove", num="1"),
        word_paragraph("Bring dry matches."),
    ])
    write_zip(path, {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "word/document.xml": f"<w:document {W}><w:body>{body}</w:body></w:document>",
        "word/styles.xml": f'<w:styles {W}><w:style w:type="paragraph" w:styleId="Heading1">'
                           '<w:name w:val="heading 1"/></w:style></w:styles>',
        "word/numbering.xml": f'<w:numbering {W}><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0">'
                              '<w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>'
                              '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>',
    })


def slide(title, bullets):
    paras = "".join(f"<a:p><a:r><a:t>{b}</a:t></a:r></a:p>" for b in bullets)
    return (f"<p:sld {P}><p:cSld><p:spTree>"
            f'<p:sp><p:nvSpPr><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>'
            f"<p:txBody><a:p><a:r><a:t>{title}</a:t></a:r></a:p></p:txBody></p:sp>"
            f'<p:sp><p:nvSpPr><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr><p:txBody>{paras}</p:txBody></p:sp>'
            "</p:spTree></p:cSld></p:sld>")


def make_pptx(path):
    ids = "".join(f'<p:sldId id="{256 + n}" r:id="rId{n}"/>' for n in (1, 2))
    rels = "".join(f'<Relationship Id="rId{n}" Type="{REL}/slide" Target="slides/slide{n}.xml"/>' for n in (1, 2))
    write_zip(path, {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "ppt/presentation.xml": f"<p:presentation {P}><p:sldIdLst>{ids}</p:sldIdLst></p:presentation>",
        "ppt/_rels/presentation.xml.rels": f"<Relationships {RELS}>{rels}</Relationships>",
        "ppt/slides/slide1.xml": slide("Launch plan", ["Pick a date", "Book the hall"]),
        "ppt/slides/slide2.xml": slide("Budget", ["Hall rental", "Catering"]),
    })


def write_pdf(path, page_size, content, resources, extra=None):
    """A one-page PDF: the page's content stream, its resources, and further objects."""
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {page_size[0]} {page_size[1]}] "
         f"/Resources {resources} /Contents 4 0 R >>").encode(),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ] + (extra or [])
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def make_text_pdf(path):
    lines = [(72, 720, 18, "Quarterly report"), (72, 690, 11, "Sales grew in the north."),
             (72, 675, 11, "Costs stayed flat.")]
    content = b"".join(b"BT /F1 %d Tf %d %d Td (%s) Tj ET\n" % (size, x, y, text.encode("latin-1"))
                       for x, y, size, text in lines)
    write_pdf(path, (612, 792), content, "<< /Font << /F1 5 0 R >> >>",
              [b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"])


def make_scan_pdf(path, raw, width, height, dpi):
    """A page the size of the picture at its resolution, painted with nothing but the picture."""
    with open(raw, "rb") as f:
        gray = f.read()
    assert len(gray) == width * height, "the picture's size does not match its bytes"
    page = (width * 72 / dpi, height * 72 / dpi)
    content = b"q %.2f 0 0 %.2f 0 0 cm /Im0 Do Q" % page
    data = zlib.compress(gray)
    image = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
             b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n" % (width, height, len(data))
             + data + b"\nendstream")
    write_pdf(path, (round(page[0], 2), round(page[1], 2)), content, "<< /XObject << /Im0 5 0 R >> >>", [image])


def main():
    folder = sys.argv[1]
    make_docx(os.path.join(folder, "letter.docx"))
    make_pptx(os.path.join(folder, "deck.pptx"))
    make_text_pdf(os.path.join(folder, "text.pdf"))
    if len(sys.argv) > 2:
        raw, width, height, dpi = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        make_scan_pdf(os.path.join(folder, "scan.pdf"), raw, width, height, dpi)


if __name__ == "__main__":
    main()
