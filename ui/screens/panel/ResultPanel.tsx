import { useCallback, useEffect, useRef, useState } from "react";
import { hostClipboard } from "../../bridge/clipboard";
import { host } from "../../bridge/commands";
import { reportError } from "../../bridge/errorReporting";
import { listen } from "../../bridge/events";
import { openDatabase } from "../../bridge/hostDatabase";
import { cleanReportSummary } from "../../cleaners/report";
import { errorText } from "../../shared/errorText";
import { Icon } from "../../components/Icon";
import { isModalOpen } from "../../components/modalState";
import { Spinner } from "../../components/Spinner";
import { StateMessage } from "../../components/StateMessage";
import { copyCaptures, type ClipboardWriter } from "../../render/copyCaptures";
import { captureTitle, partsOf } from "../../render/entryViews";
import { outputFormat } from "../../render/formats";
import { FORMAT_IDS, type CaptureEntry, type FormatId, type PartsVersion } from "../../shared/types";
import { getCapture } from "../../store/captures";
import type { Database } from "../../store/database";
import { parseLayoutCheck, readSetting, readSettings, type LayoutCheck, type LayoutCheckOutcome } from "../../store/settings";
import { LAYOUT_CHECKED_EVENT } from "../engine/layoutCheck";
import { CleanButton } from "../shared/CleanButton";
import { CleaningStatus } from "../shared/CleaningStatus";
import { CleaningController, cleanWithHostModel, type CleanFunction } from "../shared/cleaningController";
import { CopyButton } from "../shared/CopyButton";
import { FormatTabs } from "../shared/FormatTabs";
import { Preview } from "../shared/Preview";
import { useCleaningState } from "../shared/useCleaning";
import { VersionSwitch } from "../shared/VersionSwitch";
import { timeLabel } from "../timeline/timeLabels";
import { parseLastAutoCopy } from "./lastAutoCopy";
import "./panel.css";

export interface PanelServices {
  openDatabase: () => Promise<Database>;
  /** Cleans an entry: the cleaning pipeline with the host's model program in the product. */
  clean: CleanFunction;
  clipboard: ClipboardWriter;
}

const productServices: PanelServices = { openDatabase, clean: cleanWithHostModel, clipboard: hostClipboard };

interface Status {
  /** "busy": something still runs in the background; the chip shows a spinner. */
  tone: "ok" | "warn" | "err" | "busy";
  text: string;
}

export const CHECKING_STATUS: Status = { tone: "busy", text: "Copied · checking the layout" };
export const DRAFT_ONLY_STATUS: Status = { tone: "ok", text: "Copied · a quick layout until the reading model is ready" };

/** What the chip says after the overlay copied the entry in its format. */
const copiedAsStatus = (format: FormatId): Status => ({ tone: "ok", text: `Copied as ${outputFormat(format).messageLabel}` });

/** What the chip says once the model's check of the copied draft has ended; null: say nothing new. */
export function layoutCheckStatus(outcome: LayoutCheckOutcome): Status | null {
  switch (outcome) {
    case "copied":
    case "same":
      return { tone: "ok", text: "Copied · layout checked" };
    case "kept":
      return { tone: "ok", text: "Layout checked · copy again to use it" };
    case "failed":
      return { tone: "warn", text: "Copied · the layout could not be checked" };
    case "skipped":
      return null;
  }
}

interface Props {
  captureId: number;
  services?: Partial<PanelServices>;
}

export const MISSING_SENTENCE = "It may have been deleted from your captures.";

const closePanel = () => void host.closeWindow("panel").catch(() => undefined);

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

function words(count: number): string {
  return `${count} ${count === 1 ? "word" : "words"}`;
}

/**
 * The result panel: one capture in the chosen format, whether it is on the clipboard,
 * copying again in any format, and cleaning before copying when cleaners are chosen.
 */
export function ResultPanel({ captureId, services }: Props) {
  // Fixed for the life of the panel, so that the opening runs once per capture id.
  const [{ openDatabase: open, clipboard, clean }] = useState(() => ({ ...productServices, ...services }));
  const [controller] = useState(() => new CleaningController({ clean }));
  const cleaning = useCleaningState(controller);
  const [entry, setEntry] = useState<CaptureEntry | null>(null);
  const [format, setFormat] = useState<FormatId>("plain");
  const [version, setVersion] = useState<PartsVersion>("cleaned");
  const [status, setStatus] = useState<Status | null>(null);
  const [copyPulse, setCopyPulse] = useState(0);
  const [unavailable, setUnavailable] = useState<string | null>(null);
  const [os, setOs] = useState("windows");

  // What the asynchronous flows and the window's keys act on, current between renders.
  const shown = useRef({ entry, format, version });
  shown.current = { entry, format, version };
  const connection = useRef<Database | null>(null);
  const copying = useRef(false);
  const mounted = useRef(true);
  // Whether the chip still says that the model checks the copied draft.
  const checking = useRef(false);
  // A check's end told while the panel was still opening, kept for the opening to show.
  const endedEarly = useRef<LayoutCheck | null>(null);

  const say = useCallback((next: Status | null) => {
    checking.current = next === CHECKING_STATUS;
    setStatus(next);
  }, []);

  const showEntry = (next: CaptureEntry, nextVersion: PartsVersion) => {
    shown.current = { ...shown.current, entry: next, version: nextVersion };
    setEntry(next);
    setVersion(nextVersion);
  };

  const copy = useCallback(
    async (target?: CaptureEntry, targetVersion?: PartsVersion) => {
      const copied = target ?? shown.current.entry;
      const asVersion = targetVersion ?? shown.current.version;
      const asFormat = shown.current.format;
      if (!connection.current || !copied || copying.current) return;
      copying.current = true;
      try {
        const result = await copyCaptures([copied], asFormat, asVersion, clipboard);
        if (!mounted.current) return;
        if (result.copied) {
          const lead = asVersion === "cleaned" && copied.cleaned ? "Cleaned and copied" : "Copied";
          say({ tone: "ok", text: `${lead} as ${outputFormat(asFormat).messageLabel}` });
          setCopyPulse((pulse) => pulse + 1);
        } else {
          say({ tone: "err", text: result.message });
        }
      } finally {
        copying.current = false;
      }
    },
    [clipboard, say],
  );

  const cleanNow = useCallback(
    async (copyAfter: boolean) => {
      const current = shown.current.entry;
      if (!current) return;
      say(null);
      const cleaned = await controller.run(current);
      if (!cleaned || !mounted.current) return;
      showEntry(cleaned, "cleaned");
      if (copyAfter && cleaned.cleaned) await copy(cleaned, "cleaned");
      else say({ tone: "ok", text: cleaned.cleaned ? "Cleaned. Ready to copy" : "Showing the original" });
    },
    [controller, copy, say],
  );

  const showInCaptures = useCallback(async () => {
    const current = shown.current.entry;
    if (!current) return;
    try {
      await host.openMain(`timeline?select=${current.id}`);
    } catch (failure) {
      say({ tone: "err", text: errorText(failure) });
      return;
    }
    closePanel();
  }, [say]);

  // Opening: the entry, the system, the settings, and what the overlay did with the clipboard.
  useEffect(() => {
    mounted.current = true;
    let current = true;
    (async () => {
      const db = await open();
      // A route without a usable id names no capture at all.
      const read = Number.isSafeInteger(captureId) && captureId > 0 ? getCapture(db, captureId) : Promise.resolve(null);
      const [found, info] = await Promise.all([read, host.appInfo()]);
      if (!found) return { db, found, os: info.os, cleaners: [], auto: null, check: null };
      const settings = await readSettings(db, info.os);
      const auto = parseLastAutoCopy(await readSetting(db, "lastAutoCopy"));
      // A check quicker than this panel's opening has already ended.
      const check = auto?.auto === "draft" ? parseLayoutCheck(await readSetting(db, "layoutCheck")) : null;
      return { db, found, os: info.os, cleaners: settings.cleaners, auto, check };
    })().then(
      ({ db, found, os: system, cleaners, auto, check }) => {
        if (!current) return;
        setOs(system);
        if (!found) {
          setUnavailable(MISSING_SENTENCE);
          return;
        }
        connection.current = db;
        controller.setConnection(db);
        controller.setDefaultChoice(cleaners);
        shown.current = { ...shown.current, format: found.format };
        setFormat(found.format);
        showEntry(found, "cleaned");
        if (auto?.id !== found.id) return;
        const copiedAs = copiedAsStatus(found.format);
        if (auto.auto === "cleaning") void cleanNow(true);
        else if (auto.auto === "copied") say(copiedAs);
        else if (auto.auto === "draft") {
          const ended = endedEarly.current ?? (check?.id === found.id ? check : null);
          say(ended ? (layoutCheckStatus(ended.outcome) ?? copiedAs) : CHECKING_STATUS);
          // The entry read above may still hold the draft.
          if (endedEarly.current) void getCapture(db, found.id).then((fresh) => fresh && mounted.current && showEntry(fresh, "cleaned"));
        }
        else if (auto.auto === "draft-only") say(DRAFT_ONLY_STATUS);
        else say({ tone: "warn", text: auto.message ?? "Not copied" });
      },
      (failure) => {
        if (!current) return;
        reportError(failure);
        setUnavailable(errorText(failure));
      },
    );
    return () => {
      current = false;
      mounted.current = false;
      controller.stop();
    };
  }, [captureId, open, controller, cleanNow, say]);

  // The model's check of a copied draft ends in the background page: the entry is read
  // again for its checked layout, and the chip says how the check ended while it still
  // says that the check runs.
  useEffect(
    () =>
      listen<LayoutCheck>(LAYOUT_CHECKED_EVENT, (check) => {
        const db = connection.current;
        if (check?.id === captureId && !db) endedEarly.current = check;
        if (!db || check?.id !== shown.current.entry?.id) return;
        const wasChecking = checking.current;
        void getCapture(db, check.id).then(
          (fresh) => {
            if (!mounted.current) return;
            if (fresh) showEntry(fresh, shown.current.version);
            if (wasChecking && checking.current) {
              say(layoutCheckStatus(check.outcome) ?? copiedAsStatus(shown.current.format));
            }
          },
          (failure: unknown) => say({ tone: "err", text: errorText(failure) }),
        );
      }),
    [captureId, say],
  );

  const busy = cleaning.progress !== null;
  const canCopy = !busy && cleaning.error === null;

  // Keys for the whole window. Whether copying is open is read at the key press, from the
  // controller itself, so that a key never copies in the moment a run begins.
  useEffect(() => {
    const copyAllowed = () => {
      const now = controller.getState();
      return now.progress === null && now.error === null;
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isModalOpen()) return;
      if (event.key === "Escape") {
        event.preventDefault();
        closePanel();
        return;
      }
      if (!shown.current.entry) return;
      const command = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (command && key === "c") {
        if (hasTextSelection()) return;
        event.preventDefault();
        if (copyAllowed()) void copy();
      } else if (command && key === "o") {
        event.preventDefault();
        void showInCaptures();
      } else if (event.key === "Enter" && !(event.target instanceof Element && event.target.closest("button"))) {
        event.preventDefault();
        if (copyAllowed()) void copy();
      } else if (!command && /^[1-4]$/.test(event.key)) {
        const next = FORMAT_IDS[Number(event.key) - 1];
        shown.current = { ...shown.current, format: next };
        setFormat(next);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [controller, copy, showInCaptures]);

  if (unavailable !== null) {
    return (
      <div className="floating-card result-panel is-unavailable">
        <StateMessage role="alert" headline="This capture isn't available" sentence={unavailable} primary={{ label: "Close", onPress: closePanel }} />
      </div>
    );
  }
  if (!entry) return <div className="floating-card result-panel" aria-busy="true" />;

  const label = outputFormat(format).messageLabel;
  const shownVersion: PartsVersion = entry.cleaned ? version : "original";
  const parts = partsOf(entry, shownVersion);
  const wordCount = parts.reduce((sum, part) => sum + part.meta.wordCount, 0);
  const title = captureTitle(entry);
  const stale = controller.stale(entry);
  const active = controller.active;

  const chooseCleaners = (list: Parameters<typeof controller.choose>[0]) => {
    controller.choose(list).catch((failure: unknown) => say({ tone: "err", text: errorText(failure) }));
  };

  const copyOriginal = () => {
    controller.clearError();
    shown.current = { ...shown.current, version: "original" };
    setVersion("original");
    void copy(entry, "original");
  };

  return (
    <section className="floating-card result-panel" aria-label="Capture result">
      <header className="panel-header" data-drag-region="">
        <div className="chip-slot" role="status">
          {busy ? (
            <span key="cleaning" className="status-chip tone-busy">
              <Spinner />
              Cleaning
            </span>
          ) : status ? (
            <span key={`${status.tone}:${status.text}`} className={`status-chip tone-${status.tone}`} title={status.text}>
              {status.tone === "busy" ? <Spinner /> : <Icon name={status.tone === "ok" ? "check" : "alert"} />}
              <span className="status-chip-text">{status.text}</span>
            </span>
          ) : (
            <span key="idle" className="status-chip tone-idle">
              Ready to copy
            </span>
          )}
        </div>
        <div className="panel-actions">
          <CleanButton
            chosen={cleaning.chosen}
            onChoose={chooseCleaners}
            disabled={busy}
            apply={
              stale
                ? { label: active.length > 0 ? "Clean this capture" : "Show the original", onApply: () => void cleanNow(false) }
                : undefined
            }
          />
          <button type="button" className="icon-button" aria-label="Show in Captures" title="Show in Captures" onClick={() => void showInCaptures()}>
            <Icon name="stack" />
          </button>
          <button type="button" className="icon-button" aria-label="Close" title="Close" onClick={closePanel}>
            <Icon name="close" />
          </button>
        </div>
      </header>

      <div className="panel-title" data-drag-region="">
        <h1 title={title}>{title}</h1>
        <p className="panel-meta">
          {timeLabel(entry.createdAt)} · {words(wordCount)} · read on this device
        </p>
      </div>

      {entry.cleaned && !busy && (
        <div className="version-bar">
          <VersionSwitch
            value={version}
            onChange={(next) => {
              shown.current = { ...shown.current, version: next };
              setVersion(next);
            }}
          />
          <span className="version-summary" title={cleanReportSummary(entry.cleaned.report)}>
            {cleanReportSummary(entry.cleaned.report)}
          </span>
        </div>
      )}

      <div className="panel-tabs">
        <FormatTabs
          value={format}
          onChange={(next) => {
            shown.current = { ...shown.current, format: next };
            setFormat(next);
          }}
        />
      </div>

      <div className="panel-body" role="region" aria-label={`${label} preview`}>
        {busy && cleaning.progress ? (
          <CleaningStatus
            progress={cleaning.progress}
            startedAt={cleaning.startedAt}
            now={controller.now}
            note="Nothing is copied until it's done. The model runs on this device."
            onStop={() => controller.stop()}
          />
        ) : cleaning.error !== null ? (
          <StateMessage
            role="alert"
            headline="Couldn't clean this"
            sentence={cleaning.error}
            primary={{ label: "Try again", onPress: () => void cleanNow(true) }}
            more={[{ label: "Copy the original", onPress: copyOriginal }]}
          />
        ) : (
          <Preview parts={parts} format={format} />
        )}
      </div>

      <footer className="panel-footer">
        <CopyButton label={`Copy ${label}`} pulse={copyPulse} os={os} disabled={!canCopy} onCopy={() => void copy()} />
      </footer>
    </section>
  );
}
