// The dispatch to the Word, PowerPoint and PDF readers, and the PDF reading progress.
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import type { DocumentProgress } from "./content";
import { readOfficeOrPdf } from "./officePdfReaders";
import { barsImage, makePdf, nodePdfLibrary } from "./pdf.fixture";
import { readDocument } from "./readDocument";
import type { ModelRequest } from "../structuring/modelRequest";

/** The stand-in model: every request's lines become one paragraph. */
async function paragraphModel(request: ModelRequest): Promise<string> {
  const ids = (JSON.parse(request.schema) as { properties: { lines: { prefixItems: { properties: { id: { const: number } } }[] } } }).properties.lines.prefixItems.map((item) => item.properties.id.const);
  return JSON.stringify({ blocks: [{ type: "paragraph", lineIds: ids }], dropped: [] });
}

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const P = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';

describe("readOfficeOrPdf", () => {
  it("reads Word and PowerPoint files without progress or recognition", async () => {
    const docx = zipSync({ "word/document.xml": strToU8(`<w:document ${W}><w:body><w:p><w:r><w:t>Hi</w:t></w:r></w:p></w:body></w:document>`) });
    const pptx = zipSync({
      "ppt/presentation.xml": strToU8(`<p:presentation ${P}><p:sldIdLst><p:sldId id="256" r:id="rId1"/></p:sldIdLst></p:presentation>`),
      "ppt/_rels/presentation.xml.rels": strToU8('<Relationships><Relationship Id="rId1" Type="t/slide" Target="slides/slide1.xml"/></Relationships>'),
      "ppt/slides/slide1.xml": strToU8(`<p:sld ${P}><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>Hello</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>`),
    });
    const progress: DocumentProgress[] = [];
    const word = await readOfficeOrPdf("docx", docx, null, (p) => progress.push(p));
    const slides = await readOfficeOrPdf("pptx", pptx, null, (p) => progress.push(p));
    expect(word).toMatchObject({ ocrPages: 0, pages: [{ label: "Document" }] });
    expect(slides).toMatchObject({ ocrPages: 0, pages: [{ label: "Slide 1" }] });
    expect(progress).toEqual([]);
  });

  it("reports each PDF page read, counting the recognised ones", async () => {
    const bytes = makePdf([
      { image: { ...barsImage(), x: 72, y: 400, w: 400, h: 200 } },
      { text: [{ x: 72, y: 700, size: 12, text: "Text page" }] },
    ]);
    const progress: DocumentProgress[] = [];
    const result = await readOfficeOrPdf("pdf", bytes, async () => [], (p) => progress.push(p), undefined, nodePdfLibrary);
    expect(result.ocrPages).toBe(1);
    expect(progress).toEqual([
      { phase: "reading", done: 1, total: 2, ocrPages: 1 },
      { phase: "reading", done: 2, total: 2, ocrPages: 1 },
    ]);
  });

  it("loads the PDF library before a PDF is read, and only for a PDF", async () => {
    const events: string[] = [];
    const loadPdfLibrary = async () => {
      events.push("load");
      return nodePdfLibrary();
    };
    const options = {
      os: "linux",
      model: { id: "m", version: "1" },
      run: paragraphModel,
      loadPdfLibrary,
      onProgress: (p: DocumentProgress) => events.push(`${p.phase} ${p.done}/${p.total}`),
    };
    const bytes = makePdf([{ text: [{ x: 72, y: 700, size: 12, text: "Quarterly report" }] }]);
    const part = await readDocument({ ...options, name: "report.pdf", bytes });
    expect(events).toEqual(["load", "load", "reading 1/1", "structuring 0/1", "structuring 1/1"]);
    expect(part.meta.source).toEqual({ kind: "document", format: "pdf", name: "report.pdf", pages: 1, ocrPages: 0 });
    events.length = 0;
    await readDocument({ ...options, name: "notes.txt", bytes: strToU8("Notes") });
    expect(events).not.toContain("load");
  });
});
