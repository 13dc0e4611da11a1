// Picture files (a screenshot saved by another tool, a photo of a screen) read like a
// capture: the host decodes the file, turned upright as its EXIF orientation says, and
// recognises the whole picture; its lines then go to structuring as one page.
import type { PictureReading } from "../shared/hostTypes";
import { DocumentError, type DocumentPage } from "./content";

export type { PictureReading };

/** Decodes and recognises a PNG or JPEG file: the host's `ocr_picture` in the product. */
export type PictureRecogniser = (bytes: Uint8Array) => Promise<PictureReading>;

export const PICTURE_UNREADABLE = "This picture can't be opened";

/** The picture's recognised lines as one page; refuses a file the decoder cannot open. */
export async function readPicture(bytes: Uint8Array, recognise: PictureRecogniser | undefined): Promise<DocumentPage[]> {
  if (!recognise) throw new DocumentError("ocr_unavailable", "Pictures can't be read without text recognition.");
  const reading = await recognise(bytes);
  if (!reading.opened) throw new DocumentError("damaged", `${PICTURE_UNREADABLE}: ${reading.reason}`);
  const lines = reading.lines.map((line, id) => ({ id, text: line.text, box: line.box, confidence: line.confidence }));
  return [{ label: "Picture", segments: lines.length > 0 ? [{ kind: "lines", lines, source: "ocr" }] : [] }];
}
