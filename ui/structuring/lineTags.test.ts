import { describe, expect, it } from "vitest";
import type { InputLine } from "../shared/types";
import { StructureError } from "./errors";
import { parseStructureAnswer } from "./parseAnswer";
import { structureRequest } from "./structureRequest";
import { layoutDraft } from "./layoutDraft";
import { validateStructure } from "./validateStructure";
import { EXAMPLE_ANSWER, EXAMPLE_LINES } from "./workedExample.fixture";

const tagged = (...tags: string[]) => JSON.stringify({ lines: tags.map((tag, id) => ({ id, tag })) });

function lines(count: number): InputLine[] {
  return Array.from({ length: count }, (_, id) => ({ id, text: `Line ${id}`, box: { x: 0, y: id * 0.1, w: 0.5, h: 0.05 }, confidence: null }));
}

function shapeOf(answer: ReturnType<typeof parseStructureAnswer>): string[] {
  return answer.blocks.map((block) => {
    const extra = block.level ? `${block.level}` : block.ordered !== undefined ? (block.ordered ? " ordered" : "") : "";
    return `${block.type}${extra} ${JSON.stringify(block.rows ?? block.lineIds)}`;
  });
}

describe("tagged lines", () => {
  it("group into the worked example's blocks", () => {
    const expected = JSON.parse(EXAMPLE_ANSWER) as { dropped: { lineId: number }[] };
    const tags = ["h1", "p", "p+", "h2", "ul", "ul", "row", "cell", "row", "cell", "p", "code", "code", "p", "drop"];
    const fromTags = parseStructureAnswer(tagged(...tags));
    expect(fromTags.blocks).toEqual(parseStructureAnswer(EXAMPLE_ANSWER).blocks);
    expect(fromTags.dropped.map((drop) => drop.lineId)).toEqual(expected.dropped.map((drop) => drop.lineId));
    // And the prompt's own example gives its lines those tags.
    const example = structureRequest(EXAMPLE_LINES).prompt.split("EXAMPLE LINES, without ids, each with its tag:\n")[1].split("\n\n")[0];
    expect(example.split("\n").map((line) => (JSON.parse(line) as { tag: string }).tag)).toEqual(tags);
  });

  it.each([
    [["p", "p"], ["paragraph [0]", "paragraph [1]"]],
    [["p+", "p+"], ["paragraph [0,1]"]],
    [["h1", "h1", "p"], ["heading1 [0]", "heading1 [1]", "paragraph [2]"]],
    [["ul", "ul", "ol"], ["list [0,1]", "list ordered [2]"]],
    [["cell", "cell", "row", "cell"], ["table [[0,1],[2,3]]"]],
    [["row", "row", "p"], ["table [[0],[1]]", "paragraph [2]"]],
    [["code", "p+", "code"], ["code [0]", "paragraph [1]", "code [2]"]],
    [["caption", "caption"], ["caption [0,1]"]],
    [["p", "drop", "p+"], ["paragraph [0]", "paragraph [2]"]],
  ])("%j group as %j", (tags, blocks) => {
    expect(shapeOf(parseStructureAnswer(tagged(...tags)))).toEqual(blocks);
  });

  it.each([
    ['{"lines":{}}', "lines is not an array"],
    ['{"lines":[{"id":0,"tag":"title"}]}', "lines[0].tag is not allowed"],
    ['{"lines":[{"id":"0","tag":"p"}]}', "lines[0].id must be an integer"],
    ['{"lines":[7]}', "lines[0] is not an object"],
  ])("%s has the wrong shape", (answer, detail) => {
    expect(() => parseStructureAnswer(answer)).toThrow(new StructureError("invalid_shape", `Model output has the wrong shape: ${detail}`));
  });

  it("are still checked for every line and for tables", () => {
    const check = (count: number, answer: string) => {
      try {
        validateStructure(lines(count), answer);
        return "accepted";
      } catch (error) {
        return error instanceof StructureError ? error.code : String(error);
      }
    };
    expect(check(3, tagged("h1", "p", "p+"))).toBe("accepted");
    expect(check(3, tagged("h1", "p"))).toBe("line_unaccounted");
    expect(check(2, JSON.stringify({ lines: [{ id: 0, tag: "p" }, { id: 0, tag: "p+" }] }))).toBe("line_reused");
  });
});

describe("the layout draft's answer", () => {
  // The draft stands for a model answer to be checked token by token, so it must be what
  // the schema lets the model write: the same keys in the same order, each const the same.
  it("is written in the schema's own form", () => {
    const schema = JSON.parse(structureRequest(EXAMPLE_LINES).schema) as {
      properties: { lines: { prefixItems: { properties: { id: { const: number }; hints: { const: string } } }[] } };
    };
    const entries = (JSON.parse(layoutDraft(EXAMPLE_LINES).answer) as { lines: Record<string, unknown>[] }).lines;
    expect(entries.map((entry) => Object.keys(entry))).toEqual(EXAMPLE_LINES.map(() => ["id", "hints", "tag"]));
    expect(entries.map(({ id, hints }) => ({ id, hints }))).toEqual(
      schema.properties.lines.prefixItems.map(({ properties }) => ({ id: properties.id.const, hints: properties.hints.const })),
    );
  });
});
