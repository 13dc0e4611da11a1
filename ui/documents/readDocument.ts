// Reading one document end to end: its kind, its pages through the kind's reader, and
// the structuring of what the reader could not lay out itself.
import type { Part } from "../shared/types";
import type { ModelRunner } from "../structuring/modelRequest";
import type { ModelIdentity } from "../structuring/structureLines";
import { DocumentError, type DocumentContent, type DocumentProgress, type StopSignal } from "./content";
import { detectDocumentKind, looksLikeZip } from "./detect";
import { readPages, type PageRecogniser } from "./readers";
import { NO_TEXT_FOUND, structureDocument } from "./structureDocument";
import { listZipEntryNames } from "./zipNames";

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
): Promise<DocumentContent> {
  const kind = detectDocumentKind(name, bytes, looksLikeZip(bytes) ? listZipEntryNames(bytes) : []);
  const { pages, ocrPages } = await readPages(kind, bytes, { recognisePage, onPage: onProgress, signal });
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
  recognisePage?: PageRecogniser;
  signal?: StopSignal;
  onProgress?: (progress: DocumentProgress) => void;
}

export async function readDocument(options: ReadDocumentOptions): Promise<Part> {
  const { name, bytes, os, model, run, recognisePage, signal, onProgress } = options;
  const content = await readDocumentContent(name, bytes, recognisePage, onProgress, signal);
  return structureDocument(content, { run, os, model, onProgress, signal });
}
