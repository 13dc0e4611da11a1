// The PDF reader: each page becomes positioned lines, from its text layer where that layer
// holds real text, or, for pages that are images of text, from recognition of the page
// rendered to a PNG. Pages are read strictly one after another, so at most one page image
// exists at a time, and the document is always released.
import type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";
import type { DocumentInitParameters, TextItem } from "pdfjs-dist/types/src/display/api";
import type { OcrLine } from "../shared/types";
import { DocumentError, throwIfStopped, type DocumentLine, type DocumentPage, type StopSignal } from "./content";

/** The part of the PDF library the reader uses. */
export interface PdfLibrary {
  getDocument(source: DocumentInitParameters): PDFDocumentLoadingTask;
  OPS: { paintImageXObject: number; paintInlineImageXObject: number; paintImageMaskXObject: number; paintImageXObjectRepeat: number };
}

/** The library and the options every document is opened with (where its bundled data lives). */
export interface LoadedPdfLibrary {
  pdfjs: PdfLibrary;
  options: Partial<DocumentInitParameters>;
}

export type PdfLibraryLoader = () => Promise<LoadedPdfLibrary>;

/** Reads one page by rendering it and recognising the picture. */
export type PdfPageRecognizer = (page: PDFPageProxy) => Promise<OcrLine[]>;

/** Called after each page with its number, the page count and whether it was recognised. */
export type PdfPageCallback = (page: number, pages: number, recognized: boolean) => void;

export interface PdfReadResult {
  pages: DocumentPage[];
  ocrPages: number;
}

type Matrix = readonly number[];

/** Viewport at scale 1: size in PDF units and the transform to y-down page space. */
export interface PdfViewport {
  width: number;
  height: number;
  transform: Matrix;
}

export interface PdfTextItem {
  str?: string;
  transform?: Matrix;
  width: number;
  height: number;
  hasEOL: boolean;
}

interface PdfLine {
  text: string;
  left: number;
  right: number;
  top: number;
  base: number;
  size: number;
}

function multiply(a: Matrix, b: Matrix): number[] {
  return [
    a[0] * b[0] + a[2] * b[1],
    a[1] * b[0] + a[3] * b[1],
    a[0] * b[2] + a[2] * b[3],
    a[1] * b[2] + a[3] * b[3],
    a[0] * b[4] + a[2] * b[5] + a[4],
    a[1] * b[4] + a[3] * b[5] + a[5],
  ];
}

function unit(value: number): number {
  return Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
}

const SPACE_AT_END = /\s$/;
const SPACE_AT_START = /^\s/;

/** Joins a page's text items into lines on shared baselines, in viewport fractions. */
export function pdfTextLines(items: readonly PdfTextItem[], viewport: PdfViewport): DocumentLine[] {
  const V = viewport.transform;
  const scaleX = Math.hypot(V[0], V[1]);
  const lines: PdfLine[] = [];
  let line: PdfLine | null = null;
  let broken = false;
  for (const item of items) {
    if (typeof item.str !== "string" || !item.transform) continue;
    if (item.str === "") {
      if (item.hasEOL) broken = true;
      continue;
    }
    const D = multiply(V, item.transform);
    const h = Math.hypot(D[2], D[3]) || item.height || 1;
    if (item.str.trim() === "") {
      if (item.width * scaleX > 1.5 * h || item.hasEOL) broken = true;
      else if (line && !SPACE_AT_END.test(line.text)) line.text += " ";
      continue;
    }
    const x = D[4];
    const baseline = D[5];
    const w = item.width * scaleX;
    if (
      line &&
      !broken &&
      Math.abs(baseline - line.base) < 0.5 * h &&
      x >= line.right - 0.6 * h &&
      x - line.right < 0.8 * h
    ) {
      if (x - line.right > 0.15 * h && !SPACE_AT_END.test(line.text) && !SPACE_AT_START.test(item.str)) line.text += " ";
      line.text += item.str;
      line.right = Math.max(line.right, x + w);
      line.size = Math.max(line.size, h);
    } else {
      line = { text: item.str, left: x, right: x + w, top: baseline - h, base: baseline, size: h };
      lines.push(line);
    }
    broken = item.hasEOL;
  }
  const { width: W, height: H } = viewport;
  return lines
    .map((entry) => ({ ...entry, text: entry.text.trimEnd().trimStart() }))
    .filter((entry) => entry.text !== "")
    .map((entry, id) => ({
      id,
      text: entry.text,
      box: {
        x: unit(entry.left / W),
        y: unit(entry.top / H),
        w: unit((entry.right - entry.left) / W),
        h: unit(entry.size / H),
      },
      confidence: null,
    }));
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

function isUnusable(code: number): boolean {
  return code === 0xfffd || (code >= 0xe000 && code <= 0xf8ff) || code < 0x20;
}

/** Whether a page's text layer holds real text rather than unmapped glyphs. */
export function hasUsableText(lines: readonly { text: string }[]): boolean {
  if (!lines.some((line) => LETTER_OR_DIGIT.test(line.text))) return false;
  const characters = [...lines.map((line) => line.text.replace(/\s+/g, "")).join("")];
  if (characters.length === 0) return false;
  const bad = characters.filter((ch) => isUnusable(ch.codePointAt(0) ?? 0)).length;
  return bad / characters.length < 0.1;
}

/** The scale and pixel size a page is rendered at: at most 200 pixels per inch and 4000 on the longer side. */
export function renderSize(width: number, height: number): { scale: number; width: number; height: number } {
  const scale = Math.min(200 / 72, 4000 / Math.max(width, height));
  // A hair below the product keeps rounding noise (1700.0000000002) from adding a pixel.
  return { scale, width: Math.ceil(width * scale - 1e-6), height: Math.ceil(height * scale - 1e-6) };
}

/** A drawing surface for one page image. */
export interface PageSurface {
  /** What the PDF library renders into; null when there is no 2D drawing context. */
  readonly context: CanvasRenderingContext2D | null;
  readonly canvas: HTMLCanvasElement | null;
  png(): Promise<Uint8Array>;
  /** Gives the pixels back (size set to 0). */
  release(): void;
}

export type PageSurfaceMaker = (width: number, height: number) => PageSurface;

/** A canvas of the page's document. */
export const domPageSurface: PageSurfaceMaker = (width, height) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  return {
    context,
    canvas,
    png: () =>
      new Promise<Uint8Array>((resolve, reject) => {
        canvas.toBlob((blob) => {
          if (!blob) reject(new Error("no image"));
          else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
        }, "image/png");
      }),
    release: () => {
      canvas.width = 0;
      canvas.height = 0;
    },
  };
};

/** Sends a PNG to the host's recogniser: the `ocr_image` command. */
export type OcrImage = (png: Uint8Array) => Promise<OcrLine[]>;

/** Renders one page, at most 200 pixels per inch, to a PNG and reads it through recognition. */
export async function recognizePdfPage(
  page: PDFPageProxy,
  ocrImage: OcrImage,
  makeSurface: PageSurfaceMaker = domPageSurface,
): Promise<OcrLine[]> {
  const base = page.getViewport({ scale: 1 });
  const size = renderSize(base.width, base.height);
  const surface = makeSurface(size.width, size.height);
  try {
    const context = surface.context;
    if (!context) throw new DocumentError("ocr_unavailable", "This page could not be drawn for text recognition.");
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, size.width, size.height);
    // Drawn as for printing: the display intent paces its drawing by animation frames,
    // which a window that is not shown (the command-line reader's) never gets.
    const viewport = page.getViewport({ scale: size.scale });
    await page.render({ canvas: surface.canvas, canvasContext: context, viewport, intent: "print" }).promise;
    let png: Uint8Array;
    try {
      png = await surface.png();
    } catch {
      throw new Error("The page image could not be made");
    }
    const lines = await ocrImage(png);
    return lines.map((line) => ({ text: line.text, box: line.box, confidence: line.confidence }));
  } finally {
    surface.release();
  }
}

/** A page recogniser bound to the host's `ocr_image`. */
export function pdfPageRecognizer(ocrImage: OcrImage, makeSurface: PageSurfaceMaker = domPageSurface): PdfPageRecognizer {
  return (page) => recognizePdfPage(page, ocrImage, makeSurface);
}

export const DAMAGED_PDF = "This PDF could not be opened. It may be damaged.";

/**
 * What the library reads from the file: its own failures ("Missing endstream command.")
 * say the file is damaged, in the words a user is shown for that.
 */
async function parsed<T>(step: Promise<T>): Promise<T> {
  try {
    return await step;
  } catch (error) {
    if (error instanceof DocumentError) throw error;
    throw new DocumentError("damaged", DAMAGED_PDF);
  }
}

function isPasswordError(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { name?: unknown }).name === "PasswordException";
}

async function paintsImages(page: PDFPageProxy, ops: PdfLibrary["OPS"]): Promise<boolean> {
  const painting = new Set([ops.paintImageXObject, ops.paintInlineImageXObject, ops.paintImageMaskXObject, ops.paintImageXObjectRepeat]);
  const list = await page.getOperatorList();
  return list.fnArray.some((op) => painting.has(op));
}

/**
 * Reads every page of a PDF into lines: from the text layer when it is usable, otherwise
 * (an image of text, or unmapped glyphs) through the page recogniser.
 */
export async function readPdf(
  bytes: Uint8Array,
  recognizePage: PdfPageRecognizer | null,
  onPage: PdfPageCallback,
  signal: StopSignal | undefined,
  loadLibrary: PdfLibraryLoader,
): Promise<PdfReadResult> {
  const { pdfjs, options } = await loadLibrary();
  const task = pdfjs.getDocument({
    ...options,
    data: bytes.slice(),
    disableFontFace: true,
    useSystemFonts: false,
    stopAtErrors: false,
    isEvalSupported: false,
    enableXfa: false,
  });
  try {
    let document: PDFDocumentProxy;
    try {
      document = await task.promise;
    } catch (error) {
      if (isPasswordError(error)) {
        throw new DocumentError(
          "encrypted",
          "This PDF is password protected. Open it, save a copy without the password, and drop that.",
        );
      }
      throw new DocumentError("damaged", DAMAGED_PDF);
    }
    const pages: DocumentPage[] = [];
    let ocrPages = 0;
    const count = document.numPages;
    for (let number = 1; number <= count; number++) {
      throwIfStopped(signal);
      const page = await parsed(document.getPage(number));
      try {
        const viewport = page.getViewport({ scale: 1 });
        const content = await parsed(page.getTextContent());
        let lines: DocumentLine[] = pdfTextLines(content.items as TextItem[], viewport);
        let source: "text" | "ocr" = "text";
        if (!hasUsableText(lines)) {
          if (lines.length > 0 || (await parsed(paintsImages(page, pdfjs.OPS)))) {
            if (!recognizePage) {
              throw new DocumentError(
                "ocr_unavailable",
                `Page ${number} is an image of text, and text recognition is not available here.`,
              );
            }
            const recognized = await recognizePage(page);
            lines = recognized.map((line, id) => ({ id, text: line.text, box: line.box, confidence: line.confidence }));
            source = "ocr";
            ocrPages++;
          } else {
            lines = [];
          }
        }
        onPage(number, count, source === "ocr");
        pages.push({ label: `Page ${number}`, segments: lines.length > 0 ? [{ kind: "lines", lines, source }] : [] });
      } finally {
        page.cleanup();
      }
    }
    if (!pages.some((page) => page.segments.length > 0)) {
      throw new DocumentError("no_text", "No text was found in this PDF.");
    }
    return { pages, ocrPages };
  } finally {
    await task.destroy();
  }
}
