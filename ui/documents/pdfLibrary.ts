// The PDF library as the pages load it: the library itself, its worker as a module worker
// from the bundle, and its data (standard fonts, character maps, image decoders, the CMYK
// profile) served from the bundle by the app's own scheme, never fetched from elsewhere.
// Loaded the first time a PDF is read in a window and reused after that. The library's
// build for older engines is used: it carries what WebKitGTK lacks of the newest
// JavaScript (Map.getOrInsertComputed and the like); stream iteration is added here.
/// <reference types="vite/client" />
import type { LoadedPdfLibrary, PdfLibrary } from "./pdf";
import "./streamIteration";

type UrlMap = Record<string, string>;

const cMaps = import.meta.glob("../node_modules/pdfjs-dist/cmaps/*.bcmap", { query: "?url", import: "default", eager: true }) as UrlMap;
const fonts = import.meta.glob(["../node_modules/pdfjs-dist/standard_fonts/*.pfb", "../node_modules/pdfjs-dist/standard_fonts/*.ttf"], { query: "?url", import: "default", eager: true }) as UrlMap;
const decoders = import.meta.glob("../node_modules/pdfjs-dist/wasm/*.wasm", { query: "?url", import: "default", eager: true }) as UrlMap;
const profiles = import.meta.glob("../node_modules/pdfjs-dist/iccs/*.icc", { query: "?url", import: "default", eager: true }) as UrlMap;

/** The bundled files of one kind by file name. */
function byName(map: UrlMap): Map<string, string> {
  return new Map(Object.entries(map).map(([path, url]) => [path.slice(path.lastIndexOf("/") + 1), url]));
}

const BUNDLED: Record<string, Map<string, string>> = {
  cMapUrl: byName(cMaps),
  standardFontDataUrl: byName(fonts),
  wasmUrl: byName(decoders),
};

/**
 * Hands the library the bundled data it asks for by kind and file name. A name that is not
 * in the bundle is refused, so nothing is ever looked for outside it.
 */
class BundledData {
  async fetch({ kind, filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    const url = BUNDLED[kind]?.get(filename);
    if (url === undefined) throw new Error(`${filename} is not part of this build`);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${filename} could not be loaded`);
    return new Uint8Array(await response.arrayBuffer());
  }
}

/**
 * The folder a bundled file is served from. The worker reads the colour-profile decoder and
 * the CMYK profile itself, by their own names, from these folders.
 */
function folderOf(map: UrlMap): string | undefined {
  const url = Object.values(map)[0];
  return url === undefined ? undefined : new URL(".", new URL(url, document.baseURI)).href;
}

let loading: Promise<LoadedPdfLibrary> | null = null;

/** Loads the library and starts its worker once per window. */
export function loadPdfLibrary(): Promise<LoadedPdfLibrary> {
  loading ??= (async () => {
    const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
    pdfjs.GlobalWorkerOptions.workerPort ??= new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module" });
    return {
      pdfjs: pdfjs as PdfLibrary,
      options: {
        BinaryDataFactory: BundledData,
        useWorkerFetch: false,
        cMapPacked: true,
        wasmUrl: folderOf(decoders),
        iccUrl: folderOf(profiles),
      },
    };
  })();
  loading.catch(() => {
    loading = null;
  });
  return loading;
}
