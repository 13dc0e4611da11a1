import { useEffect } from "react";
import { host } from "../../bridge/commands";

interface Props {
  title: string;
  /** The window's label, for floating windows that close themselves. */
  closeLabel?: string;
}

/** Stands in for a screen that this version does not have yet. */
export function InterimCard({ title, closeLabel }: Props) {
  useEffect(() => {
    if (!closeLabel) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") void host.closeWindow(closeLabel).catch(() => undefined);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [closeLabel]);

  return (
    <section className="interim-card" aria-labelledby="interim-title">
      <h1 id="interim-title">{title}</h1>
      <p>Not available yet</p>
      {closeLabel && (
        <button type="button" onClick={() => void host.closeWindow(closeLabel).catch(() => undefined)}>
          Close
        </button>
      )}
    </section>
  );
}
