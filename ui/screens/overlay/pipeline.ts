// One region from the overlay to the clipboard: remember it, have the host cut and read
// it, structure the lines, then either hand the part to the collect session or save it,
// copy it (unless cleaners will run first in the panel) and open the result panel. With the
// disk full the text is copied all the same, and the overlay says it could not be kept.
// A single capture with "copy at once" on and no cleaners saves and copies the layout
// draft instead, with no model to wait for, and hands the model's check of it to the
// background page; without a ready model the draft is all there is.
import type { CaptureMode } from "../../shared/hostTypes";
import { errorText } from "../../shared/errorText";
import { copyCaptures } from "../../render/copyCaptures";
import { getCapture, saveCapture } from "../../store/captures";
import { databaseProblemOf, isDiskFull } from "../../store/database";
import { readSettings, writeSetting, type LastAutoCopy, type LastRegion } from "../../store/settings";
import { makePart } from "../../structuring/counts";
import { NoTextError, StructureFailedError } from "../../structuring/errors";
import { toInputLines } from "../../structuring/inputLines";
import { layoutDraft, linesAsParagraphs } from "../../structuring/layoutDraft";
import { structureCapture, type ModelIdentity } from "../../structuring/structureLines";
import type { InputLine, Part } from "../../shared/types";
import type { LayoutCheckRequest } from "../engine/layoutCheck";
import type { OverlayDeps } from "./deps";
import { clipToView, isLargeEnough, type Selection, type View } from "./geometry";
import { NO_MODEL_HEADLINE, NO_MODEL_SENTENCE, NOTE_TOO_SMALL } from "./overlayState";

/** The selection to read (the part of it on the page), or the note that replaces the hint. */
export function selectionToRead(selection: Selection, view: View): { selection: Selection } | { note: string } {
  const onPage = clipToView(selection, view);
  return isLargeEnough(onPage) ? { selection: onPage } : { note: NOTE_TOO_SMALL };
}

export interface PipelineFailure {
  headline: string;
  sentence: string;
}

/** The error card when a read area could not be handed to the collect session. */
export const HAND_OVER_FAILURE: PipelineFailure = {
  headline: "Couldn't add this area",
  sentence: "The collect session was closed before the area arrived. Nothing was added.",
};

/** The card when the text was copied but the disk had no room to keep it. */
export const COPIED_NOT_KEPT: PipelineFailure = {
  headline: "Copied, but not kept",
  sentence: "The text is on the clipboard, but it couldn't be kept in your captures because the disk is full.",
};

/** The card when the disk had no room and the chosen cleaners could not run before a copy. */
export const NOT_KEPT_NOT_CLEANED: PipelineFailure = {
  headline: "Couldn't keep this capture",
  sentence: "The disk is full, so the capture couldn't be kept and your cleaners couldn't run. Nothing was copied.",
};

/**
 * The error card's texts for a failure of the pipeline. Failures are told apart by their
 * class, never by their text: a host message that happens to read like one of these is
 * still a host failure and is shown as it is.
 */
export function pipelineFailure(failure: unknown): PipelineFailure {
  if (failure instanceof NoTextError) {
    return {
      headline: "No text found here",
      sentence: "Try a larger area, or one where the text is sharper. Nothing was copied.",
    };
  }
  if (failure instanceof StructureFailedError) {
    return {
      headline: "Couldn't lay this out",
      sentence:
        "The text was read but its layout didn't check out twice in a row. Try a smaller area. Nothing was copied.",
    };
  }
  // The database is out of use as a whole (it cannot be opened, or only read): the
  // reading was not at fault, and the main window says more.
  const problem = databaseProblemOf(failure);
  if (problem) {
    return { headline: "Couldn't save this capture", sentence: `${problem.message.replace(/\.$/, "")}. Nothing was copied.` };
  }
  return { headline: "Couldn't read this area", sentence: errorText(failure) };
}

/** Host commands reject with their message; an error object here is a fault of the page. */
function isUnexpected(failure: unknown): boolean {
  return (
    failure instanceof Error &&
    !(failure instanceof NoTextError) &&
    !(failure instanceof StructureFailedError) &&
    databaseProblemOf(failure) === null &&
    !isDiskFull(failure)
  );
}

/** Runs a write whose loss costs only a convenience (the remembered region) when the disk is full. */
async function unlessDiskFull(write: () => Promise<void>): Promise<void> {
  try {
    await write();
  } catch (failure) {
    if (!isDiskFull(failure)) throw failure;
  }
}

/** What a draft part records as its structurer when no model is ready to check it. */
export const DRAFT_STRUCTURER: ModelIdentity = { id: "layout-draft", version: "1" };

/**
 * The layout draft of the lines as a part; it never fails on lines that exist. The draft
 * drops short lines at the edges as chrome, which in a small area may be all of them; the
 * user dragged over that text to have it, so then every line is kept.
 */
function draftPart(lines: readonly InputLine[], os: string, model: ModelIdentity | null): Part {
  if (lines.length === 0) throw new NoTextError();
  const structurer = model ?? DRAFT_STRUCTURER;
  const { blocks } = layoutDraft(lines);
  return makePart(blocks.length > 0 ? blocks : linesAsParagraphs(lines).blocks, {
    capturedAt: new Date().toISOString(),
    os,
    modelId: structurer.id,
    modelVersion: structurer.version,
  });
}

/** The card when no model is ready and the settings ask for its layout before copying. */
const MODEL_NEEDED: PipelineFailure = { headline: NO_MODEL_HEADLINE, sentence: NO_MODEL_SENTENCE };

/**
 * Reads a selection already checked by `selectionToRead`, structuring it with the model the
 * overlay found ready when it opened (null: none was ready, so only the draft can be
 * copied). Resolves with null once the region has gone where it belongs (the overlay is
 * then closed by itself or by the host), or with the texts of the failure to show.
 */
export async function runPipeline(
  selection: Selection,
  view: View,
  mode: CaptureMode,
  model: ModelIdentity | null,
  deps: OverlayDeps,
): Promise<PipelineFailure | null> {
  try {
    const [info, db] = await Promise.all([deps.host.appInfo(), deps.openDatabase()]);
    const { x, y, w, h } = selection;
    const region: LastRegion = { x, y, w, h, viewW: view.width, viewH: view.height };
    await unlessDiskFull(() => writeSetting(db, "lastRegion", JSON.stringify(region)));
    const recognised = await deps.host.captureSelection({ x, y, w, h, viewWidth: view.width });
    const lines = toInputLines(recognised.lines);
    // The draft goes first only where it is copied at once: not into a collect session,
    // and not before cleaners, which need the model's layout to work on anyway.
    const settings = mode === "collect" ? null : await readSettings(db, info.os);
    const draftFirst = settings !== null && settings.copyAtOnce && settings.cleaners.length === 0;
    if (!draftFirst && model === null) return MODEL_NEEDED;
    const part =
      draftFirst || model === null
        ? draftPart(lines, info.os, model)
        : await structureCapture(lines, info.os, model, deps.runModel);

    if (mode === "collect" || settings === null) {
      // The area exists only in this page until the session has it: a hand-over that did
      // not arrive keeps the overlay open with its error, never closes as if it worked.
      try {
        await deps.sendToCollect(part);
      } catch {
        return HAND_OVER_FAILURE;
      }
      await deps.host.closeOverlay();
      return null;
    }

    let id: number;
    try {
      id = await saveCapture(db, [part], settings.defaultFormat);
    } catch (failure) {
      if (!isDiskFull(failure)) throw failure;
      // Nothing was kept, so no panel can show it; the text the user asked for is copied
      // all the same, unless cleaners were to run on it first. A panel still open for an
      // earlier capture would come back saying what it copied then: it goes.
      await deps.host.closeWindow("panel");
      if (settings.cleaners.length > 0) return NOT_KEPT_NOT_CLEANED;
      const copy = await copyCaptures([{ parts: [part], cleaned: null }], settings.defaultFormat, "cleaned", deps.clipboard);
      return copy.copied ? COPIED_NOT_KEPT : { headline: COPIED_NOT_KEPT.headline, sentence: `${copy.message}. Nothing was copied.` };
    }
    let autoCopy: LastAutoCopy;
    let copiedWrite: number | null = null;
    if (settings.cleaners.length > 0) {
      autoCopy = { id, auto: "cleaning", message: null };
    } else {
      const saved = await getCapture(db, id);
      if (!saved) {
        autoCopy = { id, auto: "error", message: null };
      } else {
        const copy = await copyCaptures([saved], settings.defaultFormat, "cleaned", deps.clipboard);
        const copied = draftFirst ? (model ? "draft" : "draft-only") : "copied";
        autoCopy = copy.copied ? { id, auto: copied, message: null } : { id, auto: copy.reason, message: copy.message };
        // Which copy the clipboard holds now: the check copies its layout only over this one.
        if (copy.copied && draftFirst && model) copiedWrite = await deps.clipboardHeldWrite().catch(() => null);
      }
    }
    await writeSetting(db, "lastAutoCopy", JSON.stringify(autoCopy));
    if (draftFirst && model) {
      const request: LayoutCheckRequest = {
        id,
        lines,
        draft: part,
        os: info.os,
        model: { id: model.id, version: model.version },
        format: settings.defaultFormat,
        copied: copiedWrite,
      };
      // The background page is always there; should it not be, the draft simply stays.
      const handed = await deps.requestLayoutCheck(request).catch(() => false);
      if (!handed) await writeSetting(db, "layoutCheck", JSON.stringify({ id, outcome: "failed" }));
    }
    deps.capturesChanged();
    await deps.host.showPanel(id, selection);
    return null;
  } catch (failure) {
    if (isUnexpected(failure)) deps.report(failure);
    return pipelineFailure(failure);
  }
}
