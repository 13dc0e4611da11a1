// A trial answer form for structuring, measured by bench/structuring-quality.ts with
// VARIANT=tags: the model tags every line in order (the schema fixes the ids, one entry per
// line), and the tags are grouped into the product's block answer, which the product's
// validator then checks as usual. With the block form, small models copy the worked
// example's sequence of blocks and reuse ids; here every line is used once by construction.
import type { InputLine } from "../ui/shared/types";
import { buildModelRequest, STRUCTURE_SYSTEM_TEXT, type ModelRequest, type ModelRequestParams } from "../ui/structuring/modelRequest";
import { formatCoordinate, formatPromptLine } from "../ui/structuring/structurePrompt";

const TAGS = ["h1", "h2", "h3", "p", "p+", "ul", "ol", "row", "cell", "code", "caption", "drop"] as const;
type Tag = (typeof TAGS)[number];

const EXAMPLE: readonly [number, number, number, string, Tag][] = [
  [0.05, 0.05, 0.06, "Meeting notes", "h1"],
  [0.05, 0.12, 0.03, "We agreed to ship on Fri-", "p"],
  [0.05, 0.16, 0.03, "day and review the results.", "p+"],
  [0.05, 0.22, 0.045, "Next steps", "h2"],
  [0.07, 0.28, 0.03, "- Write the changelog", "ul"],
  [0.07, 0.32, 0.03, "- Tag the release", "ul"],
  [0.05, 0.4, 0.03, "Name", "row"],
  [0.5, 0.4, 0.03, "Owner", "cell"],
  [0.05, 0.44, 0.03, "Docs", "row"],
  [0.5, 0.44, 0.03, "Ada", "cell"],
  [0.05, 0.52, 0.03, "Run it with:", "p"],
  [0.09, 0.56, 0.028, "npm run build", "code"],
  [0.09, 0.6, 0.028, "npm test", "code"],
  [0.05, 0.66, 0.03, "Then check the output.", "p"],
  [0.8, 0.95, 0.025, "Page 2", "drop"],
];

const INSTRUCTIONS = [
  "You tag lines of text recognised from a screenshot, so that they can be grouped into document blocks.",
  "Each input line is: id, TAB, x,y,height (0..1 of the region), TAB, text. Lines are in reading order.",
  "Give every line one tag, in order:",
  "h1, h2, h3: a heading (h1 the largest). A short line alone above a paragraph or list, or taller than the lines around it, is a heading.",
  "p: the first line of a paragraph. p+: a line that continues the paragraph above it.",
  "ul: an item of a bulleted list. ol: an item of a numbered list.",
  "row: the first cell of a table row. cell: a further cell of the same row.",
  "code: a line of code or of a terminal. caption: a caption of a figure, table or quote.",
  "drop: page chrome to leave out, such as page numbers, running headers, buttons and menus.",
  "",
  "EXAMPLE LINES:",
  ...EXAMPLE.map(([x, y, h, text], id) => `${id}\t${[x, y, h].map(formatCoordinate).join(",")}\t${text}`),
  "EXAMPLE JSON:",
  JSON.stringify({ lines: EXAMPLE.map(([, , , , tag], id) => ({ id, tag })) }),
  "",
].join("\n") + "\n";

export function tagRequest(lines: readonly InputLine[], overrides: Partial<ModelRequestParams> = {}): ModelRequest {
  const user = [
    `LINES (${lines.length} lines):`,
    ...lines.map(formatPromptLine),
    "",
    "JSON:",
  ].join("\n");
  const schema = {
    type: "object",
    properties: {
      lines: {
        type: "array",
        prefixItems: lines.map((line) => ({
          type: "object",
          properties: { id: { const: line.id }, tag: { enum: [...TAGS] } },
          required: ["id", "tag"],
        })),
      },
    },
    required: ["lines"],
  };
  return buildModelRequest({ system: STRUCTURE_SYSTEM_TEXT, instructions: INSTRUCTIONS, user, schema, maxTokens: 2048, ...overrides });
}

interface Built {
  type: string;
  level?: number;
  ordered?: boolean;
  lineIds: number[];
  rows?: number[][];
}

/** The tags as the product's block answer (JSON text); unparsable text is passed on as it is. */
export function tagsToAnswer(text: string): string {
  let tagged: { lines?: { id: number; tag: Tag }[] };
  try {
    tagged = JSON.parse(text) as typeof tagged;
  } catch {
    return text;
  }
  const blocks: Built[] = [];
  const dropped: { lineId: number; reason: string }[] = [];
  let open: Built | null = null;
  let openTag: Tag | null = null;
  for (const { id, tag } of tagged.lines ?? []) {
    const continues =
      open !== null &&
      ((tag === "p+" && open.type === "paragraph") ||
        (tag === openTag && (tag === "ul" || tag === "ol" || tag === "code" || tag === "caption")) ||
        ((tag === "row" || tag === "cell") && open.type === "table"));
    if (tag === "drop") {
      dropped.push({ lineId: id, reason: "page chrome" });
      open = null;
      openTag = null;
      continue;
    }
    if (continues && open) {
      open.lineIds.push(id);
      if (open.rows) {
        if (tag === "row") open.rows.push([id]);
        else open.rows[open.rows.length - 1].push(id);
      }
    } else {
      const block: Built =
        tag === "h1" || tag === "h2" || tag === "h3"
          ? { type: "heading", level: Number(tag[1]), lineIds: [id] }
          : tag === "ul" || tag === "ol"
            ? { type: "list", ordered: tag === "ol", lineIds: [id] }
            : tag === "row" || tag === "cell"
              ? { type: "table", lineIds: [id], rows: [[id]] }
              : { type: tag === "p" || tag === "p+" ? "paragraph" : tag, lineIds: [id] };
      blocks.push(block);
      open = block.type === "heading" ? null : block;
    }
    openTag = tag;
  }
  return JSON.stringify({ blocks, dropped });
}
