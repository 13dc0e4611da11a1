// The model's check of a layout draft that a capture copied at once. The overlay saves the
// draft, copies it and hands the check here, to the background page, which outlives the
// result panel: a check still finishes, and the timeline still gets the better layout,
// when the panel is closed or replaced by the next capture's. Checks run one after another.
// The checked layout replaces the draft in the entry; it goes to the clipboard only while
// the clipboard still holds the draft's copy, so a later copy by the user or another
// program is never overwritten.
import type { ClipboardWriter } from "../../render/copyCaptures";
import { copyCaptures } from "../../render/copyCaptures";
import { renderParts } from "../../render/renderParts";
import type { FormatId, InputLine, Part } from "../../shared/types";
import { getCapture, replaceParts } from "../../store/captures";
import type { Database } from "../../store/database";
import { writeSetting, type LayoutCheck, type LayoutCheckOutcome } from "../../store/settings";
import type { ModelRunner } from "../../structuring/modelRequest";
import { structureCapture, type ModelIdentity } from "../../structuring/structureLines";

/** The event that hands a check to the background page, and the one that tells its end. */
export const LAYOUT_CHECK_EVENT = "layout-check";
export const LAYOUT_CHECKED_EVENT = "layout-checked";

/** What the overlay hands over with a copied draft. */
export interface LayoutCheckRequest {
  /** The entry that holds the draft. */
  id: number;
  /** The recognised lines, all of them: the draft may have dropped some as chrome. */
  lines: InputLine[];
  /** The draft part as saved, to tell whether the entry changed meanwhile. */
  draft: Part;
  os: string;
  model: ModelIdentity;
  /** The format the draft was copied in. */
  format: FormatId;
  /** The clipboard's number for the draft's copy; null when the draft was not copied. */
  copied: number | null;
}

export interface LayoutCheckDeps {
  openDatabase: () => Promise<Database>;
  runModel: ModelRunner;
  clipboard: ClipboardWriter;
  /** The number of our copy that the clipboard still holds, or null (see the host's command). */
  heldWrite: () => Promise<number | null>;
  capturesChanged: () => void;
  /** Tells the windows how the check ended. */
  announce: (check: LayoutCheck) => void;
  report: (reason: unknown) => void;
}

const sameParts = (a: readonly Part[], b: readonly Part[]) => JSON.stringify(a) === JSON.stringify(b);

function renderedText(parts: readonly Part[], format: FormatId): string {
  const rendered = renderParts(parts, format);
  return `${rendered.text}\u0000${rendered.html ?? ""}`;
}

async function stillHeld(deps: LayoutCheckDeps, copied: number | null): Promise<boolean> {
  if (copied === null) return false;
  try {
    return (await deps.heldWrite()) === copied;
  } catch {
    // Without an answer the clipboard may hold anything: leave it alone.
    return false;
  }
}

/**
 * Runs one check to its end and says how it ended. The answer goes through the usual
 * request, validation and retry; nothing here throws.
 */
export async function checkLayout(request: LayoutCheckRequest, deps: LayoutCheckDeps): Promise<LayoutCheckOutcome> {
  let checked: Part;
  try {
    checked = await structureCapture(request.lines, request.os, request.model, deps.runModel);
  } catch {
    // Two answers failed (or the model could not run): the draft stays, as copied.
    return "failed";
  }
  // A layout that keeps none of the text the user dragged over is no better layout of it.
  if (checked.blocks.length === 0 && request.draft.blocks.length > 0) return "failed";
  // The layout is the model's; the capture's moment stays the draft's.
  checked = { ...checked, meta: { ...checked.meta, capturedAt: request.draft.meta.capturedAt } };
  const db = await deps.openDatabase();
  const entry = await getCapture(db, request.id);
  // Deleted, cleaned or otherwise rewritten since: what the user did wins.
  if (!entry || entry.cleaned !== null || !sameParts(entry.parts, [request.draft])) return "skipped";
  await replaceParts(db, request.id, [checked], entry.format);
  deps.capturesChanged();
  if (renderedText([checked], request.format) === renderedText([request.draft], request.format)) return "same";
  if (!(await stillHeld(deps, request.copied))) return "kept";
  const copy = await copyCaptures([{ parts: [checked], cleaned: null }], request.format, "cleaned", deps.clipboard);
  return copy.copied ? "copied" : "kept";
}

/** Runs checks one at a time, in the order asked; each ends by storing and telling its outcome. */
export class LayoutChecker {
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly deps: LayoutCheckDeps) {}

  /** Settles when this check, and every one asked before it, has ended. */
  check(request: LayoutCheckRequest): Promise<void> {
    this.queue = this.queue.then(() => this.run(request));
    return this.queue;
  }

  private async run(request: LayoutCheckRequest): Promise<void> {
    let outcome: LayoutCheckOutcome;
    try {
      outcome = await checkLayout(request, this.deps);
    } catch (failure) {
      // The database failed on the way; the draft is what the entry holds.
      this.deps.report(failure);
      outcome = "failed";
    }
    const record: LayoutCheck = { id: request.id, outcome };
    try {
      await writeSetting(await this.deps.openDatabase(), "layoutCheck", JSON.stringify(record));
    } catch (failure) {
      this.deps.report(failure);
    }
    this.deps.announce(record);
  }
}

/** Whether a payload is a check request as the overlay sends it (the event crosses pages). */
export function isLayoutCheckRequest(payload: unknown): payload is LayoutCheckRequest {
  if (typeof payload !== "object" || payload === null) return false;
  const p = payload as Record<string, unknown>;
  const model = p.model as Record<string, unknown> | null | undefined;
  return (
    typeof p.id === "number" &&
    Array.isArray(p.lines) &&
    typeof p.draft === "object" &&
    p.draft !== null &&
    typeof p.os === "string" &&
    typeof model?.id === "string" &&
    typeof model.version === "string" &&
    typeof p.format === "string" &&
    (p.copied === null || typeof p.copied === "number")
  );
}
