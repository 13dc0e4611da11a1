// Reading one document end to end: its kind, its pages through the kind's reader, and
// the structuring of what the reader could not lay out itself.
import type { Part } from "../shared/types";
import type { ModelRunner } from "../structuring/modelRequest";
import type { ModelIdentity } from "../structuring/structureLines";
import { DOCUMENT_SIZE_LIMIT, DocumentError, type DocumentContent, type DocumentProgress, type StopSignal } from "./content";
import { detectDocumentKind, looksLikePdf, looksLikeZip, tooLargeError } from "./detect";
import { loadBundledPdfLibrary } from "./officePdfReaders";
import type { PdfLibraryLoader } from "./pdf";
import type { PictureRecogniser } from "./picture";
import { readPages, type PageRecogniser } from "./readers";
import { NO_TEXT_FOUND, structureDocument } from "./structureDocument";
import { TOO_DEEP_XML } from "./xml";
import { zipEntryNames } from "./zip";

function hasText(content: Pick<DocumentContent, "pages">): boolean {
  return content.pages.some((page) =>
    page.segments.some((segment) => (segment.kind === "blocks" ? segment.blocks.length > 0 : segment.lines.length > 0)),
  );
}

export async function readDocumentContent(
  name: string,
  bytes: Uint8Array,
  recognisePage?: PageRecogniser,
  onProgress?: (progress: DocumentProgress) => void,
  signal?: StopSignal,
  loadPdfLibrary?: PdfLibraryLoader,
  recognisePicture?: PictureRecogniser,
): Promise<DocumentContent> {
  const kind = detectDocumentKind(name, bytes, looksLikeZip(bytes) ? zipEntryNames(bytes) : []);
  let read: Awaited<ReturnType<typeof readPages>>;
  try {
    read = await readPages(kind, bytes, { recognisePage, recognisePicture, onPage: onProgress, signal, loadPdfLibrary });
  } catch (failure) {
    // The readers bound nesting where they recurse; a file that still outruns the stack
    // is refused like any other file nested too deeply.
    if (failure instanceof RangeError) throw new DocumentError("damaged", TOO_DEEP_XML);
    throw failure;
  }
  const { pages, ocrPages } = read;
  if (!hasText({ pages })) throw new DocumentError("no_text", NO_TEXT_FOUND);
  return { kind, name, pages, ocrPages };
}

export interface ReadDocumentOptions {
  name: string;
  bytes: Uint8Array;
  os: string;
  model: ModelIdentity;
  /** Runs the structuring requests: the host's model program in the product. */
  run: ModelRunner;
  /** Reads a PDF page image by text recognition: the host's `ocr_image` in the product. */
  recognisePage?: PageRecogniser;
  /** Decodes and reads a picture file: the host's `ocr_picture` in the product. */
  recognisePicture?: PictureRecogniser;
  signal?: StopSignal;
  onProgress?: (progress: DocumentProgress) => void;
  /** Loads the PDF library; the bundled one when absent. */
  loadPdfLibrary?: PdfLibraryLoader;
  /**
   * Called once the file is read, before any model request: may tell the user how long
   * structuring will take, and throw to go no further.
   */
  beforeStructuring?: (content: DocumentContent) => Promise<void> | void;
}

export async function readDocument(options: ReadDocumentOptions): Promise<Part> {
  const { name, bytes, os, model, run, recognisePage, recognisePicture, signal, onProgress } = options;
  const loadPdfLibrary = options.loadPdfLibrary ?? loadBundledPdfLibrary;
  if (bytes.length > DOCUMENT_SIZE_LIMIT) throw tooLargeError(bytes.length);
  // The library and its worker start while nothing else runs, before the file is taken apart.
  if (looksLikePdf(bytes)) await loadPdfLibrary();
  const content = await readDocumentContent(name, bytes, recognisePage, onProgress, signal, loadPdfLibrary, recognisePicture);
  await options.beforeStructuring?.(content);
  return structureDocument(content, { run, os, model, onProgress, signal });
}
