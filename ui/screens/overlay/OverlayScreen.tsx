import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type PointerEvent as ReactPointerEvent,
} from "react";
import type { CaptureMode } from "../../shared/hostTypes";
import { keepFocusInside } from "../../components/keepFocusInside";
import { KeyCaps } from "../../components/KeyCaps";
import { Spinner } from "../../components/Spinner";
import { StateMessage } from "../../components/StateMessage";
import type { ModelIdentity } from "../../structuring/structureLines";
import { hostOverlayDeps, type OverlayDeps } from "./deps";
import { labelPlace, rectBetween, sizeText, type Point, type Selection, type View } from "./geometry";
import { keyAction } from "./keys";
import { ModelClock } from "./modelClock";
import { openOverlay } from "./opening";
import {
  HINT_COLLECT,
  HINT_SINGLE,
  NO_MODEL_HEADLINE,
  NO_MODEL_SENTENCE,
  SCREEN_LABEL,
  workingText,
  type OverlayState,
} from "./overlayState";
import { runPipeline, selectionToRead } from "./pipeline";
import "./overlay.css";

interface Props {
  mode: CaptureMode;
  deps?: OverlayDeps;
}

const pageView = (): View => ({ width: window.innerWidth, height: window.innerHeight });
const ignore = () => undefined;

/** The label's working text; only it re-renders as the seconds go by. */
function WorkingLabel({ clock }: { clock: ModelClock }) {
  const seconds = useSyncExternalStore(clock.subscribe, clock.getSnapshot);
  return (
    <>
      <Spinner />
      {` ${workingText(seconds)}`}
    </>
  );
}

/** The frozen screen on which the user picks the area to read. */
export function OverlayScreen({ mode, deps = hostOverlayDeps }: Props) {
  const [state, setStateValue] = useState<OverlayState>({ name: "checking" });
  const [selection, setSelectionValue] = useState<Selection | null>(null);
  const [os, setOs] = useState("");
  const [shotUrl, setShotUrl] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const [pointer, setPointer] = useState<Point | null>(null);

  // The keyboard listener and the pipeline read the latest values, not those of a render.
  const stateRef = useRef(state);
  const selectionRef = useRef(selection);
  const dragStart = useRef<Point | null>(null);
  // The ready model found on opening (null: none, the draft is copied alone); every reading
  // of this page structures with it. Nothing until the page may read.
  const model = useRef<{ found: ModelIdentity | null } | null>(null);
  const live = useRef(true);
  const clock = useMemo(() => new ModelClock(deps.ticker), [deps.ticker]);
  useEffect(() => () => clock.stop(), [clock]);
  // A card takes the keyboard at once: Enter presses its first button, Tab moves on.
  const card = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (state.name === "error" || state.name === "no-model") card.current?.querySelector("button")?.focus();
  }, [state]);

  const setState = useCallback((next: OverlayState) => {
    stateRef.current = next;
    setStateValue(next);
  }, []);
  const setSelection = useCallback((next: Selection | null) => {
    selectionRef.current = next;
    setSelectionValue(next);
  }, []);

  const read = useCallback(
    async (chosen: Selection) => {
      const readWith = model.current;
      if (stateRef.current.name === "working" || !readWith) return;
      const view = pageView();
      const checked = selectionToRead(chosen, view);
      dragStart.current = null;
      setDragging(false);
      if ("note" in checked) {
        setSelection(null);
        setState({ name: "select", note: checked.note });
        return;
      }
      setSelection(checked.selection);
      setState({ name: "working" });
      const timedDeps = { ...deps, runModel: clock.timed(deps.runModel) };
      const failure = await runPipeline(checked.selection, view, mode, readWith.found, timedDeps);
      if (live.current && failure) setState({ name: "error", ...failure });
    },
    [clock, deps, mode, setSelection, setState],
  );

  useEffect(() => {
    live.current = true;
    let active = true;
    let url: string | null = null;
    void openOverlay(mode, pageView(), deps).then(async (opening) => {
      if (!active) return;
      if (opening.screenshot) {
        url = URL.createObjectURL(opening.screenshot);
        // The host shows the dimmed picture until the page draws it: the page's own picture
        // and dim layer appear together, in one frame, once the picture is decoded. One that
        // cannot be decoded is shown all the same (the host's stays under it).
        await deps.decodePicture(url).catch(ignore);
        if (!active) return;
        setShotUrl(url);
      }
      setOs(opening.os);
      model.current = opening.model === undefined ? null : { found: opening.model };
      if (opening.state.name === "working" && opening.selection) {
        setState({ name: "select" });
        void read(opening.selection);
      } else {
        setState(opening.state);
      }
    });
    return () => {
      active = false;
      live.current = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [deps, mode, read, setState]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // A card's buttons are all there is to reach: Tab goes round them.
      if (event.key === "Tab" && card.current) keepFocusInside(event, card.current);
      const action = keyAction(event, stateRef.current.name, selectionRef.current, pageView());
      if (!action) return;
      if (action.kind === "close") {
        void deps.host.closeOverlay().catch(ignore);
      } else if (action.kind === "select") {
        event.preventDefault();
        setSelection(action.selection);
      } else {
        event.preventDefault();
        void read(action.selection);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [deps, read, setSelection]);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || stateRef.current.name === "working") return;
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // The pointer is already gone; the drag still follows the events that arrive.
    }
    const start = { x: event.clientX, y: event.clientY };
    dragStart.current = start;
    setDragging(true);
    setSelection({ ...start, w: 0, h: 0 });
    const current = stateRef.current;
    if (current.name === "select" && current.note !== undefined) setState({ name: "select" });
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const at = { x: event.clientX, y: event.clientY };
    setPointer(at);
    if (dragStart.current && stateRef.current.name !== "working") setSelection(rectBetween(dragStart.current, at));
  };

  const onPointerUp = () => {
    if (!dragStart.current) return;
    dragStart.current = null;
    setDragging(false);
    const chosen = selectionRef.current;
    if (stateRef.current.name === "select" && chosen) void read(chosen);
  };

  const onPointerCancel = () => {
    dragStart.current = null;
    setDragging(false);
  };

  const close = () => void deps.host.closeOverlay().catch(ignore);
  const tryAgain = () => {
    void deps.host.startCapture(mode === "repeat" ? "single" : mode).catch(close);
  };
  const setUp = () => {
    void deps.host.openMain("welcome").catch(ignore).finally(close);
  };

  const view = pageView();
  const working = state.name === "working";
  const showSelection = selection !== null && (state.name === "select" || working);
  const showLabel = showSelection && (working || selection.w > 0);
  const label = showSelection ? labelPlace(selection, view) : null;
  const showGuides = state.name === "select" && !showSelection && pointer !== null;
  // Without a selection the picture itself is darkened rather than covered by a dim layer:
  // a layer drawn a frame before the picture would darken the host's dimmed picture twice.
  const dimPicture = !showSelection && state.name !== "checking";

  return (
    <div className="overlay" aria-busy={state.name === "checking" || working || undefined}>
      <div
        className={dragging ? "overlay-surface is-dragging" : "overlay-surface"}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerCancel}
        onPointerLeave={() => setPointer(null)}
      >
        {shotUrl && (
          <img
            className={dimPicture ? "overlay-shot is-dimmed" : "overlay-shot"}
            src={shotUrl}
            alt={SCREEN_LABEL}
            draggable={false}
          />
        )}
        {showSelection ? (
          <div
            className={working ? "overlay-selection is-working" : "overlay-selection"}
            data-testid="selection"
            style={{ left: selection.x, top: selection.y, width: selection.w, height: selection.h }}
          >
            {working ? (
              <div className="overlay-scan" aria-hidden="true" />
            ) : (
              <>
                <span className="overlay-handle is-nw" aria-hidden="true" />
                <span className="overlay-handle is-ne" aria-hidden="true" />
                <span className="overlay-handle is-sw" aria-hidden="true" />
                <span className="overlay-handle is-se" aria-hidden="true" />
              </>
            )}
          </div>
        ) : (
          !shotUrl && state.name !== "checking" && <div className="overlay-dim" />
        )}
        {showGuides && (
          <>
            <div className="overlay-guide is-horizontal" style={{ top: pointer.y }} aria-hidden="true" />
            <div className="overlay-guide is-vertical" style={{ left: pointer.x }} aria-hidden="true" />
          </>
        )}
        {showLabel && label && (
          <div className="overlay-label" style={{ left: label.centreX, top: label.top }}>
            {working ? <WorkingLabel clock={clock} /> : sizeText(selection)}
          </div>
        )}
        {state.name === "select" && !dragging && (
          <div className={selection ? "overlay-hint is-faded" : "overlay-hint"}>
            <span>{state.note ?? (mode === "collect" ? HINT_COLLECT : HINT_SINGLE)}</span>
            <span className="overlay-hint-separator" aria-hidden="true" />
            <KeyCaps accel="Escape" os={os} />
            <span>{" cancel"}</span>
          </div>
        )}
      </div>
      {state.name === "no-model" && (
        <div className="overlay-card-layer">
          <div className="overlay-card" ref={card}>
            <StateMessage
              role="alert"
              icon="download"
              headline={NO_MODEL_HEADLINE}
              sentence={NO_MODEL_SENTENCE}
              primary={{ label: "Set it up", onPress: setUp }}
              more={[{ label: "Not now", onPress: close }]}
            />
          </div>
        </div>
      )}
      {state.name === "error" && (
        <div className="overlay-card-layer">
          <div className="overlay-card" ref={card}>
            <StateMessage
              role="alert"
              headline={state.headline}
              sentence={state.sentence}
              primary={{ label: "Try again", onPress: tryAgain }}
              more={[{ label: "Close", onPress: close }]}
            />
          </div>
        </div>
      )}
    </div>
  );
}
