import { describe, expect, it } from "vitest";
import type { InputLine } from "../shared/types";
import { NoTextError, StructureError, StructureFailedError } from "./errors";
import { layoutDraft } from "./layoutDraft";
import type { ModelRequest } from "./modelRequest";
import { structureCapture, structureLines } from "./structureLines";
import { EXAMPLE_ANSWER, EXAMPLE_LINES } from "./workedExample.fixture";

const model = { id: "qwen3-4b-instruct-2507", version: "q4_k_m-1" };
const info = { os: "linux", modelId: model.id, modelVersion: model.version, capturedAt: new Date("2025-03-04T05:06:07.089Z") };

/** A runner that plays back the given outcomes in order and records each request. */
function scriptedRunner(...outcomes: (string | Error)[]) {
  const requests: ModelRequest[] = [];
  const run = async (request: ModelRequest): Promise<string> => {
    requests.push(request);
    const outcome = outcomes[requests.length - 1];
    if (outcome === undefined) throw new Error("runner called too often");
    if (outcome instanceof Error) throw outcome;
    return outcome;
  };
  return { run, requests };
}

const UNACCOUNTED = EXAMPLE_ANSWER.replace(',"dropped":[{"lineId":14,"reason":"page number"}]', ',"dropped":[]');

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
}

describe("structureLines", () => {
  it("builds the part and its metadata from a valid answer", async () => {
    const part = await structureLines(EXAMPLE_LINES, () => EXAMPLE_ANSWER, info);
    expect(part.blocks).toHaveLength(8);
    expect(part.meta).toEqual({
      wordCount: 36,
      lineCount: 14,
      blockCount: 8,
      capturedAt: "2025-03-04T05:06:07.089Z",
      os: "linux",
      modelId: "qwen3-4b-instruct-2507",
      modelVersion: "q4_k_m-1",
    });
  });

  it("fails with no text at once, without asking for an answer", async () => {
    let asked = 0;
    const error = await failure(structureLines([], () => (asked++, EXAMPLE_ANSWER), info));
    expect(error).toBeInstanceOf(NoTextError);
    expect(error).toMatchObject({ name: "NoTextError", message: "No text found in this selection" });
    expect(asked).toBe(0);
  });
});

describe("structureCapture attempts", () => {
  it("uses the second answer when the first fails, asking again a little warmer", async () => {
    const runner = scriptedRunner(UNACCOUNTED, `${EXAMPLE_ANSWER}\n[end of text]\n`);
    const part = await structureCapture(EXAMPLE_LINES, "linux", model, runner.run);
    expect(part.meta.lineCount).toBe(14);
    expect(runner.requests).toHaveLength(2);
    expect(runner.requests[0].args.slice(0, 4)).toEqual(["--temp", "0", "-s", "1"]);
    // Deterministic sampling would give the rejected answer again for the same request.
    expect(runner.requests[1].args.slice(0, 4)).toEqual(["--temp", "0.3", "-s", "7"]);
    // The first request carries the layout draft of the same lines for the program to check;
    // the warmer retry wants an answer unlike the likely one and carries none.
    expect(runner.requests[0].draft).toBe(layoutDraft(EXAMPLE_LINES).answer);
    expect(runner.requests[1]).not.toHaveProperty("draft");
    expect({ ...runner.requests[1], args: [] }).toEqual({ ...runner.requests[0], args: [], draft: undefined });
  });

  it("treats a runner failure like a rejected answer", async () => {
    const runner = scriptedRunner(new Error("The model is not installed"), EXAMPLE_ANSWER);
    await expect(structureCapture(EXAMPLE_LINES, "linux", model, runner.run)).resolves.toMatchObject({
      meta: { blockCount: 8 },
    });
    expect(runner.requests).toHaveLength(2);
  });

  it("gives up after two failures, keeping the second failure as the cause", async () => {
    const runner = scriptedRunner("not json", UNACCOUNTED);
    const error = await failure(structureCapture(EXAMPLE_LINES, "linux", model, runner.run));
    expect(error).toBeInstanceOf(StructureFailedError);
    expect(error).toMatchObject({
      name: "StructureFailedError",
      message: "Couldn't structure this capture. Nothing was copied.",
    });
    const cause = (error as StructureFailedError).cause;
    expect(cause).toBeInstanceOf(StructureError);
    expect(cause).toMatchObject({ code: "line_unaccounted", message: "Line 14 was neither used nor dropped" });
    expect(runner.requests).toHaveLength(2);
  });

  it("keeps a host rejection string as the cause", async () => {
    const runner = scriptedRunner(UNACCOUNTED, UNACCOUNTED);
    const rejecting = async (request: ModelRequest): Promise<string> => {
      await runner.run(request);
      throw "The model run took too long";
    };
    const error = await failure(structureCapture(EXAMPLE_LINES, "linux", model, rejecting));
    expect((error as StructureFailedError).cause).toBe("The model run took too long");
  });

  it("stamps the time structuring began", async () => {
    const before = Date.now();
    const part = await structureCapture(EXAMPLE_LINES, "windows", model, scriptedRunner(EXAMPLE_ANSWER).run);
    const stamped = Date.parse(part.meta.capturedAt);
    expect(part.meta.capturedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(stamped).toBeGreaterThanOrEqual(before);
    expect(stamped).toBeLessThanOrEqual(Date.now());
    expect(part.meta.os).toBe("windows");
  });

  it("sends every input line in one request", async () => {
    const lines: InputLine[] = EXAMPLE_LINES.slice(0, 3);
    const runner = scriptedRunner("{", "{");
    await failure(structureCapture(lines, "linux", model, runner.run));
    expect(runner.requests[0].prompt).toContain('LINES (3 lines):\n{"id":0,');
    expect(runner.requests[0].schema.match(/"id":\{"const":\d+\}/g)).toEqual(['"id":{"const":0}', '"id":{"const":1}', '"id":{"const":2}']);
  });
});
