// The fuzz targets: one per document reader and for kind detection, the ZIP and XML layers
// beneath the Office readers, and the whole reading of a named file (detection, then the
// reader of its kind) as `vellumkite read` does it. Each takes a file's bytes and says how it came out: text of
// some size, or a refusal with a named document error. Anything else (another exception, a
// result far larger than the file could hold) is a fault, thrown as a FuzzFault. The
// replay test runs the seed corpus and every finding through them; the fuzzing script
// feeds them mutated files.
import { isDocumentError, type DocumentErrorCode, type DocumentPage } from "../content";
import { decodeText } from "../decodeText";
import { detectDocumentKind, looksLikeZip } from "../detect";
import { readDocx } from "../docx";
import { readMarkdown } from "../markdown";
import { readPdf, type PdfLibraryLoader } from "../pdf";
import { readDocumentContent } from "../readDocument";
import { readPlainText } from "../plainText";
import { readPptx } from "../pptx";
import { readRtf } from "../rtf";
import { parseXml, textOf } from "../xml";
import { listZipEntries, unpackEntries, zipEntryNames } from "../zip";

export type FuzzOutcome = { kind: "text"; characters: number } | { kind: "refused"; code: DocumentErrorCode };

/** A reader that did something no input may make it do. */
export class FuzzFault extends Error {
  override readonly name = "FuzzFault";
}

export const TARGET_NAMES = ["detect", "zip", "xml", "docx", "pptx", "rtf", "md", "txt", "pdf", "read"] as const;
export type TargetName = (typeof TARGET_NAMES)[number];

/** The most text a file of `bytes` bytes may give: a real document holds far less. */
export function outputBound(bytes: number): number {
  return 100 * bytes + 1_000_000;
}

function pageCharacters(pages: readonly DocumentPage[]): number {
  let total = 0;
  for (const page of pages) {
    for (const segment of page.segments) {
      const lines = segment.kind === "blocks" ? segment.blocks.flatMap((block) => block.lines) : segment.lines;
      for (const line of lines) total += line.text.length;
    }
  }
  return total;
}

const EXTENSIONS = ["pdf", "docx", "pptx", "md", "txt", "rtf", "doc", "ppt", "bin"];

async function outcomeOf(bytes: Uint8Array, run: () => Promise<number> | number): Promise<FuzzOutcome> {
  let characters: number;
  try {
    characters = await run();
  } catch (error) {
    if (isDocumentError(error)) return { kind: "refused", code: error.code };
    const what = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    throw new FuzzFault(`not a document error: ${what}`);
  }
  if (characters > outputBound(bytes.length)) {
    throw new FuzzFault(`${characters} characters from ${bytes.length} bytes`);
  }
  return { kind: "text", characters };
}

/** A file name for bytes that have none: the extension is taken from the bytes, so every extension gets its turn. */
function nameFor(bytes: Uint8Array): string {
  return `file.${EXTENSIONS[(bytes[0] ?? 0) % EXTENSIONS.length]}`;
}

/** Runs `target` on `bytes` (a file called `name`, if given); throws a FuzzFault when the reader misbehaves. */
export function runTarget(target: TargetName, bytes: Uint8Array, loadPdfLibrary: PdfLibraryLoader, name?: string): Promise<FuzzOutcome> {
  return outcomeOf(bytes, async () => {
    switch (target) {
      case "detect":
        return detectDocumentKind(name ?? nameFor(bytes), bytes, looksLikeZip(bytes) ? zipEntryNames(bytes) : []).length;
      case "read": {
        const content = await readDocumentContent(name ?? nameFor(bytes), bytes, undefined, undefined, undefined, loadPdfLibrary);
        return pageCharacters(content.pages);
      }
      case "zip": {
        const names = listZipEntries(bytes).map((entry) => entry.name);
        let characters = names.join("").length;
        for (const text of unpackEntries(bytes, () => true).values()) characters += text.length;
        return characters;
      }
      case "xml":
        return textOf(parseXml(decodeText(bytes), "the document")).length;
      case "docx":
        return pageCharacters(readDocx(bytes));
      case "pptx":
        return pageCharacters(readPptx(bytes));
      case "rtf":
        return pageCharacters(readRtf(bytes));
      case "md":
        return pageCharacters(readMarkdown(bytes));
      case "txt":
        return pageCharacters(readPlainText(bytes));
      case "pdf": {
        const result = await readPdf(bytes, null, () => undefined, undefined, loadPdfLibrary);
        return pageCharacters(result.pages);
      }
    }
  });
}
