// The one place that picks a reader for each kind of document.
import { type DocumentKind, type DocumentPage, type DocumentProgress, type StopSignal } from "./content";
import { readMarkdown } from "./markdown";
import { readOfficeOrPdf } from "./officePdfReaders";
import { pdfPageRecognizer, type OcrImage, type PdfLibraryLoader } from "./pdf";
import { readPicture, type PictureRecogniser } from "./picture";
import { readPlainText } from "./plainText";
import { readRtf } from "./rtf";

/** Reads one page image of a PDF with text recognition: the host's `ocr_image` in the product. */
export type PageRecogniser = OcrImage;

export interface ReaderContext {
  recognisePage?: PageRecogniser;
  /** Decodes and reads a picture file: the host's `ocr_picture` in the product. */
  recognisePicture?: PictureRecogniser;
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
    case "image": {
      context.onPage?.({ phase: "reading", done: 0, total: 1, ocrPages: 0 });
      const pages = await readPicture(bytes, context.recognisePicture);
      context.onPage?.({ phase: "reading", done: 1, total: 1, ocrPages: 1 });
      return { pages, ocrPages: 1 };
    }
    case "pdf":
    case "docx":
    case "pptx": {
      const recognizer = context.recognisePage ? pdfPageRecognizer(context.recognisePage) : null;
      return readOfficeOrPdf(kind, bytes, recognizer, context.onPage ?? (() => undefined), context.signal, context.loadPdfLibrary);
    }
  }
}
