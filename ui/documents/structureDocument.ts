// Read content to one part: chunks of lines through the structuring core one after
// another (retried warmer, then halved), the file's own blocks as they are, and the
// pieces stitched where a chunk boundary cut a block.
import type { Block, InputLine, Part } from "../shared/types";
import { makePart } from "../structuring/counts";
import { stripEndOfText, type ModelRequestParams, type ModelRunner } from "../structuring/modelRequest";
import { structureLines, type AnswerFunction, type ModelIdentity, type PartInfo } from "../structuring/structureLines";
import { structureRequest } from "../structuring/structureRequest";
import {
  DocumentError,
  isDocumentError,
  throwIfStopped,
  type DocumentContent,
  type DocumentProgress,
  type StopSignal,
} from "./content";
import { documentChunks, largestGapSplit, normaliseChunk } from "./chunks";
import { joinWrappedListItems, mergeAcrossChunks } from "./stitch";

export const NO_TEXT_FOUND = "No text was found in this document.";

/** Chunks this short are not cut further when the model cannot lay them out. */
const SMALLEST_SPLIT = 12;

const ATTEMPTS: readonly Partial<ModelRequestParams>[] = [{}, { temperature: 0.3, seed: 7 }];

export interface StructureContext {
  run: ModelRunner;
  info: PartInfo;
  signal?: StopSignal;
}

/** Appends `next` to `blocks`, merging its first block into the last one where they belong together. */
function appendMerged(blocks: Block[], next: readonly Block[]): void {
  const [first, ...rest] = next;
  if (first === undefined) return;
  const last = blocks[blocks.length - 1];
  const merged = last ? mergeAcrossChunks(last, first) : null;
  if (merged) blocks[blocks.length - 1] = merged;
  else blocks.push(first);
  blocks.push(...rest);
}

/** One chunk's blocks; throws the last structuring failure when even its halves cannot be had. */
export async function structureChunk(lines: readonly InputLine[], context: StructureContext): Promise<Block[]> {
  throwIfStopped(context.signal);
  let lastError: unknown;
  for (const overrides of ATTEMPTS) {
    const answer: AnswerFunction = async (asked) => stripEndOfText(await context.run(structureRequest(asked, overrides)));
    try {
      return (await structureLines(lines, answer, context.info)).blocks;
    } catch (error) {
      lastError = error;
    }
  }
  if (lines.length < SMALLEST_SPLIT) throw lastError;
  const cut = largestGapSplit(lines);
  const first = await structureChunk(normaliseChunk(lines.slice(0, cut)), context);
  const second = await structureChunk(normaliseChunk(lines.slice(cut)), context);
  const blocks = [...first];
  appendMerged(blocks, second);
  return blocks;
}

/** Every block's lines numbered from 0 in reading order, table cells row by row. */
function renumber(blocks: readonly Block[]): Block[] {
  let id = 0;
  const next = <T extends { id: number }>(line: T): T => ({ ...line, id: id++ });
  return blocks.map((block) => {
    if (block.rows) {
      const rows = block.rows.map((row) => row.map(next));
      return { ...block, lines: rows.flat(), rows };
    }
    return { ...block, lines: block.lines.map(next) };
  });
}

export interface StructureDocumentOptions {
  run: ModelRunner;
  os: string;
  model: ModelIdentity;
  onProgress?: (progress: DocumentProgress) => void;
  signal?: StopSignal;
  /** The clock the part's time is taken from. */
  now?: () => Date;
}

export async function structureDocument(content: DocumentContent, options: StructureDocumentOptions): Promise<Part> {
  const items = documentChunks(content);
  const total = items.filter((item) => item.kind === "chunk").length;
  let done = 0;
  const report = () => options.onProgress?.({ phase: "structuring", done, total, ocrPages: content.ocrPages });
  report();
  const info: PartInfo = {
    os: options.os,
    modelId: options.model.id,
    modelVersion: options.model.version,
    capturedAt: (options.now ?? (() => new Date()))(),
  };
  const context: StructureContext = { run: options.run, info, signal: options.signal };
  const blocks: Block[] = [];
  let afterChunk = false;
  for (const item of items) {
    if (item.kind === "blocks") {
      blocks.push(...item.blocks);
      afterChunk = false;
      continue;
    }
    throwIfStopped(options.signal);
    let found: Block[];
    try {
      found = (await structureChunk(item.lines, context)).map(joinWrappedListItems);
    } catch (error) {
      if (isDocumentError(error)) throw error;
      const where = content.pages.length > 1 ? ` (${item.label})` : "";
      throw new DocumentError("structure_failed", `Couldn't structure part of this document${where}. Nothing was copied.`);
    }
    if (afterChunk) appendMerged(blocks, found);
    else blocks.push(...found);
    afterChunk = true;
    done++;
    report();
  }
  if (blocks.length === 0) throw new DocumentError("no_text", NO_TEXT_FOUND);
  return makePart(renumber(blocks), {
    capturedAt: info.capturedAt.toISOString(),
    os: info.os,
    modelId: info.modelId,
    modelVersion: info.modelVersion,
    source: { kind: "document", format: content.kind, name: content.name, pages: content.pages.length, ocrPages: content.ocrPages },
  });
}

