// What the overlay does when it opens: check the model (once per capture: the pipeline
// structures with the model found here), fetch the frozen screenshot and, for "Capture
// Same Area Again", bring back the remembered region if it still fits.
import type { CaptureMode } from "../../shared/hostTypes";
import { errorText } from "../../shared/errorText";
import { readLastRegion } from "../../store/settings";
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
  /** The ready model the capture is structured with; absent when the page cannot read. */
  model?: ModelIdentity;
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
    if (status.state !== "ready") return { os, state: { name: "no-model" }, screenshot, selection: null };
    const model: ModelIdentity = { id: status.id, version: status.version };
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
