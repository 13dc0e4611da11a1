// The privacy statement shown inside the application, as a sheet over the settings page.
import { useEffect, useId, useRef } from "react";
import { holdModal } from "../../components/modalState";
import { PRIVACY_LEDE, privacyStatement } from "./privacyStatement";

interface Props {
  os: string;
  onClose: () => void;
}

/** A modal sheet; Escape, a press on the scrim or the Close button closes it. */
export function PrivacySheet({ os, onClose }: Props) {
  const closeButton = useRef<HTMLButtonElement>(null);
  const text = useRef<HTMLDivElement>(null);
  const closeHandler = useRef(onClose);
  closeHandler.current = onClose;
  const titleId = useId();

  useEffect(() => {
    const release = holdModal();
    const returnFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    closeButton.current?.focus();
    // Before any handler of the page: while the sheet is open, keys are its own.
    const onKey = (event: KeyboardEvent) => {
      event.stopPropagation();
      if (event.key === "Escape") {
        event.preventDefault();
        closeHandler.current();
      } else if (event.key === "Tab") {
        // Focus stays inside: it moves between the text, which scrolls by keys, and Close.
        event.preventDefault();
        const next = document.activeElement === closeButton.current ? text.current : closeButton.current;
        next?.focus();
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
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="sheet privacy-sheet" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId} className="sheet-title">
          Privacy
        </h2>
        <div ref={text} className="privacy-text" tabIndex={0}>
          <p className="privacy-lede">{PRIVACY_LEDE}</p>
          {privacyStatement(os).map((section) => (
            <section key={section.heading}>
              <h3>{section.heading}</h3>
              {section.paragraphs.map((paragraph) => (
                <p key={paragraph}>{paragraph}</p>
              ))}
            </section>
          ))}
        </div>
        <div className="sheet-actions">
          <button ref={closeButton} type="button" className="btn btn-primary" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
