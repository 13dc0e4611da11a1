// The documents window: drop or choose a file, watch it being read, and get it saved,
// cleaned and copied, with the same format tabs, version switch and preview as the panel.
import { useEffect, useRef, useState, useSyncExternalStore, type DragEvent } from "react";
import { cleanReportSummary } from "../../cleaners/report";
import { Icon } from "../../components/Icon";
import { KeyCaps } from "../../components/KeyCaps";
import { ConfirmSheet } from "../../components/ConfirmSheet";
import { isModalOpen } from "../../components/modalState";
import { ProgressBar } from "../../components/ProgressBar";
import { Spinner } from "../../components/Spinner";
import { StateMessage } from "../../components/StateMessage";
import {
  DOCUMENT_ACCEPT,
  DOCUMENT_KINDS,
  documentSummary,
  estimateText,
  fileSizeText,
  type DocumentProgress,
} from "../../documents";
import { partsOf } from "../../render/entryViews";
import { outputFormat } from "../../render/formats";
import { FORMAT_IDS, type PartsVersion } from "../../shared/types";
import { CleaningStatus } from "../shared/CleaningStatus";
import { CleanButton } from "../shared/CleanButton";
import { CopyButton } from "../shared/CopyButton";
import { FormatTabs } from "../shared/FormatTabs";
import { Preview } from "../shared/Preview";
import { useCleaningState } from "../shared/useCleaning";
import { VersionSwitch } from "../shared/VersionSwitch";
import { hostDocumentsDeps, type DocumentsDeps } from "./deps";
import { DocumentsController, NO_MODEL_SENTENCE, type WorkingDetail } from "./documentsController";
import "../panel/panel.css";
import "./documents.css";

const labels = DOCUMENT_KINDS.map((kind) => kind.label);
export const KINDS_LIST = `${labels.slice(0, -1).join(", ")} or ${labels[labels.length - 1]}`;
export const LONG_READING_TITLE = "This document will take a while";
export const LONG_READING_GO_ON = "Read it all";
export const LONG_READING_STOP = "Don't read it";

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

function readingStep(stage: DocumentProgress | null): { current: boolean; detail: string } {
  if (!stage || stage.phase === "reading") {
    if (stage && stage.total > 0) return { current: true, detail: `Page ${Math.min(stage.done + 1, stage.total)} of ${stage.total}` };
    return { current: true, detail: "Opening the file" };
  }
  return { current: false, detail: "Done" };
}

function structuringDetail(stage: DocumentProgress | null): string {
  if (!stage || stage.phase !== "structuring") return "";
  if (stage.total > 0) return `Part ${Math.min(stage.done + 1, stage.total)} of ${stage.total}`;
  return "Taken from the file";
}

function elapsedText(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${String(seconds % 60).padStart(2, "0")}`;
}

function Working({ working, onStop, onAnswer }: { working: WorkingDetail; onStop: () => void; onAnswer: (goOn: boolean) => void }) {
  const { stage, estimate } = working;
  const reading = readingStep(stage);
  const percent = stage && stage.total > 0 ? Math.round((stage.done / stage.total) * 100) : null;
  const ocrPages = stage?.ocrPages ?? 0;
  return (
    <div className="documents-working">
      <div className="document-card">
        <Icon name="file" />
        <span className="document-name" title={working.name}>
          {working.name}
        </span>
        <span className="document-size">{fileSizeText(working.size)}</span>
      </div>
      <ol className="document-steps">
        <li className={reading.current ? "is-current" : "is-done"}>
          {reading.current ? <Spinner /> : <Icon name="check" />}
          <span className="step-title">Reading</span>
          <span className="step-detail">{reading.detail}</span>
        </li>
        <li className={reading.current ? "is-waiting" : "is-current"}>
          {reading.current ? <span className="step-dot" /> : <Spinner />}
          <span className="step-title">Finding headings, lists and tables</span>
          <span className="step-detail">{structuringDetail(stage)}</span>
        </li>
      </ol>
      <ProgressBar value={percent} label="Reading the document" />
      {estimate && <p className="documents-estimate">{estimateText(estimate)}</p>}
      {estimate && working.asking && (
        <ConfirmSheet
          title={LONG_READING_TITLE}
          body={`Laying it out needs ${estimateText(estimate)}. The model runs on this device, and you can stop it at any time.`}
          confirmLabel={LONG_READING_GO_ON}
          cancelLabel={LONG_READING_STOP}
          onConfirm={() => onAnswer(true)}
          onCancel={() => onAnswer(false)}
        />
      )}
      <p className="documents-elapsed" aria-live="off">
        Working for {elapsedText(working.seconds)}
      </p>
      {ocrPages > 0 && (
        <p className="documents-note">
          {ocrPages} {ocrPages === 1 ? "page is an image" : "pages are images"}, read with text recognition.
        </p>
      )}
      <button type="button" className="btn" onClick={onStop}>
        Stop
      </button>
    </div>
  );
}

interface Props {
  deps?: Partial<DocumentsDeps>;
}

export function DocumentsScreen({ deps }: Props) {
  const [controller] = useState(() => new DocumentsController({ ...hostDocumentsDeps, ...deps }));
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const cleaning = useCleaningState(controller.cleaning);
  const chooser = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void controller.start();
    return () => controller.dispose();
  }, [controller]);

  const openChooser = () => chooser.current?.click();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isModalOpen()) return;
      const now = controller.getState();
      const command = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (event.key === "Escape") {
        event.preventDefault();
        if (now.view === "working") controller.stop();
        else controller.close();
        return;
      }
      if (command && key === "o") {
        event.preventDefault();
        chooser.current?.click();
        return;
      }
      if (now.view !== "done" || controller.cleaning.running) return;
      if (command && key === "c") {
        if (hasTextSelection()) return;
        event.preventDefault();
        if (controller.cleaning.getState().error === null) void controller.copy();
      } else if (!command && !event.altKey && /^[1-4]$/.test(event.key)) {
        controller.setFormat(FORMAT_IDS[Number(event.key) - 1]);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [controller]);

  const onDragEnter = (event: DragEvent) => {
    event.preventDefault();
    controller.dragEnter();
  };
  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  };
  const onDragLeave = () => controller.dragLeave();
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    controller.drop(Array.from(event.dataTransfer.files));
  };

  const busy = cleaning.progress !== null;
  const { view, entry, status, working } = state;
  const label = outputFormat(state.format).messageLabel;
  const shownVersion: PartsVersion = entry?.cleaned ? state.version : "original";

  let chip;
  if (busy) {
    chip = (
      <span key="cleaning" className="status-chip tone-busy">
        <Spinner />
        Cleaning
      </span>
    );
  } else if (view === "working") {
    chip = (
      <span key="reading" className="status-chip tone-busy">
        <Spinner />
        Reading
      </span>
    );
  } else if (status) {
    chip = (
      <span key={`${status.tone}:${status.text}`} className={`status-chip tone-${status.tone}`} title={status.text}>
        <Icon name={status.tone === "ok" ? "check" : "alert"} />
        <span className="status-chip-text">{status.text}</span>
      </span>
    );
  } else {
    chip = (
      <span key="idle" className="status-chip tone-idle">
        Documents
      </span>
    );
  }

  const stale = entry !== null && view === "done" && controller.cleaning.stale(entry);
  const active = controller.cleaning.active;

  return (
    <section
      className={`floating-card documents-window${state.over ? " is-over" : ""}`}
      role="dialog"
      aria-label="Documents"
      data-ready={state.ready ? "true" : "false"}
      onDragEnter={onDragEnter}
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
    >
      <input
        ref={chooser}
        type="file"
        hidden
        accept={DOCUMENT_ACCEPT}
        data-testid="document-chooser"
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file) void controller.readFile(file);
        }}
      />
      <header className="panel-header" data-drag-region="">
        <div className="chip-slot" role="status">
          {chip}
        </div>
        <div className="panel-actions">
          <CleanButton
            chosen={cleaning.chosen}
            onChoose={(list) => void controller.cleaning.choose(list).catch(() => undefined)}
            disabled={busy || view === "working"}
            apply={
              stale
                ? { label: active.length > 0 ? "Clean this document" : "Show the original", onApply: () => void controller.clean(false) }
                : undefined
            }
          />
          {view === "done" && (
            <>
              <button type="button" className="icon-button" aria-label="Read another document" title="Read another document" onClick={() => controller.stop()}>
                <Icon name="plus" />
              </button>
              <button type="button" className="icon-button" aria-label="Show in Captures" title="Show in Captures" onClick={() => void controller.showInCaptures()}>
                <Icon name="stack" />
              </button>
            </>
          )}
          <button type="button" className="icon-button" aria-label="Close" title="Close" onClick={() => controller.close()}>
            <Icon name="close" />
          </button>
        </div>
      </header>

      {view === "idle" && (
        <div className="documents-idle" data-drag-region="">
          <button type="button" className="drop-area" onClick={openChooser}>
            <Icon name="upload" size={28} />
            <span className="drop-title">{state.over ? "Let go to read it" : "Drop a document"}</span>
            <span className="drop-kinds">{KINDS_LIST}</span>
          </button>
          <button type="button" className="btn btn-small" onClick={openChooser}>
            Choose a file
            <KeyCaps accel="CommandOrControl+O" os={state.os} />
          </button>
          <p className="documents-note">Read on this device, page by page. Long files take a minute or two.</p>
        </div>
      )}

      {view === "no-model" && (
        <div className="documents-state">
          <StateMessage
            role="alert"
            icon="download"
            headline="One more step"
            sentence={NO_MODEL_SENTENCE}
            primary={{ label: "Set it up", onPress: () => void controller.setUp() }}
          />
        </div>
      )}

      {view === "working" && working && <Working working={working} onStop={() => controller.stop()} onAnswer={(goOn) => controller.answerLong(goOn)} />}

      {view === "error" && state.error && (
        <div className="documents-state">
          <StateMessage
            role="alert"
            headline={state.error.headline}
            sentence={state.error.sentence}
            primary={{
              label: "Choose another file",
              onPress: () => {
                controller.back();
                openChooser();
              },
            }}
            more={[{ label: "Back", onPress: () => controller.back() }]}
          />
        </div>
      )}

      {view === "done" && entry && (
        <>
          <div className="panel-title" data-drag-region="">
            <h1 title={entry.sourceName ?? ""}>{entry.sourceName}</h1>
            <p className="panel-meta">{documentSummary(entry)}</p>
          </div>
          {entry.cleaned && !busy && (
            <div className="version-bar">
              <VersionSwitch value={state.version} onChange={(next) => controller.setVersion(next)} />
              <span className="version-summary" title={cleanReportSummary(entry.cleaned.report)}>
                {cleanReportSummary(entry.cleaned.report)}
              </span>
            </div>
          )}
          <div className="panel-tabs">
            <FormatTabs value={state.format} onChange={(next) => controller.setFormat(next)} />
          </div>
          <div className="panel-body" role="region" aria-label={`${label} preview`}>
            {busy && cleaning.progress ? (
              <CleaningStatus
                progress={cleaning.progress}
                startedAt={cleaning.startedAt}
                now={controller.cleaning.now}
                note="Nothing is copied until it's done."
                onStop={() => controller.cleaning.stop()}
              />
            ) : cleaning.error !== null ? (
              <StateMessage
                role="alert"
                headline="Couldn't clean this"
                sentence={cleaning.error}
                primary={{ label: "Try again", onPress: () => void controller.clean(true) }}
                more={[{ label: "Copy the original", onPress: () => void controller.copyOriginal() }]}
              />
            ) : (
              <Preview parts={partsOf(entry, shownVersion)} format={state.format} />
            )}
          </div>
          <footer className="panel-footer">
            <CopyButton label={`Copy ${label}`} pulse={state.copies} os={state.os} disabled={busy || cleaning.error !== null} onCopy={() => void controller.copy()} />
          </footer>
        </>
      )}
    </section>
  );
}
