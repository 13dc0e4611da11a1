// Small PDFs written byte by byte for the PDF reader's tests and benchmark: pages of text
// in a standard font, pages that only paint a picture, text whose glyphs map to private-use
// characters, and a document locked with a user password (the standard RC4 security
// handler, revision 2). Also the PDF library as Node runs it, without a worker.
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import path from "node:path";
import { createCanvas } from "@napi-rs/canvas";
import { zlibSync } from "fflate";
import type { LoadedPdfLibrary, PageSurfaceMaker, PdfLibrary } from "./pdf";

export interface FixtureImage {
  width: number;
  height: number;
  /** 8-bit gray samples, row by row. */
  gray: Uint8Array;
}

export interface FixturePage {
  width?: number;
  height?: number;
  /** Text runs: position in PDF units (origin bottom left), font size, text. */
  text?: { x: number; y: number; size: number; text: string; privateUse?: boolean }[];
  /** A picture drawn over the rectangle x, y, w, h (PDF units). */
  image?: FixtureImage & { x: number; y: number; w: number; h: number };
}

export interface FixtureOptions {
  /** Locks the document with this user password. */
  userPassword?: string;
}

const PAD = Uint8Array.from(
  "28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a".match(/../g)!.map((h) => parseInt(h, 16)),
);

function md5(...parts: Uint8Array[]): Uint8Array {
  const hash = createHash("md5");
  for (const part of parts) hash.update(part);
  return new Uint8Array(hash.digest());
}

function rc4(key: Uint8Array, data: Uint8Array): Uint8Array {
  const s = Array.from({ length: 256 }, (_, i) => i);
  for (let i = 0, j = 0; i < 256; i++) {
    j = (j + s[i] + key[i % key.length]) & 255;
    [s[i], s[j]] = [s[j], s[i]];
  }
  const out = new Uint8Array(data.length);
  for (let n = 0, i = 0, j = 0; n < data.length; n++) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    [s[i], s[j]] = [s[j], s[i]];
    out[n] = data[n] ^ s[(s[i] + s[j]) & 255];
  }
  return out;
}

function padded(password: string): Uint8Array {
  const bytes = new TextEncoder().encode(password).subarray(0, 32);
  const out = new Uint8Array(32);
  out.set(bytes);
  out.set(PAD.subarray(0, 32 - bytes.length), bytes.length);
  return out;
}

const latin1 = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0) & 255);
const hex = (bytes: Uint8Array) => [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");

function escapePdfString(text: string): string {
  return text.replace(/[\\()]/g, (ch) => `\\${ch}`);
}

const PRIVATE_USE_CMAP = `/CIDInit /ProcSet findresource begin 12 dict begin begincmap
/CMapName /PrivateUse def 1 begincodespacerange <00> <FF> endcodespacerange
1 beginbfrange <20> <7E> <E020> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end`;

/** Writes a PDF with the given pages. */
export function makePdf(pages: FixturePage[], options: FixtureOptions = {}): Uint8Array {
  const objects: { dict: string; stream?: Uint8Array }[] = [];
  const add = (dict: string, stream?: Uint8Array): number => {
    objects.push({ dict, stream });
    return objects.length;
  };
  const catalog = add("");
  const pagesId = add("");
  const font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const cmap = add("", latin1(PRIVATE_USE_CMAP));
  const privateFont = add(`<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode ${cmap} 0 R >>`);
  const kids: number[] = [];
  for (const page of pages) {
    const width = page.width ?? 612;
    const height = page.height ?? 792;
    let content = "";
    let xobjects = "";
    if (page.image) {
      const { image } = page;
      const picture = add(
        `<< /Type /XObject /Subtype /Image /Width ${image.width} /Height ${image.height} /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode`,
        zlibSync(image.gray),
      );
      xobjects = `/XObject << /Im1 ${picture} 0 R >>`;
      content += `q ${image.w} 0 0 ${image.h} ${image.x} ${image.y} cm /Im1 Do Q\n`;
    }
    for (const run of page.text ?? []) {
      content += `BT /${run.privateUse ? "F2" : "F1"} ${run.size} Tf ${run.x} ${run.y} Td (${escapePdfString(run.text)}) Tj ET\n`;
    }
    const stream = add("<<", latin1(content));
    kids.push(
      add(
        `<< /Type /Page /Parent ${pagesId} 0 R /MediaBox [0 0 ${width} ${height}] /Contents ${stream} 0 R /Resources << /Font << /F1 ${font} 0 R /F2 ${privateFont} 0 R >> ${xobjects} >> >>`,
      ),
    );
  }
  objects[catalog - 1].dict = `<< /Type /Catalog /Pages ${pagesId} 0 R >>`;
  objects[pagesId - 1].dict = `<< /Type /Pages /Kids [${kids.map((id) => `${id} 0 R`).join(" ")}] /Count ${kids.length} >>`;

  const id = md5(latin1(`fixture ${pages.length}`));
  let encryptId = 0;
  let fileKey: Uint8Array | null = null;
  if (options.userPassword !== undefined) {
    const permissions = -44;
    const owner = rc4(md5(padded(`${options.userPassword}-owner`)).subarray(0, 5), padded(options.userPassword));
    const p = new Uint8Array(4);
    new DataView(p.buffer).setInt32(0, permissions, true);
    fileKey = md5(padded(options.userPassword), owner, p, id).subarray(0, 5);
    const user = rc4(fileKey, PAD);
    encryptId = add(`<< /Filter /Standard /V 1 /R 2 /O <${hex(owner)}> /U <${hex(user)}> /P ${permissions} >>`);
  }

  const chunks: Uint8Array[] = [latin1("%PDF-1.4\n%\u00e2\u00e3\u00cf\u00d3\n")];
  let length = chunks[0].length;
  const offsets: number[] = [];
  const push = (bytes: Uint8Array) => {
    chunks.push(bytes);
    length += bytes.length;
  };
  objects.forEach((object, index) => {
    const number = index + 1;
    offsets.push(length);
    if (object.stream) {
      let data = object.stream;
      if (fileKey && number !== encryptId) {
        const objectKey = md5(fileKey, Uint8Array.of(number & 255, (number >> 8) & 255, number >> 16, 0, 0)).subarray(0, 10);
        data = rc4(objectKey, data);
      }
      const dict = object.dict === "" || object.dict === "<<" ? `<< /Length ${data.length} >>` : `${object.dict} /Length ${data.length} >>`;
      push(latin1(`${number} 0 obj\n${dict}\nstream\n`));
      push(data);
      push(latin1("\nendstream\nendobj\n"));
    } else {
      push(latin1(`${number} 0 obj\n${object.dict}\nendobj\n`));
    }
  });
  const xref = length;
  let table = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) table += `${String(offset).padStart(10, "0")} 00000 n \n`;
  const encrypt = encryptId ? ` /Encrypt ${encryptId} 0 R` : "";
  table += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R /ID [<${hex(id)}> <${hex(id)}>]${encrypt} >>\nstartxref\n${xref}\n%%EOF\n`;
  push(latin1(table));
  const out = new Uint8Array(length);
  let offset = 0;
  for (const chunk of chunks) {
    out.set(chunk, offset);
    offset += chunk.length;
  }
  return out;
}

/** A gray picture with dark bars, standing in for a scanned page. */
export function barsImage(width = 60, height = 40): FixtureImage {
  const gray = new Uint8Array(width * height).fill(255);
  for (let y = 0; y < height; y++) {
    if (y % 8 < 3) for (let x = 4; x < width - 4; x++) gray[y * width + x] = 20;
  }
  return { width, height, gray };
}

const require = createRequire(import.meta.url);
const pdfjsFolder = path.dirname(require.resolve("pdfjs-dist/package.json"));

/** The PDF library's Node build, run in this thread, with its data read from the package. */
export async function nodePdfLibrary(): Promise<LoadedPdfLibrary> {
  const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
  pdfjs.GlobalWorkerOptions.workerSrc = path.join(pdfjsFolder, "legacy/build/pdf.worker.mjs");
  return {
    pdfjs: pdfjs as unknown as PdfLibrary,
    options: {
      standardFontDataUrl: `${pdfjsFolder}/standard_fonts/`,
      cMapUrl: `${pdfjsFolder}/cmaps/`,
      wasmUrl: `${pdfjsFolder}/wasm/`,
      verbosity: 0,
    },
  };
}

/** Page surfaces drawn by the canvas the PDF library uses under Node. */
export const nodePageSurface: PageSurfaceMaker = (width, height) => {
  const canvas = createCanvas(width, height);
  return {
    context: canvas.getContext("2d") as unknown as CanvasRenderingContext2D,
    canvas: canvas as unknown as HTMLCanvasElement,
    png: async () => new Uint8Array(await canvas.encode("png")),
    release: () => {
      canvas.width = 0;
      canvas.height = 0;
    },
  };
};

/** Width and height from a PNG's header. */
export function pngSize(png: Uint8Array): { width: number; height: number } {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}
