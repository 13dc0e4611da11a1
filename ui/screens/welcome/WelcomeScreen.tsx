import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import appIcon from "../../../icons/128x128@2x.png";
import { host } from "../../bridge/commands";
import { listen } from "../../bridge/events";
import { errorText } from "../../shared/errorText";
import { Icon } from "../../components/Icon";
import { KeyCaps } from "../../components/KeyCaps";
import { onChange } from "../../bridge/changes";
import { ProgressBar } from "../../components/ProgressBar";
import { Spinner } from "../../components/Spinner";
import { showToast } from "../../components/toasts";
import { listCaptures } from "../../store/captures";
import type { Database } from "../../store/database";
import { openDatabase } from "../../bridge/hostDatabase";
import type { ModelProgress, ModelStatus, ScreenPermission } from "../../shared/hostTypes";
import { readSettings, writeSetting } from "../../store/settings";
import { gigabytes } from "../shared/gigabytes";
import "./welcome.css";

/** A Wayland desktop's portal, which has no answer recorded yet for Vellumkite. */
export const DESKTOP_ASKS_TEXT =
  "Your desktop asks once before an app may read the screen. Your first capture brings up its question; allow Vellumkite there, or ask now.";
/** The portal recorded a refusal: what happened and what to do on GNOME and on KDE Plasma. */
export const DESKTOP_REFUSED_TEXT =
  "Your desktop refused to let Vellumkite read the screen, and refuses every capture until you change that. " +
  "On GNOME, open Settings, Apps, Vellumkite and turn on Screenshots; on KDE Plasma, open System Settings, Applications, Vellumkite " +
  "and allow screenshots. Then come back here or ask again.";

/** How often a denied screen permission is asked again. */
export const PERMISSION_POLL_MS = 1500;

interface Props {
  /** Runs once the page is finished; the main window shows the timeline. */
  onFinish: () => void;
  openDatabase?: () => Promise<Database>;
}

interface StepProps {
  number: number;
  title: string;
  done: boolean;
  active: boolean;
  children: ReactNode;
}

function Step({ number, title, done, active, children }: StepProps) {
  return (
    <li className={`welcome-step${active ? " is-active" : ""}${done ? " is-done" : ""}`} aria-current={active ? "step" : undefined}>
      <span className="step-mark" aria-hidden="true">
        {done ? <Icon name="check" size={14} /> : number}
      </span>
      <div className="step-content">
        <h2 className="step-title">
          {title}
          {done && <span className="sr-only"> (done)</span>}
        </h2>
        <div className="step-body">{children}</div>
      </div>
    </li>
  );
}

function percentOf(progress: ModelProgress): number {
  return progress.total > 0 ? Math.round((progress.received / progress.total) * 100) : 0;
}

/**
 * The first-start page: gets the reading model downloaded and checked, then invites a
 * first capture. Finishing it, either way, remembers that the user has been welcomed.
 */
export function WelcomeScreen({ onFinish, openDatabase: open = openDatabase }: Props) {
  const [model, setModel] = useState<ModelStatus | null>(null);
  const [progress, setProgress] = useState<ModelProgress | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [permission, setPermission] = useState<ScreenPermission | null>(null);
  const [hasCapture, setHasCapture] = useState(false);
  const [shortcut, setShortcut] = useState<string | null>(null);
  // Whether a capture copies its layout draft without the model (copy at once, no cleaners).
  const [capturesWithoutModel, setCapturesWithoutModel] = useState(false);
  const [os, setOs] = useState("windows");
  const [finishing, setFinishing] = useState(false);
  const connection = useRef<Database | null>(null);
  const mounted = useRef(true);

  const checkFirstEntry = useCallback(async (db: Database) => {
    const found = await listCaptures(db, "", false, 1);
    if (mounted.current) setHasCapture(found.length > 0);
  }, []);

  const refreshModel = useCallback(() => {
    host
      .modelStatus()
      .then((status) => mounted.current && setModel(status))
      .catch(() => undefined);
  }, []);

  useEffect(() => {
    mounted.current = true;
    let live = true;
    (async () => {
      const [status, screen, info] = await Promise.all([host.modelStatus(), host.screenPermission(), host.appInfo()]);
      if (!live) return;
      setModel(status);
      setPermission(screen);
      setOs(info.os);
      const db = await open();
      connection.current = db;
      const settings = await readSettings(db, info.os);
      if (!live) return;
      setShortcut(settings.captureShortcut);
      setCapturesWithoutModel(settings.copyAtOnce && settings.cleaners.length === 0);
      await checkFirstEntry(db);
    })().catch((failure: unknown) => {
      if (live) setError(errorText(failure));
    });

    const stops = [
      listen<ModelProgress>("model-progress", (payload) => {
        // Another window may have run the download; its end is this page's news too.
        if (payload.phase === "failed") {
          setProgress(null);
          setError(payload.error);
          refreshModel();
          return;
        }
        setProgress(payload);
        if (payload.phase === "ready") refreshModel();
      }),
      onChange("captures-changed", () => {
        if (connection.current) checkFirstEntry(connection.current).catch(() => undefined);
      }),
    ];
    return () => {
      live = false;
      mounted.current = false;
      for (const stop of stops) stop();
    };
  }, [open, checkFirstEntry, refreshModel]);

  // Systems that ask before an app may see the screen: ask again until the answer changes
  // (a desktop that has recorded nothing yet answers once the user allows or refuses).
  useEffect(() => {
    if (permission !== "denied" && permission !== "unknown") return;
    const timer = setInterval(() => {
      host
        .screenPermission()
        .then((answer) => mounted.current && setPermission(answer))
        .catch(() => undefined);
    }, PERMISSION_POLL_MS);
    return () => clearInterval(timer);
  }, [permission]);

  const download = async () => {
    if (downloading) return;
    setDownloading(true);
    setError(null);
    try {
      const status = await host.downloadModel();
      if (mounted.current) setModel(status);
    } catch (failure) {
      if (!mounted.current) return;
      setError(errorText(failure));
      setProgress(null);
      refreshModel();
    } finally {
      if (mounted.current) setDownloading(false);
    }
  };

  const finish = async () => {
    if (finishing) return;
    setFinishing(true);
    try {
      await writeSetting(connection.current ?? (await open()), "onboarded", true);
    } catch (failure) {
      // The page is left all the same; it will be offered again while the setting is missing.
      showToast(errorText(failure), { tone: "err" });
    }
    onFinish();
  };

  const ready = model?.state === "ready";
  const complete = ready && hasCapture;
  const canCapture = ready || capturesWithoutModel;
  const verifying = progress?.phase === "verifying";
  const showBar = !ready && (downloading || progress !== null);
  const permissionStep = permission === "denied" || permission === "granted" || permission === "unknown";
  // The desktop asks (or refuses) in answer to a capture started from this visible window.
  const askDesktop = () =>
    void host.startCapture("single").catch((failure: unknown) => showToast(errorText(failure), { tone: "err" }));

  return (
    <div className="welcome" data-drag-region="">
      <div className="welcome-inner">
        <img className="welcome-icon" src={appIcon} width={72} height={72} alt="" />
        <h1 className="welcome-heading">Welcome to Vellumkite</h1>
        <p className="welcome-lede">
          Copy text from anything on your screen. It's read right here on your <strong>computer</strong>, never uploaded.
        </p>

        <ol className="welcome-steps">
          <Step number={1} title="Download the reading model" done={ready} active={!ready}>
            {ready ? (
              <p>Installed and checked. It works offline from now on.</p>
            ) : (
              <>
                {capturesWithoutModel ? (
                  <p>
                    A one-time download of {model ? gigabytes(model.size) : "the model"}. It makes layouts better: it checks the headings,
                    lists and tables of every capture. You can capture while it downloads.
                  </p>
                ) : (
                  <p>
                    A one-time download of {model ? gigabytes(model.size) : "the model"}. It's what turns the text it reads into headings,
                    lists and tables.
                  </p>
                )}
                {showBar ? (
                  <div className="download-progress">
                    <ProgressBar value={verifying ? null : progress ? percentOf(progress) : 0} label="Model download" />
                    <p className="download-text">
                      {verifying
                        ? "Checking the file…"
                        : progress
                          ? `${gigabytes(progress.received)} of ${gigabytes(progress.total)}`
                          : "Starting…"}
                    </p>
                  </div>
                ) : (
                  <button type="button" className="btn btn-primary download-button" onClick={() => void download()}>
                    <Icon name="download" />
                    {error !== null ? "Try again" : "Download"}
                  </button>
                )}
                {error !== null && (
                  <p className="step-error" role="alert">
                    {error}
                  </p>
                )}
              </>
            )}
          </Step>

          {permissionStep && (
            <Step number={2} title="Allow screen capture" done={permission === "granted"} active={false}>
              {permission === "granted" ? (
                <p>Vellumkite may read your screen.</p>
              ) : os === "linux" && permission === "unknown" ? (
                <>
                  <p>{DESKTOP_ASKS_TEXT}</p>
                  <button type="button" className="btn" onClick={askDesktop}>
                    <Icon name="capture" />
                    Ask now
                  </button>
                </>
              ) : os === "linux" ? (
                <>
                  <p>{DESKTOP_REFUSED_TEXT}</p>
                  <button type="button" className="btn" onClick={askDesktop}>
                    <Icon name="capture" />
                    Ask again
                  </button>
                </>
              ) : (
                <>
                  <p>Your system asks before an app may see the screen. Allow Vellumkite in the screen settings, then come back here.</p>
                  <button type="button" className="btn" onClick={() => void host.openScreenSettings().catch((failure) => showToast(errorText(failure), { tone: "err" }))}>
                    <Icon name="external" />
                    Open screen settings
                  </button>
                </>
              )}
            </Step>
          )}

          <Step number={permissionStep ? 3 : 2} title="Try it" done={canCapture && hasCapture} active={canCapture && !hasCapture}>
            {canCapture && hasCapture ? (
              <p>That's it. Your captures are in the Captures list.</p>
            ) : (
              <p>
                Press {shortcut ? <KeyCaps accel={shortcut} os={os} /> : "the shortcut"} and drag over any text on screen. This window works
                too.
              </p>
            )}
          </Step>
        </ol>

        <footer className="welcome-footer">
          {!complete && (
            <button type="button" className="btn btn-quiet" disabled={finishing} onClick={() => void finish()}>
              {ready ? "Skip" : "Set up later"}
            </button>
          )}
          <button type="button" className="btn btn-primary btn-large" disabled={!canCapture || finishing} onClick={() => void finish()}>
            {finishing && <Spinner />}
            {complete ? "Done" : "Start using Vellumkite"}
            <Icon name="arrowRight" />
          </button>
        </footer>
      </div>
    </div>
  );
}
