import { useEffect, useState } from "react";
import { listen } from "../../bridge/events";
import { mainRouteOf } from "./mainRoute";

const PAGE_TITLES: Record<string, string> = {
  timeline: "Timeline",
  settings: "Settings",
  welcome: "Welcome",
};

/** The main window; follows `navigate` from the host and shows a route's error banner. */
export function MainShell({ initialRoute }: { initialRoute: string }) {
  const [routeText, setRouteText] = useState(initialRoute);
  const [dismissed, setDismissed] = useState(false);

  useEffect(
    () =>
      listen<string>("navigate", (next) => {
        setRouteText(next);
        setDismissed(false);
      }),
    [],
  );

  const route = mainRouteOf(routeText);
  const error = dismissed ? null : route.params.get("error");
  const title = PAGE_TITLES[route.page] ?? "Vellumkite";

  return (
    <main className="main-shell">
      {error && (
        <div className="banner" role="alert">
          <p>
            <strong>{route.page === "timeline" ? "Capture didn't start." : "Something needs attention."}</strong>{" "}
            {error}
          </p>
          <button type="button" onClick={() => setDismissed(true)}>
            Dismiss
          </button>
        </div>
      )}
      <section className="interim-card" aria-labelledby="main-title">
        <h1 id="main-title">{title}</h1>
        <p>Not available yet</p>
      </section>
    </main>
  );
}
