import { useEffect, useId, useRef } from "react";
import { keepFocusInside } from "./keepFocusInside";
import { holdModal } from "./modalState";

interface Props {
  title: string;
  body: string;
  confirmLabel: string;
  cancelLabel?: string;
  /** The action destroys data: the confirm button is drawn in the danger colour. */
  destructive?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

/**
 * A modal confirmation over a dimming scrim. Focus starts on the cancel button and stays
 * inside the sheet; Escape or a press on the scrim cancels. While it is open no key
 * reaches the page's own handlers.
 */
export function ConfirmSheet({ title, body, confirmLabel, cancelLabel = "Cancel", destructive, onConfirm, onCancel }: Props) {
  const sheetRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const cancelHandler = useRef(onCancel);
  cancelHandler.current = onCancel;
  const titleId = useId();
  const bodyId = useId();

  useEffect(() => {
    const release = holdModal();
    const returnFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    cancelRef.current?.focus();

    // Capture phase on the window runs before any handler of the page, wherever focus is.
    const onKey = (event: KeyboardEvent) => {
      event.stopPropagation();
      if (event.key === "Escape") {
        event.preventDefault();
        cancelHandler.current();
      } else if (event.key === "Tab") {
        keepFocusInside(event, sheetRef.current);
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      release();
      if (returnFocus?.isConnected) returnFocus.focus();
    };
  }, []);

  return (
    <div
      className="scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div ref={sheetRef} className="sheet" role="alertdialog" aria-modal="true" aria-labelledby={titleId} aria-describedby={bodyId}>
        <h2 id={titleId} className="sheet-title">
          {title}
        </h2>
        <p id={bodyId} className="sheet-body">
          {body}
        </p>
        <div className="sheet-actions">
          <button ref={cancelRef} type="button" className="btn" onClick={onCancel}>
            {cancelLabel}
          </button>
          <button type="button" className={destructive ? "btn btn-danger" : "btn btn-primary"} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
