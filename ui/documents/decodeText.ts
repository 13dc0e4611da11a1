// Bytes of a text file to a string: byte-order marks first, then a refusal for files that
// are plainly binary, then strict UTF-8 with windows-1252 for files that are not UTF-8.
import { DocumentError } from "./content";
import { decodeWindows1252 } from "./windows1252";

export const NOT_TEXT_MESSAGE = "This file isn't text. Vellumkite reads plain text, Markdown, RTF, PDF, Word and PowerPoint.";

const SAMPLE = 8192;

/** Share of control characters (other than tab, line feed, carriage return, form feed) above which a file is not text. */
export const CONTROL_SHARE_LIMIT = 0.05;

/** Whether more of the text than a text file has is control characters: C0 but the four, DEL, C1. */
function mostlyControls(text: string): boolean {
  let controls = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if ((code < 0x20 && code !== 0x09 && code !== 0x0a && code !== 0x0d && code !== 0x0c) || (code >= 0x7f && code <= 0x9f)) controls++;
  }
  return controls > text.length * CONTROL_SHARE_LIMIT;
}

export function decodeText(bytes: Uint8Array): string {
  const text = decodeBytes(bytes);
  if (mostlyControls(text)) throw new DocumentError("unsupported", NOT_TEXT_MESSAGE);
  return text;
}

function decodeBytes(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes.subarray(2));
  const sample = bytes.subarray(0, SAMPLE);
  let zeros = 0;
  for (const byte of sample) if (byte === 0) zeros++;
  if (zeros > sample.length * 0.01) throw new DocumentError("unsupported", NOT_TEXT_MESSAGE);
  try {
    const text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
    return text.startsWith("\uFEFF") ? text.slice(1) : text;
  } catch {
    // One bad sequence means the file was not written as UTF-8: read all of it the other way.
    return decodeWindows1252(bytes);
  }
}
