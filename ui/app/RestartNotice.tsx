// Said once in a window whose page was loaded again after it ended unexpectedly (its web
// process crashed, ran out of memory or was killed): the host loads the page again with
// "?restarted" in its address, and the page takes the mark away so that a later reload
// does not say it again.
import { useEffect, useState } from "react";
import { Icon } from "../components/Icon";

export const RESTARTED_TEXT = "This window stopped unexpectedly and was opened again. Nothing saved was lost.";
export const RESTARTED_NOTICE_MS = 8000;

/** Whether this page was loaded again after the last one ended; removes the mark from the address. */
export function takeRestartMark(target: Window): boolean {
  const params = new URLSearchParams(target.location.search);
  if (!params.has("restarted")) return false;
  params.delete("restarted");
  const query = params.toString();
  const { pathname, hash } = target.location;
  target.history.replaceState(target.history.state, "", `${pathname}${query ? `?${query}` : ""}${hash}`);
  return true;
}

export function RestartNotice({ stayMs = RESTARTED_NOTICE_MS }: { stayMs?: number }) {
  const [shown, setShown] = useState(true);
  useEffect(() => {
    const timer = setTimeout(() => setShown(false), stayMs);
    return () => clearTimeout(timer);
  }, [stayMs]);
  if (!shown) return null;
  return (
    <div className="toasts restart-notice">
      <div className="toast toast-warn" role="status">
        <Icon name="alert" className="toast-icon" />
        <span className="toast-text">{RESTARTED_TEXT}</span>
      </div>
    </div>
  );
}
