// What the overlay needs from outside itself: the host's commands, the window's database,
// the model, the clipboard, the events and the page's clock. The screen uses the real
// ones; tests pass their own.
import { emitChange } from "../../bridge/changes";
import { hostClipboard } from "../../bridge/clipboard";
import { host } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { emitTo } from "../../bridge/events";
import { openDatabase } from "../../bridge/hostDatabase";
import type { ClipboardWriter } from "../../render/copyCaptures";
import type { Part } from "../../shared/types";
import type { Database } from "../../store/database";
import type { ModelRunner } from "../../structuring/modelRequest";
import { LAYOUT_CHECK_EVENT, type LayoutCheckRequest } from "../engine/layoutCheck";
import type { Ticker } from "./modelClock";

export type OverlayHost = Pick<
  typeof host,
  | "appInfo"
  | "modelStatus"
  | "getScreenshot"
  | "captureSelection"
  | "closeOverlay"
  | "startCapture"
  | "openMain"
  | "showPanel"
  | "closeWindow"
>;

export interface OverlayDeps {
  host: OverlayHost;
  openDatabase: () => Promise<Database>;
  /** Runs structuring requests: the host's model program in the product. */
  runModel: ModelRunner;
  clipboard: ClipboardWriter;
  /** The number of our copy that the clipboard still holds; null once anything else was copied. */
  clipboardHeldWrite: () => Promise<number | null>;
  /**
   * Hands the model's check of a copied layout draft to the background page, which
   * outlives this one; resolves with whether that page was there to take it.
   */
  requestLayoutCheck: (request: LayoutCheckRequest) => Promise<boolean>;
  /** Hands one read region to the open collect session; rejects when it did not arrive. */
  sendToCollect: (part: Part) => Promise<void>;
  /** Tells every window that the timeline changed. */
  capturesChanged: () => void;
  /** Passes a failure nobody expected on to error reporting. */
  report: (reason: unknown) => void;
  /** Counts the seconds of a model request on the working label. */
  ticker: Ticker;
  /**
   * Settles once the picture at this address is decoded, so that it is drawn in the same
   * frame as the dim layer over it; rejects when it cannot be decoded.
   */
  decodePicture: (url: string) => Promise<void>;
}

/** The collect window was gone when a read region was handed to it. */
export class CollectClosedError extends Error {
  override name = "CollectClosedError";
  constructor() {
    super("The collect window is closed");
  }
}

export const hostOverlayDeps: OverlayDeps = {
  host,
  openDatabase,
  runModel: host.runLlama,
  clipboard: hostClipboard,
  clipboardHeldWrite: () => host.clipboardHeldWrite(),
  requestLayoutCheck: (request) => emitTo("engine", LAYOUT_CHECK_EVENT, request),
  sendToCollect: async (part) => {
    if (!(await emitTo("collect", "collect-region", part))) throw new CollectClosedError();
  },
  capturesChanged: () => emitChange("captures-changed"),
  report: reportError,
  decodePicture: async (url) => {
    const picture = new Image();
    picture.src = url;
    await picture.decode();
  },
  ticker: {
    now: () => performance.now(),
    every: (tick, periodMs) => {
      const handle = setInterval(tick, periodMs);
      return () => clearInterval(handle);
    },
  },
};
