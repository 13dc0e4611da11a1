// Benchmark of the Word, PowerPoint and PDF readers, run from the ui folder:
//   VK_OCR=path/to/vellumkite npx vite-node ../bench/documents-readers.ts [--pages N] [--only NAME,...]
// (bench/documents-readers.sh finds or builds the recogniser and runs this.)
// - text PDF: a 100-page PDF of text read to lines (no model), pages per second;
// - scanned PDFs at 150 and 300 dpi: pages rendered at the reader's scale, encoded as PNG
//   and read by `VK_OCR ocr`, the way the host's ocr_image reads a page image: seconds per
//   page, the recogniser's own time on the same page images beside it, and the character
//   error rate against the text the pages were made from;
// - a 50 MB .docx (50 MB of pictures, 5 MB of document XML: some 300 pages of text) read
//   to blocks, seconds;
// - an archive whose 150 MiB document part declares a small size: the refusal, its time
//   and how much the heap grew.
// Peak memory is this process's peak resident size (the PDF library runs in this thread
// here; in the app it runs in the web process and its worker).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { createCanvas } from "@napi-rs/canvas";
import { Deflate, strToU8, zipSync } from "fflate";
import { readDocx } from "../ui/documents/docx";
import { readPdf, recognizePdfPage, renderSize } from "../ui/documents/pdf";
import { makePdf, nodePageSurface, nodePdfLibrary, type FixturePage } from "../ui/documents/pdf.fixture";
import { unpackEntries } from "../ui/documents/zip";
import type { OcrLine } from "../ui/shared/types";

const args = process.argv.slice(2);
const option = (name: string, fallback: string) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const scannedPages = Number(option("--pages", "20"));
const only = option("--only", "text,scanned,docx,zip").split(",");
const MIB = 1024 * 1024;
const peak = () => `${Math.round(process.resourceUsage().maxRSS / 1024)} MB peak resident`;

const WORDS =
  "the quick brown fox jumps over a lazy dog while seven wizards quietly judge boxing matches and " +
  "forty two invoices from March were paid on time by the accounts team in Leeds before noon";

/** Lines of plain English of about 80 characters, differing from page to page. */
function pageText(page: number, lines: number): string[] {
  const words = WORDS.split(" ");
  return Array.from({ length: lines }, (_, line) => {
    let text = "";
    for (let i = (page * 7 + line * 3) % words.length; text.length < 80; i = (i + 1) % words.length) text += `${words[i]} `;
    return text.trim();
  });
}

function textPage(page: number, lines: number, size = 11): FixturePage {
  return { text: pageText(page, lines).map((text, i) => ({ x: 72, y: 720 - i * size * 1.6, size, text })) };
}

function levenshtein(a: string, b: string): number {
  let previous = Array.from({ length: b.length + 1 }, (_, i) => i);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    for (let j = 1; j <= b.length; j++) {
      current.push(Math.min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1)));
    }
    previous = current;
  }
  return previous[b.length];
}

const fold = (text: string) => text.split(/\s+/).filter(Boolean).join(" ");

async function textPdf(): Promise<void> {
  const bytes = makePdf(Array.from({ length: 100 }, (_, page) => textPage(page, 40)));
  const started = performance.now();
  const result = await readPdf(bytes, null, () => {}, undefined, nodePdfLibrary);
  const seconds = (performance.now() - started) / 1000;
  const lines = result.pages.reduce((n, page) => n + page.segments.reduce((m, s) => m + (s.kind === "lines" ? s.lines.length : 0), 0), 0);
  console.log(`text PDF: 100 pages, ${lines} lines in ${seconds.toFixed(2)} s = ${(100 / seconds).toFixed(1)} pages/s; ${peak()}`);
}

/** A page of text rendered at `dpi` and put back into a PDF as a gray picture filling the page. */
async function scannedPage(page: number, dpi: number): Promise<{ page: FixturePage; truth: string }> {
  const lines = 30;
  const library = await nodePdfLibrary();
  const task = library.pdfjs.getDocument({ ...library.options, data: makePdf([textPage(page, lines)]) });
  const document = await task.promise;
  const pdfPage = await document.getPage(1);
  const viewport = pdfPage.getViewport({ scale: dpi / 72 });
  const canvas = createCanvas(Math.ceil(viewport.width), Math.ceil(viewport.height));
  const context = canvas.getContext("2d");
  context.fillStyle = "#fff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  await pdfPage.render({ canvas: canvas as unknown as HTMLCanvasElement, canvasContext: context as unknown as CanvasRenderingContext2D, viewport }).promise;
  const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
  const gray = new Uint8Array(canvas.width * canvas.height);
  for (let i = 0; i < gray.length; i++) gray[i] = rgba[i * 4];
  await task.destroy();
  return {
    page: { image: { width: canvas.width, height: canvas.height, gray, x: 0, y: 0, w: 612, h: 792 } },
    truth: pageText(page, lines).join(" "),
  };
}

async function scanned(dpi: number, recogniser: string): Promise<void> {
  const made = [];
  for (let page = 0; page < scannedPages; page++) made.push(await scannedPage(page, dpi));
  const bytes = makePdf(made.map((entry) => entry.page));
  const folder = mkdtempSync(path.join(tmpdir(), "vk-scan-"));
  let ocrMs = 0;
  let errors = 0;
  let characters = 0;
  const texts: string[] = [];
  const ocrImage = async (png: Uint8Array): Promise<OcrLine[]> => {
    const file = path.join(folder, `page-${texts.length}.png`);
    writeFileSync(file, png);
    const started = performance.now();
    const output = execFileSync(recogniser, ["ocr", file], { encoding: "utf8", maxBuffer: 64 * MIB });
    ocrMs += performance.now() - started;
    const lines = (JSON.parse(output) as { lines: OcrLine[] }).lines;
    texts.push(lines.map((line) => line.text).join(" "));
    return lines;
  };
  const started = performance.now();
  const result = await readPdf(bytes, (page) => recognizePdfPage(page, ocrImage, nodePageSurface), () => {}, undefined, nodePdfLibrary);
  const totalMs = performance.now() - started;
  rmSync(folder, { recursive: true, force: true });
  made.forEach((entry, i) => {
    errors += levenshtein(fold(entry.truth), fold(texts[i] ?? ""));
    characters += fold(entry.truth).length;
  });
  const size = renderSize(612, 792);
  console.log(
    `scanned PDF at ${dpi} dpi: ${result.ocrPages}/${scannedPages} pages recognised, rendered at ${size.width}x${size.height}; ` +
      `${(totalMs / 1000 / scannedPages).toFixed(2)} s/page read, of which the recogniser ${(ocrMs / 1000 / scannedPages).toFixed(2)} s/page ` +
      `(ratio ${(totalMs / ocrMs).toFixed(2)}); character error rate ${((100 * errors) / characters).toFixed(2)}% over ${characters} characters; ${peak()}`,
  );
}

function docx(): void {
  const paragraphs: string[] = [];
  let size = 0;
  for (let i = 0; size < 5 * MIB; i++) {
    const text = pageText(i, 1)[0];
    const p = i % 50 === 0 ? `<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Section ${i}</w:t></w:r></w:p>` : `<w:p><w:r><w:t>${text} ${i}</w:t></w:r></w:p>`;
    paragraphs.push(p);
    size += p.length;
  }
  const xml = `<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${paragraphs.join("")}</w:body></w:document>`;
  const picture = new Uint8Array(50 * MIB);
  let seed = 1;
  for (let i = 0; i < picture.length; i++) picture[i] = (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
  const styles = `<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:style w:styleId="Heading1"><w:name w:val="heading 1"/></w:style></w:styles>`;
  const bytes = zipSync({
    "word/document.xml": [strToU8(xml), { level: 6 }],
    "word/styles.xml": strToU8(styles),
    "word/media/image1.jpeg": [picture, { level: 0 }],
  });
  const started = performance.now();
  const pages = readDocx(bytes);
  const seconds = (performance.now() - started) / 1000;
  const blocks = pages[0].segments[0].kind === "blocks" ? pages[0].segments[0].blocks.length : 0;
  console.log(`docx: ${(bytes.length / MIB).toFixed(1)} MB file, ${(xml.length / MIB).toFixed(1)} MB of document XML, ${blocks} blocks in ${seconds.toFixed(2)} s; ${peak()}`);
}

function lyingArchive(): void {
  const parts: Uint8Array[] = [];
  const deflate = new Deflate({ level: 6 }, (chunk) => parts.push(chunk));
  const piece = strToU8("<w:p><w:r><w:t>aaaaaaaaaaaaaaaa</w:t></w:r></w:p>".repeat(20480));
  for (let left = 150 * MIB; left > 0; left -= piece.length) deflate.push(piece.subarray(0, Math.min(left, piece.length)), left <= piece.length);
  const deflated = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  parts.reduce((at, p) => (deflated.set(p, at), at + p.length), 0);
  const zip = zipSync({ "word/document.xml": [strToU8("x"), { level: 0 }] });
  // Swap the stored one-byte entry for the deflated part, keeping its declared size of 1 byte.
  const name = strToU8("word/document.xml");
  const local = new Uint8Array(30 + name.length);
  const lv = new DataView(local.buffer);
  lv.setUint32(0, 0x04034b50, true);
  lv.setUint16(8, 8, true);
  lv.setUint32(18, deflated.length, true);
  lv.setUint32(22, 1, true);
  lv.setUint16(26, name.length, true);
  local.set(name, 30);
  const central = new Uint8Array(46 + name.length);
  const cv = new DataView(central.buffer);
  cv.setUint32(0, 0x02014b50, true);
  cv.setUint16(10, 8, true);
  cv.setUint32(20, deflated.length, true);
  cv.setUint32(24, 1, true);
  cv.setUint16(28, name.length, true);
  central.set(name, 46);
  const end = new Uint8Array(22);
  const ev = new DataView(end.buffer);
  ev.setUint32(0, 0x06054b50, true);
  ev.setUint16(8, 1, true);
  ev.setUint16(10, 1, true);
  ev.setUint32(12, central.length, true);
  ev.setUint32(16, local.length + deflated.length, true);
  const bytes = new Uint8Array(local.length + deflated.length + central.length + end.length);
  bytes.set(local, 0);
  bytes.set(deflated, local.length);
  bytes.set(central, local.length + deflated.length);
  bytes.set(end, local.length + deflated.length + central.length);
  void zip;
  const before = process.memoryUsage();
  const started = performance.now();
  let message = "";
  try {
    unpackEntries(bytes, () => true);
  } catch (error) {
    message = (error as Error).message;
  }
  const after = process.memoryUsage();
  const grew = (after.heapUsed + after.arrayBuffers - before.heapUsed - before.arrayBuffers) / MIB;
  console.log(
    `lying archive: ${(deflated.length / 1024).toFixed(0)} KB deflating to 150 MiB, declared 1 byte: "${message}" after ` +
      `${((performance.now() - started) / 1000).toFixed(2)} s, heap and buffers grew ${grew.toFixed(1)} MB`,
  );
}

if (only.includes("zip")) lyingArchive();
if (only.includes("docx")) docx();
if (only.includes("text")) await textPdf();
if (only.includes("scanned")) {
  const recogniser = process.env.VK_OCR;
  if (!recogniser) console.log("scanned PDF: skipped, VK_OCR is not set");
  else for (const dpi of [150, 300]) await scanned(dpi, recogniser);
}
