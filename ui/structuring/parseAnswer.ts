// Shape check of a structuring answer: the JSON must be exactly the record the prompt
// asked for before any of its ids are looked at. Unknown keys are dropped here, so text
// the model might have slipped into a block can never reach a part.
//
// The model answers with one tag per line, in order ({"lines":[{"id":0,"tag":"h1"},...]});
// runs of tags are grouped here into blocks. The block form itself ({"blocks":[...],
// "dropped":[...]}) is read too, so that every later check works on one record.
import { BLOCK_KINDS, type BlockKind, type HeadingLevel } from "../shared/types";
import { StructureError } from "./errors";

export interface AnswerBlock {
  type: BlockKind;
  lineIds: number[];
  level?: HeadingLevel;
  ordered?: boolean;
  rows?: number[][];
}

export interface AnswerDrop {
  lineId: number;
  reason: string;
}

export interface StructureAnswer {
  blocks: AnswerBlock[];
  dropped: AnswerDrop[];
}

type JsonObject = Record<string, unknown>;

// Arrays count as objects, as in JSON's own terms; they then fail on their first missing field.
const isObject = (value: unknown): value is JsonObject => typeof value === "object" && value !== null;

// JSON has no integer type: 2.0 parses to 2 and counts, 2.5 and "2" do not.
const isInteger = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value);

const isIntegerArray = (value: unknown): value is number[] => Array.isArray(value) && value.every(isInteger);

const isBlockKind = (value: unknown): value is BlockKind =>
  typeof value === "string" && (BLOCK_KINDS as readonly string[]).includes(value);

const isHeadingLevel = (value: unknown): value is HeadingLevel => value === 1 || value === 2 || value === 3;

function wrongShape(detail: string): StructureError {
  return new StructureError("invalid_shape", `Model output has the wrong shape: ${detail}`);
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw new StructureError("invalid_json", `Model output was not valid JSON: ${reason}`);
  }
}

function parseBlock(value: unknown, index: number): AnswerBlock {
  const at = `blocks[${index}]`;
  if (!isObject(value)) throw wrongShape(`${at} is not an object`);
  if (!isBlockKind(value.type)) throw wrongShape(`${at}.type is not allowed`);
  if (!isIntegerArray(value.lineIds) || value.lineIds.length === 0) {
    throw wrongShape(`${at}.lineIds must be a non-empty integer array`);
  }
  const block: AnswerBlock = { type: value.type, lineIds: value.lineIds };
  // Presence is what counts: `"level": null` is an error, not an absent level.
  if (Object.hasOwn(value, "level")) {
    if (!isHeadingLevel(value.level)) throw wrongShape(`${at}.level must be 1, 2 or 3`);
    block.level = value.level;
  }
  if (Object.hasOwn(value, "ordered")) {
    if (typeof value.ordered !== "boolean") throw wrongShape(`${at}.ordered must be boolean`);
    block.ordered = value.ordered;
  }
  if (Object.hasOwn(value, "rows")) {
    const rows = value.rows;
    if (!Array.isArray(rows) || !rows.every(isIntegerArray)) {
      throw wrongShape(`${at}.rows must be an array of integer arrays`);
    }
    block.rows = rows;
  }
  return block;
}

function parseDrop(value: unknown, index: number): AnswerDrop {
  const at = `dropped[${index}]`;
  if (!isObject(value)) throw wrongShape(`${at} is not an object`);
  if (!isInteger(value.lineId)) throw wrongShape(`${at}.lineId must be an integer`);
  if (typeof value.reason !== "string") throw wrongShape(`${at}.reason must be a string`);
  return { lineId: value.lineId, reason: value.reason };
}

/** The tags a line may get, in the order the prompt explains them. */
export const LINE_TAGS = ["h1", "h2", "h3", "p", "p+", "ul", "ol", "row", "cell", "code", "caption", "drop"] as const;
export type LineTag = (typeof LINE_TAGS)[number];

const isLineTag = (value: unknown): value is LineTag => typeof value === "string" && (LINE_TAGS as readonly string[]).includes(value);

/** Whether a line tagged `tag` belongs to the open block. */
function continues(open: AnswerBlock, openTag: LineTag, tag: LineTag): boolean {
  if (tag === "p+") return open.type === "paragraph";
  if (tag === "row" || tag === "cell") return open.type === "table";
  return tag === openTag && (tag === "ul" || tag === "ol" || tag === "code" || tag === "caption");
}

function blockFor(tag: Exclude<LineTag, "drop">, id: number): AnswerBlock {
  switch (tag) {
    case "h1":
    case "h2":
    case "h3":
      return { type: "heading", level: Number(tag[1]) as HeadingLevel, lineIds: [id] };
    case "ul":
    case "ol":
      return { type: "list", ordered: tag === "ol", lineIds: [id] };
    case "row":
    case "cell":
      return { type: "table", lineIds: [id], rows: [[id]] };
    case "p":
    case "p+":
      return { type: "paragraph", lineIds: [id] };
    default:
      return { type: tag, lineIds: [id] };
  }
}

/**
 * Groups tagged lines into blocks: "p+" continues a paragraph, a run of "ul", "ol", "code"
 * or "caption" lines is one block, "row" starts a table row and "cell" adds to it, each
 * heading line is a heading of its own, and "drop" lines are dropped as page chrome.
 */
function groupTaggedLines(lines: unknown[]): StructureAnswer {
  const blocks: AnswerBlock[] = [];
  const dropped: AnswerDrop[] = [];
  let open: { block: AnswerBlock; tag: LineTag } | null = null;
  lines.forEach((value, index) => {
    const at = `lines[${index}]`;
    if (!isObject(value)) throw wrongShape(`${at} is not an object`);
    if (!isInteger(value.id)) throw wrongShape(`${at}.id must be an integer`);
    if (!isLineTag(value.tag)) throw wrongShape(`${at}.tag is not allowed`);
    const { id, tag } = { id: value.id, tag: value.tag };
    if (tag === "drop") {
      dropped.push({ lineId: id, reason: "page chrome" });
      open = null;
      return;
    }
    if (open && continues(open.block, open.tag, tag)) {
      open.block.lineIds.push(id);
      const rows = open.block.rows;
      if (rows) {
        if (tag === "row") rows.push([id]);
        else rows[rows.length - 1].push(id);
      }
      open.tag = tag;
      return;
    }
    const block = blockFor(tag, id);
    blocks.push(block);
    open = block.type === "heading" ? null : { block, tag };
  });
  return { blocks, dropped };
}

/** Parses the answer text and checks its shape; throws `invalid_json` or `invalid_shape`. */
export function parseStructureAnswer(text: string): StructureAnswer {
  const value = parseJson(text);
  if (!isObject(value)) throw wrongShape("top level is not an object");
  const answer = value;
  if (!Object.hasOwn(answer, "blocks") && Object.hasOwn(answer, "lines")) {
    if (!Array.isArray(answer.lines)) throw wrongShape("lines is not an array");
    return groupTaggedLines(answer.lines);
  }
  if (!Array.isArray(answer.blocks)) throw wrongShape("blocks is not an array");
  if (!Array.isArray(answer.dropped)) throw wrongShape("dropped is not an array");
  // Every block is checked before any dropped entry, so the first error is stable.
  const blocks = answer.blocks.map(parseBlock);
  const dropped = answer.dropped.map(parseDrop);
  return { blocks, dropped };
}
