import { useCallback, useEffect, useRef, useState } from "react";
import { host } from "../../bridge/commands";
import { listen } from "../../bridge/events";
import { errorText } from "../../shared/errorText";
import { onChange } from "../../bridge/changes";
import { showToast } from "../../components/toasts";
import { ToastHost } from "../../components/ToastHost";
import { mainRouteOf, type MainPage, type MainRoute } from "../../shared/pageRoute";
import { databaseProblem, type DatabaseProblem } from "../../store/database";
import { openDatabase } from "../../bridge/hostDatabase";
import { WelcomeScreen } from "../welcome/WelcomeScreen";
import { readStoredShortcut, type ShortcutReader } from "./captureShortcut";
import { DatabaseProblemBanner } from "./DatabaseProblemBanner";
import { FeedbackPage } from "./FeedbackPage";
import { SettingsPage } from "../settings/SettingsPage";
import { TimelinePage } from "../timeline/TimelinePage";
import type { TimelineDeps } from "../timeline/deps";
import { Sidebar } from "./Sidebar";

interface Props {
  /** The route text the window was opened with. */
  initialRoute: string;
  /** Reads the capture shortcut for the sidebar's Capture button. */
  readShortcut?: ShortcutReader;
  /** Says whether the window's database is out of use, and why. */
  checkDatabase?: () => Promise<DatabaseProblem | null>;
  /** What the Captures page uses instead of the host's own (tests hand in their database). */
  timelineDeps?: Partial<TimelineDeps>;
}

const checkHostDatabase = () => databaseProblem(openDatabase);

interface ShownRoute extends MainRoute {
  /** Counts route changes, so that the page is built afresh for each one. */
  visit: number;
}

/**
 * The main window: a sidebar and one page at a time, or the welcome page alone. Follows
 * `navigate` from the host; the sidebar keeps the capture shortcut current. When the
 * database is out of use, every page is headed by a banner naming the problem and the
 * file, and the capture and document buttons are off.
 */
export function MainShell({
  initialRoute,
  readShortcut = readStoredShortcut,
  checkDatabase = checkHostDatabase,
  timelineDeps,
}: Props) {
  const [shown, setShown] = useState<ShownRoute>(() => ({ ...mainRouteOf(initialRoute), visit: 0 }));
  const [os, setOs] = useState<string | null>(null);
  const [shortcut, setShortcut] = useState<string | null>(null);
  const [problem, setProblem] = useState<DatabaseProblem | null>(null);
  const readCount = useRef(0);

  // The window's connection is opened once; what it met stays so for the window's life.
  useEffect(() => {
    let live = true;
    checkDatabase()
      .then((found) => live && setProblem(found))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [checkDatabase]);

  const go = useCallback((next: MainRoute) => setShown((prev) => ({ ...next, visit: prev.visit + 1 })), []);

  useEffect(() => listen<unknown>("navigate", (payload) => go(mainRouteOf(typeof payload === "string" ? payload : ""))), [go]);

  useEffect(() => {
    let live = true;
    host
      .appInfo()
      .then((info) => {
        if (!live) return;
        setOs(info.os);
      })
      .catch(() => live && setOs("windows"));
    return () => {
      live = false;
    };
  }, []);

  // The capture shortcut, read again whenever another window may have changed it.
  useEffect(() => {
    if (os === null) return;
    let live = true;
    const refresh = () => {
      const ticket = ++readCount.current;
      readShortcut(os)
        .then((accel) => {
          if (live && ticket === readCount.current) setShortcut(accel);
        })
        .catch(() => undefined);
    };
    refresh();
    const stops = [onChange("captures-changed", refresh), onChange("settings-changed", refresh)];
    window.addEventListener("focus", refresh);
    return () => {
      live = false;
      for (const stop of stops) stop();
      window.removeEventListener("focus", refresh);
    };
  }, [os, readShortcut]);

  const navigate = (route: MainPage) => {
    if (route !== shown.route || shown.error !== null || shown.select !== null) go({ route, error: null, select: null });
  };

  const capture = () => {
    host.startCapture("single").catch((failure) => showToast(errorText(failure), { tone: "err" }));
  };
  const readDocument = () => {
    host.openDocuments().catch((failure) => showToast(errorText(failure), { tone: "err" }));
  };

  const pageKey = `${shown.route}:${shown.visit}`;
  let content;
  switch (shown.route) {
    case "welcome":
      return (
        <>
          <WelcomeScreen key={pageKey} onFinish={() => navigate("timeline")} />
          <ToastHost />
        </>
      );
    case "settings":
      content = <SettingsPage key={pageKey} banner={shown.error} />;
      break;
    case "feedback":
      content = <FeedbackPage key={pageKey} />;
      break;
    default:
      content = (
        <TimelinePage
          key={pageKey}
          banner={shown.error}
          onDismissBanner={() => setShown((prev) => ({ ...prev, error: null }))}
          select={shown.select}
          os={os ?? "windows"}
          deps={timelineDeps}
        />
      );
  }

  return (
    <div className="shell">
      <Sidebar
        route={shown.route}
        os={os ?? "windows"}
        shortcut={shortcut}
        onNavigate={navigate}
        onCapture={capture}
        onReadDocument={readDocument}
        capturesOff={problem !== null}
      />
      <main className="content">
        {problem && (
          <div className="database-problem">
            <DatabaseProblemBanner problem={problem} />
          </div>
        )}
        {content}
      </main>
      <ToastHost />
    </div>
  );
}
