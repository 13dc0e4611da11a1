import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
}

interface Props<T extends string> {
  options: readonly SegmentOption<T>[];
  value: T;
  onChange: (value: T) => void;
  /** Accessible name of the group. */
  label: string;
  /** Tabs (a tab list) rather than a radio group. */
  tabs?: boolean;
  /** Stretch over the full width, options sharing it equally. */
  full?: boolean;
}

interface Marker {
  left: number;
  width: number;
}

/**
 * A row of mutually exclusive options with a marker that slides under the chosen one.
 * Left and Right move the choice, wrapping at both ends; only the chosen option is in the
 * tab order.
 */
export function SegmentedControl<T extends string>({ options, value, onChange, label, tabs, full }: Props<T>) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const [marker, setMarker] = useState<Marker | null>(null);
  const chosen = options.findIndex((option) => option.value === value);

  useLayoutEffect(() => {
    const measure = () => {
      const button = buttons.current[chosen];
      const next = button ? { left: button.offsetLeft, width: button.offsetWidth } : null;
      setMarker((prev) => (prev && next && prev.left === next.left && prev.width === next.width ? prev : next));
    };
    measure();
    const group = buttons.current[0]?.parentElement;
    if (!group || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(group);
    return () => observer.disconnect();
  }, [chosen, options]);

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (step === 0 || options.length === 0) return;
    event.preventDefault();
    const next = (index + step + options.length) % options.length;
    onChange(options[next].value);
    buttons.current[next]?.focus();
  };

  return (
    <div
      className={`segmented${full ? " full" : ""}${marker && marker.width > 0 ? " has-marker" : ""}`}
      role={tabs ? "tablist" : "radiogroup"}
      aria-label={label}
    >
      {marker && marker.width > 0 && (
        <span className="segmented-marker" aria-hidden="true" style={{ transform: `translateX(${marker.left}px)`, width: marker.width }} />
      )}
      {options.map((option, index) => {
        const isChosen = index === chosen;
        return (
          <button
            key={option.value}
            ref={(element) => {
              buttons.current[index] = element;
            }}
            type="button"
            className={`segment${isChosen ? " is-chosen" : ""}`}
            role={tabs ? "tab" : "radio"}
            aria-selected={tabs ? isChosen : undefined}
            aria-checked={tabs ? undefined : isChosen}
            tabIndex={isChosen || (chosen < 0 && index === 0) ? 0 : -1}
            onClick={() => {
              if (!isChosen) onChange(option.value);
            }}
            onKeyDown={(event) => onKeyDown(event, index)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
