// The collect window: the areas of one collect session in order, with moving, removing,
// the output format, the cleaners, copying everything as one text and discarding.
import { useEffect, useState, useSyncExternalStore } from "react";
import { ConfirmSheet } from "../../components/ConfirmSheet";
import { Icon } from "../../components/Icon";
import { KeyCaps } from "../../components/KeyCaps";
import { isModalOpen } from "../../components/modalState";
import { ToastHost } from "../../components/ToastHost";
import { CleanButton } from "../shared/CleanButton";
import { CleaningStatus } from "../shared/CleaningStatus";
import { CopyButton } from "../shared/CopyButton";
import { FormatTabs } from "../shared/FormatTabs";
import { useCleaningState } from "../shared/useCleaning";
import { areaWord } from "../../render/entryViews";
import { areaView, CollectController } from "./collectController";
import { hostCollectDeps, type CollectDeps } from "./deps";
import "../panel/panel.css";
import "./collect.css";

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

export function CollectWindow({ deps }: { deps?: Partial<CollectDeps> }) {
  const [controller] = useState(() => new CollectController({ ...hostCollectDeps, ...deps }));
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const cleaning = useCleaningState(controller.cleaning);

  useEffect(() => controller.start(), [controller]);

  // Keys for the whole window; the discard sheet takes them while it is open.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isModalOpen()) return;
      if (event.key === "Escape") {
        event.preventDefault();
        void controller.close();
      } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && !hasTextSelection()) {
        event.preventDefault();
        void controller.copyAll();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [controller]);

  if (!state.opened) {
    return (
      <div className="floating-card collect-window" aria-busy="true">
        <ToastHost />
      </div>
    );
  }

  const { parts, format, os } = state;
  const count = parts.length;
  const busy = cleaning.progress !== null;
  const cleanersActive = controller.cleaning.active.length > 0;

  return (
    <section className="floating-card collect-window" aria-label="Collect session">
      <header className="panel-header" data-drag-region="">
        <div className="chip-slot" role="status">
          {count === 0 ? (
            <span key="collecting" className="status-chip tone-idle">
              Collecting
            </span>
          ) : state.unsaved ? (
            <span key={`unsaved:${count}`} className="status-chip tone-warn">
              <Icon name="alert" />
              <span className="status-chip-text">{areaWord(count)} · not saved</span>
            </span>
          ) : (
            <span key={`saved:${count}`} className="status-chip tone-ok">
              <Icon name="check" />
              <span className="status-chip-text">{areaWord(count)} · saved</span>
            </span>
          )}
        </div>
        <div className="panel-actions">
          <CleanButton chosen={cleaning.chosen} onChoose={(list) => controller.chooseCleaners(list)} disabled={busy} />
          <button
            type="button"
            className="icon-button"
            aria-label="Discard session"
            title="Discard session"
            disabled={count === 0}
            onClick={() => controller.askDiscard()}
          >
            <Icon name="trash" />
          </button>
          <button type="button" className="icon-button" aria-label="Close" title="Done" onClick={() => void controller.close()}>
            <Icon name="close" />
          </button>
        </div>
      </header>

      <div className="collect-intro" data-drag-region="">
        <h1>Collect</h1>
        <p>Each area joins one document, in this order.</p>
      </div>

      <div className="panel-tabs">
        <FormatTabs value={format} onChange={(next) => void controller.setFormat(next)} />
      </div>

      <ol className="collect-areas" aria-label="Collected areas">
        {count === 0 ? (
          <li className="collect-empty">
            <span className="collect-ring">
              <Icon name="plus" />
            </span>
            <span>
              Add the first area
              {state.shortcut && (
                <>
                  , or press <KeyCaps accel={state.shortcut} os={os} />
                </>
              )}
              .
            </span>
          </li>
        ) : (
          parts.map((part, index) => {
            const { title, rest } = areaView(part);
            const number = index + 1;
            return (
              <li key={`${index}:${part.meta.capturedAt}`} className="collect-area">
                <span className="collect-number">{number}</span>
                <p className="collect-text">
                  <strong>{title}</strong>
                  {rest !== "" && ` ${rest}`}
                </p>
                <span className="collect-area-actions">
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`Move area ${number} up`}
                    title="Move up"
                    disabled={index === 0}
                    onClick={() => void controller.move(index, -1)}
                  >
                    <Icon name="up" />
                  </button>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`Move area ${number} down`}
                    title="Move down"
                    disabled={index === count - 1}
                    onClick={() => void controller.move(index, 1)}
                  >
                    <Icon name="down" />
                  </button>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`Remove area ${number}`}
                    title="Remove"
                    onClick={() => void controller.remove(index)}
                  >
                    <Icon name="close" />
                  </button>
                </span>
              </li>
            );
          })
        )}
      </ol>

      {busy && cleaning.progress && (
        <CleaningStatus
          className="collect-cleaning"
          progress={cleaning.progress}
          startedAt={cleaning.startedAt}
          now={controller.cleaning.now}
          onStop={() => controller.cleaning.stop()}
        />
      )}

      <footer className="panel-footer collect-footer">
        <button type="button" className="btn" disabled={busy} onClick={() => controller.addArea()}>
          <Icon name="plus" /> Add area
        </button>
        <CopyButton
          label={cleanersActive ? "Clean and copy" : "Copy all"}
          pulse={state.copyPulse}
          os={os}
          disabled={count === 0 || busy}
          onCopy={() => void controller.copyAll()}
        />
      </footer>

      {state.discardAsked && (
        <ConfirmSheet
          destructive
          title="Discard this session?"
          body={`The ${areaWord(count)} will be removed from Captures too.`}
          confirmLabel="Discard"
          onConfirm={() => void controller.discard()}
          onCancel={() => controller.cancelDiscard()}
        />
      )}
      <ToastHost />
    </section>
  );
}
