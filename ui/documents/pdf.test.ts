// The PDF reader: lines from text items, when a text layer counts as text, the render
// size of a page, and whole documents read through the PDF library: text pages, scanned
// pages recognised, unmapped glyphs, blank pages, a locked file and a stop between pages.
import { describe, expect, it, vi } from "vitest";
import type { OcrLine } from "../shared/types";
import { DocumentError, type StopSignal } from "./content";
import { hasUsableText, pdfTextLines, readPdf, recognizePdfPage, renderSize, type LoadedPdfLibrary, type PdfPageRecognizer, type PdfTextItem } from "./pdf";
import { barsImage, makePdf, nodePageSurface, nodePdfLibrary, pngSize } from "./pdf.fixture";

// A letter page at scale 1: y flipped so it grows downwards.
const VIEWPORT = { width: 612, height: 792, transform: [1, 0, 0, -1, 0, 792] };

/** A text item of size 10 at x and baseline y (PDF units, y up) and the given width. */
function item(str: string, x: number, y: number, width: number, extra: Partial<PdfTextItem> = {}): PdfTextItem {
  return { str, transform: [10, 0, 0, 10, x, y], width, height: 10, hasEOL: false, ...extra };
}

describe("pdfTextLines", () => {
  it.each<[string, PdfTextItem[], string[]]>([
    ["a gap of 0.3 h gets a space", [item("Hello", 100, 700, 25), item("world", 128, 700, 25)], ["Hello world"]],
    ["a gap under 0.15 h joins directly", [item("Hel", 100, 700, 15), item("lo", 116, 700, 10)], ["Hello"]],
    ["a gap of h starts a new line", [item("Left", 100, 700, 20), item("Right", 130, 700, 25)], ["Left", "Right"]],
    ["another baseline starts a new line", [item("One", 100, 700, 15), item("Two", 115, 688, 15)], ["One", "Two"]],
    ["an item far back starts a new line", [item("Column", 300, 700, 30), item("back", 100, 700, 20)], ["Column", "back"]],
    ["a narrow space item adds one space", [item("a", 100, 700, 5), item(" ", 105, 700, 2), item("b", 107, 700, 5)], ["a b"]],
    ["a wide space item breaks", [item("a", 100, 700, 5), item("   ", 105, 700, 20), item("b", 125, 700, 5)], ["a", "b"]],
    ["an end of line breaks", [item("a", 100, 700, 5, { hasEOL: true }), item("b", 106, 700, 5)], ["a", "b"]],
    ["an empty item with an end of line breaks", [item("a", 100, 700, 5), item("", 105, 700, 0, { hasEOL: true }), item("b", 106, 700, 5)], ["a", "b"]],
    ["items without text or transform are skipped", [item("a", 100, 700, 5), { width: 1, height: 1, hasEOL: false }, item("b", 105, 700, 5)], ["ab"]],
    ["blank lines are dropped and text trimmed", [item("  padded  ", 100, 700, 50), item("   ", 100, 650, 2, { hasEOL: true })], ["padded"]],
  ])("%s", (_, items, texts) => {
    expect(pdfTextLines(items, VIEWPORT).map((line) => line.text)).toEqual(texts);
  });

  it("places lines in fractions of the page, top at baseline minus font height, clamped", () => {
    const [line, offPage] = pdfTextLines([item("Hello", 61.2, 712.8, 30.6), item("Off", 700, -20, 100)], VIEWPORT);
    expect(line).toEqual({
      id: 0,
      text: "Hello",
      box: { x: 0.1, y: expect.closeTo(69.2 / 792, 9), w: expect.closeTo(0.05, 9), h: expect.closeTo(10 / 792, 9) },
      confidence: null,
    });
    expect(offPage.box).toMatchObject({ x: 1, y: 1 });
  });
});

describe("hasUsableText", () => {
  const lines = (...texts: string[]) => texts.map((text) => ({ text }));
  it.each([
    [lines("Plain words"), true],
    [lines("Ελληνικά και 中文"), true],
    [lines("12 345"), true],
    [lines("— • —"), false],
    [lines(), false],
    [lines("\ue020\ue021\ue022 abc"), false],
    [lines("a".repeat(19) + "\ufffd"), true],
    [lines("a".repeat(9) + "\ufffd"), false],
  ])("%j -> %s", (input, usable) => {
    expect(hasUsableText(input)).toBe(usable);
  });
});

describe("renderSize", () => {
  it.each([
    ["US letter", 612, 792, 1700, 2200],
    ["A0 poster", 2384, 3370, 2830, 4000],
    ["landscape A4", 842, 595, 2339, 1653],
  ])("renders %s at %i x %i units as %i x %i pixels", (_, width, height, pixelsWide, pixelsHigh) => {
    expect(renderSize(width, height)).toMatchObject({ width: pixelsWide, height: pixelsHigh });
  });
});

const textPage = (...lines: string[]) => ({ text: lines.map((text, i) => ({ x: 72, y: 700 - i * 20, size: 12, text })) });
const scannedPage = () => ({ image: { ...barsImage(), x: 72, y: 400, w: 400, h: 200 } });

async function failure(run: Promise<unknown>): Promise<DocumentError> {
  try {
    await run;
  } catch (error) {
    if (error instanceof DocumentError) return error;
    throw error;
  }
  throw new Error("expected a failure");
}

describe("readPdf", () => {
  const recognized: OcrLine[] = [{ text: "Scanned words", box: { x: 0.1, y: 0.2, w: 0.5, h: 0.02 }, confidence: null }];

  it("reads text pages into lines, recognises scanned and unmapped pages, and leaves blank pages empty", async () => {
    const bytes = makePdf([
      textPage("First line of text", "Second line"),
      scannedPage(),
      { text: [{ x: 72, y: 700, size: 12, text: "Unmapped glyphs here", privateUse: true }] },
      {},
    ]);
    const recognize = vi.fn<PdfPageRecognizer>(async () => recognized);
    const onPage = vi.fn();
    const result = await readPdf(bytes, recognize, onPage, undefined, nodePdfLibrary);
    expect(result.ocrPages).toBe(2);
    expect(recognize).toHaveBeenCalledTimes(2);
    expect(onPage.mock.calls).toEqual([[1, 4, false], [2, 4, true], [3, 4, true], [4, 4, false]]);
    expect(result.pages.map((page) => page.label)).toEqual(["Page 1", "Page 2", "Page 3", "Page 4"]);
    const [first, second, third, blank] = result.pages;
    expect(first.segments).toEqual([
      {
        kind: "lines",
        source: "text",
        lines: [
          { id: 0, text: "First line of text", box: expect.objectContaining({ x: expect.closeTo(72 / 612, 3) }), confidence: null },
          { id: 1, text: "Second line", box: expect.any(Object), confidence: null },
        ],
      },
    ]);
    expect(second.segments).toEqual([{ kind: "lines", source: "ocr", lines: [{ id: 0, ...recognized[0] }] }]);
    expect(third.segments[0]).toMatchObject({ kind: "lines", source: "ocr" });
    expect(blank.segments).toEqual([]);
  });

  it("renders a scanned letter page at 200 pixels per inch for recognition", async () => {
    const pngs: Uint8Array[] = [];
    const ocrImage = async (png: Uint8Array) => {
      pngs.push(png);
      return recognized;
    };
    const result = await readPdf(makePdf([scannedPage()]), (page) => recognizePdfPage(page, ocrImage, nodePageSurface), () => {}, undefined, nodePdfLibrary);
    expect(pngSize(pngs[0])).toEqual({ width: 1700, height: 2200 });
    expect(result.pages[0].segments).toEqual([{ kind: "lines", source: "ocr", lines: [{ id: 0, ...recognized[0] }] }]);
  });

  it("passes a recognition failure through and releases the page image", async () => {
    const released = vi.fn();
    const surface = (width: number, height: number) => ({ ...nodePageSurface(width, height), release: released });
    const missing = new Error("Text recognition failed: the language data is missing");
    const run = readPdf(makePdf([scannedPage()]), (page) => recognizePdfPage(page, () => Promise.reject(missing), surface), () => {}, undefined, nodePdfLibrary);
    await expect(run).rejects.toBe(missing);
    expect(released).toHaveBeenCalledTimes(1);
  });

  it("fails a page that needs recognition without a recogniser, or without a drawing context", async () => {
    expect(await failure(readPdf(makePdf([textPage("fine"), scannedPage()]), null, () => {}, undefined, nodePdfLibrary))).toMatchObject({
      code: "ocr_unavailable",
      message: "Page 2 is an image of text, and text recognition is not available here.",
    });
    const noContext = () => ({ ...nodePageSurface(1, 1), context: null });
    const run = readPdf(makePdf([scannedPage()]), (page) => recognizePdfPage(page, async () => [], noContext), () => {}, undefined, nodePdfLibrary);
    expect(await failure(run)).toMatchObject({ code: "ocr_unavailable", message: "This page could not be drawn for text recognition." });
  });

  it.each([
    ["a locked PDF", makePdf([textPage("secret")], { userPassword: "hunter2" }), "encrypted", "This PDF is password protected. Open it, save a copy without the password, and drop that."],
    ["bytes that are no PDF", new TextEncoder().encode("%PDF-1.4 nothing else"), "damaged", "This PDF could not be opened. It may be damaged."],
    ["a PDF of blank pages", makePdf([{}, {}]), "no_text", "No text was found in this PDF."],
  ])("fails on %s before reading what it cannot", async (_, bytes, code, message) => {
    const onPage = vi.fn();
    const error = await failure(readPdf(bytes, async () => [], onPage, undefined, nodePdfLibrary));
    expect(error).toMatchObject({ code, message });
    if (code !== "no_text") expect(onPage).not.toHaveBeenCalled();
  });

  it("says a page the library cannot parse is damaged, not in the library's words", async () => {
    const page = {
      getViewport: () => ({ width: 612, height: 792, transform: [1, 0, 0, -1, 0, 792] }),
      getTextContent: () => Promise.reject(new Error("Missing endstream command.")),
      cleanup: () => undefined,
    };
    const document = { numPages: 1, getPage: async () => page };
    const library = {
      pdfjs: {
        getDocument: () => ({ promise: Promise.resolve(document), destroy: async () => undefined }),
        OPS: { paintImageXObject: 85, paintInlineImageXObject: 86, paintImageMaskXObject: 83, paintImageXObjectRepeat: 88 },
      },
      options: {},
    } as unknown as LoadedPdfLibrary;
    const error = await failure(readPdf(makePdf([textPage("x")]), null, () => {}, undefined, async () => library));
    expect(error).toMatchObject({ code: "damaged", message: "This PDF could not be opened. It may be damaged." });
  });

  it("stops between pages", async () => {
    const signal: { stopped: boolean } & StopSignal = { stopped: false };
    const pages: number[] = [];
    const run = readPdf(makePdf([textPage("one"), textPage("two"), textPage("three")]), null, (page) => {
      pages.push(page);
      if (page === 2) signal.stopped = true;
    }, signal, nodePdfLibrary);
    expect(await failure(run)).toMatchObject({ code: "stopped", message: "Stopped. Nothing was copied." });
    expect(pages).toEqual([1, 2]);
  });
});
