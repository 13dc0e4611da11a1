import { useEffect, useId, useRef, useState } from "react";
import { Icon } from "../../components/Icon";
import type { CleanerId } from "../../shared/types";
import { CleanerChecklist } from "./CleanerChecklist";
import "./shared.css";

export interface CleanApplyAction {
  /** "Clean again" when not given. */
  label?: string;
  onApply: () => void;
}

interface Props {
  chosen: readonly CleanerId[];
  onChoose: (chosen: CleanerId[]) => void;
  /** Offered as a full-width button at the foot of the popover when given. */
  apply?: CleanApplyAction;
  disabled?: boolean;
}

/**
 * The "Clean" button with the count of chosen cleaners, and its popover with the cleaner
 * checklist. A press outside or Escape closes the popover; that Escape goes no further.
 */
export function CleanButton({ chosen, onChoose, apply, disabled }: Props) {
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const popoverId = useId();
  const count = chosen.length;

  useEffect(() => {
    if (disabled) setOpen(false);
  }, [disabled]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || !wrapper.current?.contains(event.target)) setOpen(false);
    };
    // Capture phase on the window runs before the screen's own keys, wherever focus is.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      if (wrapper.current?.contains(document.activeElement)) button.current?.focus();
    };
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open]);

  return (
    <div className="clean-anchor" ref={wrapper}>
      <button
        ref={button}
        type="button"
        className={`btn btn-small clean-button${count > 0 ? " is-on" : ""}`}
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-controls={open ? popoverId : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        <Icon name="wand" />
        Clean
        {count > 0 && <span className="count-badge">{count}</span>}
      </button>
      {open && (
        <div id={popoverId} className="clean-popover" role="dialog" aria-label="Clean before copying">
          <div className="clean-popover-head">
            <h2>Clean before copying</h2>
            <p>On this device. Rewriting takes a little longer.</p>
          </div>
          <CleanerChecklist chosen={chosen} onChoose={onChoose} />
          {apply && (
            <button
              type="button"
              className="btn btn-primary clean-apply"
              onClick={() => {
                setOpen(false);
                apply.onApply();
              }}
            >
              {apply.label ?? "Clean again"}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
