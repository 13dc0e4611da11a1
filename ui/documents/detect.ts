// Which kind of document a file is, told from its bytes first and its name second, and
// the refusals for files that are none of the kinds read here.
import { DOCUMENT_KINDS, DOCUMENT_SIZE_LIMIT, DocumentError, type DocumentKind } from "./content";

const MIB = 1024 * 1024;

/** The text after the name's last dot, lower-cased; empty without a dot. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** The bytes read as one character per byte. */
function latin(bytes: Uint8Array, length: number): string {
  let text = "";
  const end = Math.min(bytes.length, length);
  for (let i = 0; i < end; i++) text += String.fromCharCode(bytes[i]);
  return text;
}

function startsWith(bytes: Uint8Array, signature: readonly number[]): boolean {
  return signature.every((byte, i) => bytes[i] === byte);
}

/** Whether the file's first 1024 bytes carry a PDF header. */
export function looksLikePdf(bytes: Uint8Array): boolean {
  return latin(bytes, 1024).includes("%PDF-");
}

/** Whether the file starts like a ZIP archive, whose entry names then tell the kind. */
export function looksLikeZip(bytes: Uint8Array): boolean {
  return bytes[0] === 0x50;
}

export function tooLargeError(size: number): DocumentError {
  const limit = DOCUMENT_SIZE_LIMIT / MIB;
  return new DocumentError("too_large", `This file is ${Math.round(size / MIB)} MB. Documents up to ${limit} MB can be read.`);
}

export const KINDS_MESSAGE = `Vellumkite reads ${DOCUMENT_KINDS.map((kind) => kind.label).join(", ")} files. This one isn't one of those.`;

export const EMPTY_MESSAGE = "This file is empty.";
export const ZIP_MESSAGE = "This is a ZIP file but not a Word or PowerPoint document.";

/** The kind of a file, or the refusal that fits it. */
export function detectDocumentKind(name: string, bytes: Uint8Array, zipEntries: readonly string[]): DocumentKind {
  const extension = fileExtension(name);
  if (bytes.length === 0) throw new DocumentError("empty", EMPTY_MESSAGE);
  if (bytes.length > DOCUMENT_SIZE_LIMIT) throw tooLargeError(bytes.length);
  if (looksLikePdf(bytes)) return "pdf";
  if (startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0])) {
    const target = extension === "ppt" || extension === "pps" ? "PowerPoint (.pptx)" : "Word (.docx)";
    throw new DocumentError("legacy_format", `This is an older Office file. Open it and save it as ${target}, then drop it again.`);
  }
  if (startsWith(bytes, [0x50, 0x4b, 0x03, 0x04])) {
    if (zipEntries.includes("word/document.xml") || extension === "docx") return "docx";
    if (zipEntries.includes("ppt/presentation.xml") || extension === "pptx") return "pptx";
    throw new DocumentError("unsupported", ZIP_MESSAGE);
  }
  if (latin(bytes, 5) === "{\\rtf") return "rtf";
  // A picture by its signature, or by its name so that a damaged one is refused with the
  // decoder's reason rather than as an unknown kind.
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47]) || startsWith(bytes, [0xff, 0xd8, 0xff])) return "image";
  for (const kind of DOCUMENT_KINDS) {
    if ((kind.id === "md" || kind.id === "txt" || kind.id === "image") && (kind.extensions as readonly string[]).includes(extension)) return kind.id;
  }
  throw new DocumentError("unsupported", KINDS_MESSAGE);
}
