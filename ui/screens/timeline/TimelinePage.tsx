// The main window's "Captures" page: every saved entry, newest first, grouped by day, with
// search, the pinned filter, a multiple selection, a preview of the selection in any format
// and version, copying, pinning, and deletion with undo.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { KeyCaps } from "../../components/KeyCaps";
import { isModalOpen } from "../../components/modalState";
import { SegmentedControl } from "../../components/SegmentedControl";
import { StateMessage } from "../../components/StateMessage";
import { CaptureList, rowId } from "./CaptureList";
import { hostTimelineDeps, type TimelineDeps } from "./deps";
import { DetailPane } from "./DetailPane";
import { inListOrder, type ClickModifiers } from "./selection";
import { selectionKey, TimelineController, type ShowFilter, type TimelineState } from "./timelineController";
import { afterNextPaint, logTiming, since } from "./timing";
import "./timeline.css";

interface Props {
  /** The route's error: why a capture did not start. */
  banner: string | null;
  onDismissBanner: () => void;
  /** The entry the route names, to select. */
  select?: number | null;
  /** The system word, for key caps. */
  os?: string;
  deps?: Partial<TimelineDeps>;
}

const SHOW_OPTIONS = [
  { value: "all", label: "All" },
  { value: "pinned", label: "Pinned" },
] as const;

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

/** Fields where keys type or choose rather than act on the page. */
function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.matches("input, textarea, select, [contenteditable]:not([contenteditable='false'])");
}

function EmptyState({ state, os, controller }: { state: TimelineState; os: string; controller: TimelineController }) {
  if (state.search !== "") {
    const where = state.show === "pinned" ? "pinned" : "you've captured";
    return (
      <StateMessage
        icon="search"
        headline="No matches"
        sentence={`Nothing ${where} contains “${state.search}”.`}
        primary={{ label: "Clear search", onPress: () => controller.setSearch("") }}
      />
    );
  }
  if (state.show === "pinned") {
    return (
      <StateMessage
        icon="pin"
        headline="Nothing pinned yet"
        sentence="Pin a capture to keep it, whatever your retention setting."
        primary={{ label: "Show all", onPress: () => controller.setShow("all") }}
      />
    );
  }
  return (
    <StateMessage
      headline="Nothing captured yet"
      sentence="Drag over any text on your screen and it'll be on your clipboard, and here."
      primary={{ label: "Capture text", onPress: () => controller.startCapture() }}
      after={
        state.shortcut && (
          <span className="state-keys">
            {"or press "}
            <KeyCaps accel={state.shortcut} os={os} />
          </span>
        )
      }
    />
  );
}

export function TimelinePage({ banner, onDismissBanner, select = null, os = "windows", deps }: Props) {
  // Fixed for the life of the page: a new route builds a new page.
  const [services] = useState<TimelineDeps>(() => ({ ...hostTimelineDeps, ...deps }));
  const [controller] = useState(() => new TimelineController(services, select));
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const searchField = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const now = state.loadedAt;
  // For the debug log: when the page was built (on the route change), and when the search last changed.
  const [builtAt] = useState(() => performance.now());
  const searchChangedAt = useRef<number | null>(null);
  const firstPaintLogged = useRef(false);

  useEffect(() => {
    void controller.start().catch(services.report);
    const reload = () => void controller.reload().catch(services.report);
    const stop = services.onCapturesChanged(reload);
    window.addEventListener("focus", reload);
    return () => {
      stop();
      window.removeEventListener("focus", reload);
      controller.stop();
    };
  }, [controller, services]);

  // A later route naming another entry selects it alone.
  const firstSelect = useRef(select);
  useEffect(() => {
    if (select === firstSelect.current) return;
    firstSelect.current = select;
    if (select !== null) controller.selectOnly(select);
  }, [controller, select]);

  useLayoutEffect(() => {
    // (Page-like test environments draw nothing and have no scrolling.)
    if (state.reveal) document.getElementById(rowId(state.reveal.id))?.scrollIntoView?.({ block: "nearest" });
  }, [state.reveal]);

  // How long a list takes to reach the screen, for the debug log. (Asked for in the layout
  // phase, before the list asks to draw its remaining rows after the same frame.)
  useLayoutEffect(() => {
    if (!state.items) return;
    const count = state.items.length;
    const changedAt = searchChangedAt.current;
    searchChangedAt.current = null;
    const first = !firstPaintLogged.current;
    firstPaintLogged.current = true;
    afterNextPaint(() => {
      if (first) logTiming(`first list painted ${since(builtAt)} ms after the page was built (${count} entries)`);
      if (changedAt !== null) logTiming(`list updated ${since(changedAt)} ms after the search changed (${count} entries)`);
    });
  }, [state.items, builtAt]);

  const copy = useCallback(() => void controller.copy().catch(services.report), [controller, services]);
  const remove = useCallback(() => void controller.deleteSelection().catch(services.report), [controller, services]);
  const pin = useCallback(() => void controller.togglePin().catch(services.report), [controller, services]);
  const pick = useCallback(
    (id: number, modifiers: ClickModifiers) => {
      controller.clickRow(id, modifiers);
      list.current?.focus({ preventScroll: true });
    },
    [controller],
  );

  // Keys for the whole page; none act while a confirmation sheet is open.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isModalOpen()) return;
      const command = (event.ctrlKey || event.metaKey) && !event.altKey;
      const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
      if (command && key === "f") {
        event.preventDefault();
        searchField.current?.focus();
        searchField.current?.select();
        return;
      }
      if (event.target === searchField.current) {
        if (key === "Escape") {
          event.preventDefault();
          controller.setSearch("");
          list.current?.focus();
        } else if (key === "ArrowDown") {
          event.preventDefault();
          list.current?.focus();
        }
        return;
      }
      if (isTextField(event.target)) return;
      if ((key === "ArrowDown" || key === "ArrowUp") && !command && !event.altKey) {
        event.preventDefault();
        controller.step(key === "ArrowDown" ? 1 : -1);
      } else if (command && key === "c") {
        if (hasTextSelection()) return;
        event.preventDefault();
        copy();
      } else if (command && key === "a") {
        event.preventDefault();
        controller.selectAll();
      } else if ((key === "Delete" || key === "Backspace") && controller.getState().selected.length > 0) {
        event.preventDefault();
        remove();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [controller, copy, remove]);

  const items = state.items;
  const selectedItems = useMemo(() => {
    const chosen = new Set(state.selected);
    return (items ?? []).filter((item) => chosen.has(item.id));
  }, [items, state.selected]);
  const previewKey = useMemo(
    () => selectionKey(inListOrder(state.selected, (items ?? []).map((item) => item.id))),
    [items, state.selected],
  );
  const empty = items !== null && items.length === 0 && state.loadError === null;

  return (
    <div className="timeline-page">
      <header className="timeline-header" data-drag-region="">
        <h1>Captures</h1>
        <SegmentedControl
          label="Show"
          options={SHOW_OPTIONS}
          value={state.show}
          onChange={(show: ShowFilter) => controller.setShow(show)}
        />
        <label className="search-field">
          <Icon name="search" className="search-icon" />
          <input
            ref={searchField}
            type="search"
            placeholder="Search"
            aria-label="Search captured text"
            value={state.search}
            spellCheck={false}
            onChange={(event) => {
              searchChangedAt.current = performance.now();
              controller.setSearch(event.target.value);
            }}
          />
        </label>
      </header>

      {(banner || state.loadError) && (
        <div className="timeline-banners">
          {banner && (
            <Banner onDismiss={onDismissBanner}>
              <strong>Capture didn't start.</strong> {banner}
            </Banner>
          )}
          {state.loadError && <Banner>{state.loadError}</Banner>}
        </div>
      )}

      {empty ? (
        <div className="timeline-empty">
          <EmptyState state={state} os={os} controller={controller} />
        </div>
      ) : (
        items !== null && (
          <div className="timeline-split">
            <CaptureList
              ref={list}
              items={items}
              selected={state.selected}
              now={now}
              revealId={state.reveal?.id ?? null}
              onPick={pick}
            />
            <DetailPane
              items={selectedItems}
              preview={state.preview}
              previewKey={previewKey}
              previewError={state.previewError}
              format={state.format}
              version={state.version}
              os={os}
              now={now}
              onFormat={(format) => controller.setFormat(format)}
              onVersion={(version) => controller.setVersion(version)}
              onCopy={copy}
              onPin={pin}
              onDelete={remove}
            />
          </div>
        )
      )}
    </div>
  );
}
