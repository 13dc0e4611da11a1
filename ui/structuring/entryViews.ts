// How screens read a stored entry: which version of its parts, its plain text, its title.
import type { CaptureEntry, Part, PartsVersion } from "../shared/types";
import { renderParts } from "../render/renderParts";

type EntryView = Pick<CaptureEntry, "parts" | "plainText" | "sourceName" | "cleaned">;

export const EMPTY_CAPTURE_TITLE = "Empty capture";

/** The cleaned parts when asked for and present, the original parts otherwise. */
export function partsOf(entry: Pick<CaptureEntry, "parts" | "cleaned">, version: PartsVersion = "cleaned"): Part[] {
  return version === "cleaned" && entry.cleaned ? entry.cleaned.parts : entry.parts;
}

/** Plain text of the cleaned version when there is one; the stored plain text otherwise. */
export function capturePlainText(entry: EntryView): string {
  return entry.cleaned ? renderParts(entry.cleaned.parts, "plain").text : entry.plainText;
}

/** First heading, else the document's file name, else the first line of text. */
export function captureTitle(entry: EntryView): string {
  for (const part of partsOf(entry, "cleaned")) {
    const heading = part.blocks.find((block) => block.type === "heading");
    if (!heading) continue;
    const title = heading.lines.map((line) => line.text).join(" ").trim();
    if (title !== "") return title;
  }
  if (entry.sourceName) return entry.sourceName;
  const firstLine = capturePlainText(entry)
    .split("\n")
    .map((line) => line.trim())
    .find((line) => line !== "");
  return firstLine ?? EMPTY_CAPTURE_TITLE;
}
