import { describe, expect, it } from "vitest";
import { DOCUMENT_ACCEPT, DocumentError } from "./content";
import { detectDocumentKind } from "./detect";
import type { PictureReading } from "./picture";
import { readDocumentContent } from "./readDocument";

const bytes = (...values: number[]) => Uint8Array.from(values);
const PNG = bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0);
const JPEG = bytes(0xff, 0xd8, 0xff, 0xe0, 0, 0x10);

async function failure(action: Promise<unknown>): Promise<DocumentError> {
  try {
    await action;
  } catch (error) {
    if (error instanceof DocumentError) return error;
    throw error;
  }
  throw new Error("expected a document error");
}

describe("picture files", () => {
  it.each([
    ["screen.png", PNG],
    ["photo.JPG", JPEG],
    ["renamed.txt", PNG],
    ["no-name", JPEG],
    // A damaged file is still a picture by its name, so the decoder gets to say why.
    ["broken.jpeg", bytes(1, 2, 3)],
    ["broken.png", bytes(1, 2, 3)],
  ])("%s is a picture", (name, data) => {
    expect(detectDocumentKind(name, data, [])).toBe("image");
  });

  it("are offered by the file chooser", () => {
    expect(DOCUMENT_ACCEPT.endsWith(",.png,.jpg,.jpeg")).toBe(true);
  });

  it("are read as one page of recognised lines, in the order the host gives them", async () => {
    const sent: Uint8Array[] = [];
    const recognise = async (data: Uint8Array): Promise<PictureReading> => {
      sent.push(data);
      return {
        opened: true,
        width: 400,
        height: 200,
        lines: [
          { text: "Invoice 2291", box: { x: 0.1, y: 0.1, w: 0.5, h: 0.1 }, confidence: null },
          { text: "Paid in full.", box: { x: 0.1, y: 0.3, w: 0.4, h: 0.05 }, confidence: null },
        ],
      };
    };
    const content = await readDocumentContent("scan.jpg", JPEG, undefined, undefined, undefined, undefined, recognise);
    expect(sent).toEqual([JPEG]);
    expect(content.kind).toBe("image");
    expect(content.ocrPages).toBe(1);
    expect(content.pages).toHaveLength(1);
    const segment = content.pages[0].segments[0];
    expect(segment.kind === "lines" && segment.lines.map((line) => [line.id, line.text])).toEqual([
      [0, "Invoice 2291"],
      [1, "Paid in full."],
    ]);
  });

  it("that cannot be opened are refused with the decoder's reason", async () => {
    const recognise = async (): Promise<PictureReading> => ({ opened: false, reason: "Premature end of JPEG file" });
    const error = await failure(readDocumentContent("photo.jpg", JPEG, undefined, undefined, undefined, undefined, recognise));
    expect([error.code, error.message]).toEqual(["damaged", "This picture can't be opened: Premature end of JPEG file"]);
  });

  it("with no text, or with no recogniser, are refused", async () => {
    const empty = async (): Promise<PictureReading> => ({ opened: true, width: 10, height: 10, lines: [] });
    expect((await failure(readDocumentContent("blank.png", PNG, undefined, undefined, undefined, undefined, empty))).code).toBe("no_text");
    expect((await failure(readDocumentContent("blank.png", PNG))).code).toBe("ocr_unavailable");
  });
});
