// Short texts about a read document: its size and the summary line under its name.
import type { CaptureEntry } from "../shared/types";
import { DOCUMENT_KINDS } from "./content";

const KIB = 1024;
const MIB = 1024 * 1024;

export function fileSizeText(bytes: number): string {
  if (bytes < MIB) return `${Math.max(1, Math.round(bytes / KIB))} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}

function counted(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}

/** Kind, pages or slides, pages read from images and words, joined by " · ". */
export function documentSummary(entry: Pick<CaptureEntry, "parts" | "wordCount">): string {
  const source = entry.parts[0]?.meta.source;
  const pieces: string[] = [];
  const kind = DOCUMENT_KINDS.find((candidate) => candidate.id === source?.format);
  if (kind) pieces.push(kind.label);
  if (source && (source.format === "pdf" || source.format === "pptx")) {
    pieces.push(counted(source.pages, source.format === "pdf" ? "page" : "slide"));
  }
  if (source && source.ocrPages > 0) pieces.push(`${source.ocrPages} recognised from images`);
  pieces.push(counted(entry.wordCount, "word"));
  return pieces.join(" · ");
}
