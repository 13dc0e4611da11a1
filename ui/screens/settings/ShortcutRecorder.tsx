// A button that shows a global shortcut and, once clicked, records a new one from the
// keys the user presses. Every key press while recording belongs to the recorder alone.
import { useId, useRef, useState, type KeyboardEvent } from "react";
import { KeyCaps } from "../../components/KeyCaps";
import { checkAccelerator } from "../../shortcuts/acceleratorCheck";
import { heldModifiers, modifierOfKey, recordKey, type Modifier } from "../../shortcuts/recordKey";

interface Props {
  /** "Capture" or "Collect". */
  label: string;
  /** The accelerator text shown at rest. */
  accelerator: string;
  os: string;
  /** Recording began. */
  onStart: () => void;
  /** A valid accelerator was recorded. */
  onCommit: (accelerator: string) => void;
  /** Recording ended without one. */
  onCancel: () => void;
  disabled?: boolean;
}

export function ShortcutRecorder({ label, accelerator, os, onStart, onCommit, onCancel, disabled }: Props) {
  const [recording, setRecording] = useState(false);
  const [held, setHeld] = useState<Modifier[]>([]);
  const [error, setError] = useState<string | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  // Read by the blur that ends a recording, which may come before the next render.
  const active = useRef(false);
  const committed = useRef(false);
  // The Command (Super) key was seen going down and not yet up while recording.
  const commandDown = useRef(false);
  const errorId = useId();

  const start = () => {
    if (active.current) return;
    active.current = true;
    committed.current = false;
    commandDown.current = false;
    setRecording(true);
    setHeld([]);
    setError(null);
    onStart();
  };

  const end = () => {
    if (!active.current) return;
    active.current = false;
    commandDown.current = false;
    setRecording(false);
    setHeld([]);
    if (!committed.current) onCancel();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!active.current) return;
    event.preventDefault();
    event.stopPropagation();
    if (modifierOfKey(event) === "Command") commandDown.current = true;
    const recorded = recordKey(event, commandDown.current);
    if (recorded.kind === "cancel") {
      button.current?.blur();
    } else if (recorded.kind === "modifiers") {
      setHeld(recorded.held);
    } else {
      const problem = checkAccelerator(recorded.text);
      setHeld([]);
      setError(problem);
      if (problem !== null) return;
      committed.current = true;
      onCommit(recorded.text);
      button.current?.blur();
    }
  };

  // A released modifier leaves the others held; the space bar's release would click.
  const onKeyUp = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!active.current) return;
    event.preventDefault();
    event.stopPropagation();
    // The system may still count the released key as held in this event.
    const released = modifierOfKey(event);
    if (released === "Command") commandDown.current = false;
    const { ctrlKey, altKey, shiftKey, metaKey } = event;
    setHeld(heldModifiers({ key: "", code: "", ctrlKey, altKey, shiftKey, metaKey }, commandDown.current).filter((held) => held !== released));
  };

  return (
    <div className="recorder">
      <button
        ref={button}
        type="button"
        className={`btn recorder-button${recording ? " is-recording" : ""}`}
        aria-label={recording ? undefined : `${label} shortcut: ${accelerator}. Click to change.`}
        aria-describedby={error ? errorId : undefined}
        disabled={disabled}
        onClick={start}
        onKeyDown={onKeyDown}
        onKeyUp={onKeyUp}
        onBlur={end}
      >
        {!recording ? (
          <KeyCaps accel={accelerator} os={os} />
        ) : held.length > 0 ? (
          <KeyCaps accel={[...held, "…"].join("+")} os={os} />
        ) : (
          <span className="recorder-prompt">Type a shortcut</span>
        )}
      </button>
      {error && (
        <p id={errorId} className="field-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
