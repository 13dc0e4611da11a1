// The one place that picks a reader for each kind of document.
import { DocumentError, type DocumentKind, type DocumentPage, type DocumentProgress, type StopSignal } from "./content";
import { readMarkdown } from "./markdown";
import { readPlainText } from "./plainText";
import { readRtf } from "./rtf";
import type { OcrLine } from "../shared/types";

/** Reads one page image of a PDF with text recognition. */
export type PageRecogniser = (png: Uint8Array) => Promise<OcrLine[]>;

export interface ReaderContext {
  recognisePage?: PageRecogniser;
  onPage?: (progress: DocumentProgress) => void;
  signal?: StopSignal;
}

export interface ReaderResult {
  pages: DocumentPage[];
  /** Pages read by text recognition. */
  ocrPages: number;
}

export const OFFICE_AND_PDF_UNAVAILABLE = "Reading Word, PowerPoint and PDF files isn't available in this version yet.";

export async function readPages(kind: DocumentKind, bytes: Uint8Array, context: ReaderContext): Promise<ReaderResult> {
  void context;
  switch (kind) {
    case "txt":
      return { pages: readPlainText(bytes), ocrPages: 0 };
    case "md":
      return { pages: readMarkdown(bytes), ocrPages: 0 };
    case "rtf":
      return { pages: readRtf(bytes), ocrPages: 0 };
    case "pdf":
    case "docx":
    case "pptx":
      throw new DocumentError("unsupported", OFFICE_AND_PDF_UNAVAILABLE);
  }
}
