import { useEffect, useState } from "react";
import { Icon } from "../../components/Icon";
import { KeyCaps } from "../../components/KeyCaps";
import "./shared.css";

/** How long the button says "Copied" after a copy. */
export const COPIED_MS = 1400;

/** The copy keys named on copy buttons: Ctrl+C, or ⌘C on macOS. */
export const COPY_ACCEL = "CommandOrControl+C";

interface Props {
  /** "Copy plain text", "Copy 3" and so on. */
  label: string;
  /** Raised by every successful copy; each raise shows "Copied" for a while. */
  pulse: number;
  os: string;
  disabled?: boolean;
  onCopy: () => void;
}

/** The primary copy button with the copy keys; it confirms each copy for a moment. */
export function CopyButton({ label, pulse, os, disabled, onCopy }: Props) {
  const [confirming, setConfirming] = useState(false);

  useEffect(() => {
    if (pulse === 0) return;
    setConfirming(true);
    const timer = setTimeout(() => setConfirming(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [pulse]);

  return (
    <button type="button" className={`btn btn-primary copy-button${confirming ? " is-confirming" : ""}`} disabled={disabled} onClick={onCopy}>
      {confirming ? (
        <>
          <Icon name="check" />
          <span className="copy-button-label"> Copied</span>
        </>
      ) : (
        <>
          <span className="copy-button-label">{label}</span>
          <KeyCaps accel={COPY_ACCEL} os={os} variant="on-accent" />
        </>
      )}
    </button>
  );
}
