// The one place that picks a reader for each kind of document.
import { type DocumentKind, type DocumentPage, type DocumentProgress, type StopSignal } from "./content";
import { readMarkdown } from "./markdown";
import { readOfficeOrPdf } from "./officePdfReaders";
import { pdfPageRecognizer, type OcrImage, type PdfLibraryLoader } from "./pdf";
import { readPlainText } from "./plainText";
import { readRtf } from "./rtf";

/** Reads one page image of a PDF with text recognition: the host's `ocr_image` in the product. */
export type PageRecogniser = OcrImage;

export interface ReaderContext {
  recognisePage?: PageRecogniser;
  onPage?: (progress: DocumentProgress) => void;
  signal?: StopSignal;
  /** Loads the PDF library; the bundled one when absent. */
  loadPdfLibrary?: PdfLibraryLoader;
}

export interface ReaderResult {
  pages: DocumentPage[];
  /** Pages read by text recognition. */
  ocrPages: number;
}

export async function readPages(kind: DocumentKind, bytes: Uint8Array, context: ReaderContext): Promise<ReaderResult> {
  switch (kind) {
    case "txt":
      return { pages: readPlainText(bytes), ocrPages: 0 };
    case "md":
      return { pages: readMarkdown(bytes), ocrPages: 0 };
    case "rtf":
      return { pages: readRtf(bytes), ocrPages: 0 };
    case "pdf":
    case "docx":
    case "pptx": {
      const recognizer = context.recognisePage ? pdfPageRecognizer(context.recognisePage) : null;
      return readOfficeOrPdf(kind, bytes, recognizer, context.onPage ?? (() => undefined), context.signal, context.loadPdfLibrary);
    }
  }
}
