// The readers of Word, PowerPoint and PDF files behind one call, as the reading core uses
// them: the kind picks the reader, and the PDF reader's page callback becomes the
// "reading" progress. The PDF library is loaded only when a PDF is read.
import { type DocumentPage, type DocumentProgress, type StopSignal } from "./content";
import { readDocx } from "./docx";
import { readPdf, type PdfLibraryLoader, type PdfPageRecognizer } from "./pdf";
import { readPptx } from "./pptx";

export type OfficeOrPdfKind = "pdf" | "docx" | "pptx";

export interface OfficeOrPdfContent {
  pages: DocumentPage[];
  /** Pages read by text recognition. */
  ocrPages: number;
}

/** The bundled PDF library with its worker, loaded on first use in a window. */
export const loadBundledPdfLibrary: PdfLibraryLoader = async () => (await import("./pdfLibrary")).loadPdfLibrary();

/** Reads a Word, PowerPoint or PDF file into pages. */
export async function readOfficeOrPdf(
  kind: OfficeOrPdfKind,
  bytes: Uint8Array,
  recognizer: PdfPageRecognizer | null,
  onProgress: (progress: DocumentProgress) => void,
  signal?: StopSignal,
  loadPdfLibrary: PdfLibraryLoader = loadBundledPdfLibrary,
): Promise<OfficeOrPdfContent> {
  switch (kind) {
    case "docx":
      return { pages: readDocx(bytes), ocrPages: 0 };
    case "pptx":
      return { pages: readPptx(bytes), ocrPages: 0 };
    case "pdf": {
      let recognized = 0;
      return readPdf(
        bytes,
        recognizer,
        (page, pages, wasRecognized) => {
          if (wasRecognized) recognized++;
          onProgress({ phase: "reading", done: page, total: pages, ocrPages: recognized });
        },
        signal,
        loadPdfLibrary,
      );
    }
  }
}
