// How an entry reads as a whole: the totals and plain text the captures store keeps beside
// its tree (so the timeline can show and search them without re-reading trees), which
// version of its parts a view uses, its plain text, its title, and the count of a
// session's areas.
import type { CaptureEntry, Part, PartsVersion } from "../shared/types";
import { renderParts } from "./renderParts";

type EntryView = Pick<CaptureEntry, "parts" | "plainText" | "sourceName" | "cleaned">;

export const EMPTY_CAPTURE_TITLE = "Empty capture";

/** A number of areas, as "1 area" or "3 areas". */
export function areaWord(count: number): string {
  return `${count} ${count === 1 ? "area" : "areas"}`;
}

export interface PartTotals {
  words: number;
  lines: number;
  blocks: number;
  /** Plain rendering of all parts, joined the way copies join them. */
  plain: string;
}

export function partTotals(parts: readonly Part[]): PartTotals {
  let words = 0;
  let lines = 0;
  let blocks = 0;
  for (const { meta } of parts) {
    words += meta.wordCount;
    lines += meta.lineCount;
    blocks += meta.blockCount;
  }
  return { words, lines, blocks, plain: renderParts(parts, "plain").text };
}

/** The cleaned parts when asked for and present, the original parts otherwise. */
export function partsOf(entry: Pick<CaptureEntry, "parts" | "cleaned">, version: PartsVersion = "cleaned"): Part[] {
  return version === "cleaned" && entry.cleaned ? entry.cleaned.parts : entry.parts;
}

/** Plain text of the cleaned version when there is one; the stored plain text otherwise. */
export function capturePlainText(entry: EntryView): string {
  return entry.cleaned ? renderParts(entry.cleaned.parts, "plain").text : entry.plainText;
}

/** What a title is looked for in: the blocks of each part, with their kinds and line texts. */
export interface TitledPart {
  blocks: readonly { type: string; lines: readonly { text: string }[] }[];
}

/** The text of the first part's first heading that has any; only each part's first heading counts. */
export function headingTitle(parts: readonly TitledPart[]): string | null {
  for (const part of parts) {
    const heading = part.blocks.find((block) => block.type === "heading");
    if (!heading) continue;
    const title = heading.lines.map((line) => line.text).join(" ").trim();
    if (title !== "") return title;
  }
  return null;
}

/** The first line that is not blank, as a title; "Empty capture" when there is none. */
export function firstLineTitle(plainText: string): string {
  const firstLine = plainText
    .split("\n")
    .map((line) => line.trim())
    .find((line) => line !== "");
  return firstLine ?? EMPTY_CAPTURE_TITLE;
}

/** First heading, else the document's file name, else the first line of text. */
export function captureTitle(entry: EntryView): string {
  return headingTitle(partsOf(entry, "cleaned")) ?? (entry.sourceName || firstLineTitle(capturePlainText(entry)));
}
