import { useSyncExternalStore } from "react";
import { Icon } from "./Icon";
import { toastQueue, type ToastQueue, type ToastTone } from "./toasts";
import type { IconName } from "./icons";

export { showToast } from "./toasts";

const TONE_ICONS: Record<ToastTone, IconName | null> = {
  ok: "checkCircle",
  info: null,
  warn: "alert",
  err: "alert",
};

/** The window's toast area; mount one per window. */
export function ToastHost({ queue = toastQueue }: { queue?: ToastQueue }) {
  const toasts = useSyncExternalStore(queue.subscribe, queue.snapshot);
  return (
    <div className="toasts" aria-live="polite">
      {toasts.map((toast) => {
        const icon = TONE_ICONS[toast.tone];
        return (
          <div
            key={toast.id}
            className={`toast toast-${toast.tone}${toast.leaving ? " leaving" : ""}`}
            role={toast.tone === "err" ? "alert" : "status"}
          >
            {icon && <Icon name={icon} className="toast-icon" />}
            <span className="toast-text">{toast.text}</span>
            {toast.action && (
              <button type="button" className="toast-action" onClick={() => queue.press(toast.id)}>
                {toast.action.label}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
