// What the overlay does when it opens: check the model (once per capture: the pipeline
// structures with the model found here, or copies the layout draft alone without one), fetch the frozen screenshot and, for "Capture
// Same Area Again", bring back the remembered region if it still fits.
import type { CaptureMode } from "../../shared/hostTypes";
import { errorText } from "../../shared/errorText";
import { readLastRegion, readSettings } from "../../store/settings";
import type { ModelIdentity } from "../../structuring/structureLines";
import type { OverlayDeps } from "./deps";
import { regionFits, type Selection, type View } from "./geometry";
import {
  NOTE_NO_REGION,
  NOTE_OTHER_DISPLAY,
  SCREEN_FAILED_HEADLINE,
  type OverlayState,
} from "./overlayState";

export interface Opening {
  /** The system word for key names; empty when the host did not say. */
  os: string;
  state: Exclude<OverlayState, { name: "checking" }>;
  /** The frozen screenshot, when it could be fetched. */
  screenshot: Blob | null;
  /** The remembered region to read at once (repeat mode, state working). */
  selection: Selection | null;
  /**
   * The ready model the capture is structured with; null when none is ready but the
   * layout draft may be copied alone; absent when the page cannot read.
   */
  model?: ModelIdentity | null;
}

/**
 * Without a ready model a single capture copies its layout draft alone, when the settings
 * copy at once and no cleaners wait for the model; otherwise the model is needed first.
 */
async function draftWithoutModel(mode: CaptureMode, os: string, deps: Pick<OverlayDeps, "openDatabase">): Promise<boolean> {
  if (mode === "collect") return false;
  const settings = await readSettings(await deps.openDatabase(), os);
  return settings.copyAtOnce && settings.cleaners.length === 0;
}

/** Never fails: every failure becomes the state that shows it. */
export async function openOverlay(
  mode: CaptureMode,
  view: View,
  deps: Pick<OverlayDeps, "host" | "openDatabase">,
): Promise<Opening> {
  const os = await deps.host.appInfo().then(
    (info): string => info.os,
    () => "",
  );
  let screenshot: Blob | null = null;
  try {
    const status = await deps.host.modelStatus();
    let model: ModelIdentity | null = null;
    if (status.state === "ready") model = { id: status.id, version: status.version };
    else if (!(await draftWithoutModel(mode, os, deps))) return { os, state: { name: "no-model" }, screenshot, selection: null };
    screenshot = await deps.host.getScreenshot();
    if (mode !== "repeat") return { os, state: { name: "select" }, screenshot, selection: null, model };
    const region = await readLastRegion(await deps.openDatabase());
    if (region && regionFits(region, view)) {
      const { x, y, w, h } = region;
      return { os, state: { name: "working" }, screenshot, selection: { x, y, w, h }, model };
    }
    const note = region ? NOTE_OTHER_DISPLAY : NOTE_NO_REGION;
    return { os, state: { name: "select", note }, screenshot, selection: null, model };
  } catch (failure) {
    return {
      os,
      state: { name: "error", headline: SCREEN_FAILED_HEADLINE, sentence: errorText(failure) },
      screenshot,
      selection: null,
    };
  }
}
