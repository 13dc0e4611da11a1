import { accelSpoken, keyCapsOf } from "./keyCaps";

interface Props {
  /** An accelerator text such as "Control+Shift+G". */
  accel: string;
  /** The system word from the host ("windows", "linux", "macos"). */
  os: string;
  /** Extra class, for example "on-accent" inside a primary button. */
  variant?: string;
}

/** An accelerator shown as key caps with the key names of the user's system. */
export function KeyCaps({ accel, os, variant }: Props) {
  const caps = keyCapsOf(accel, os);
  if (caps.length === 0) return null;
  return (
    <span className={variant ? `keycaps ${variant}` : "keycaps"}>
      <span className="sr-only">{accelSpoken(accel, os)}</span>
      <span className="keycaps-row" aria-hidden="true">
        {caps.map((cap, index) => (
          <kbd key={index} className={isSymbol(cap) ? "keycap keycap-symbol" : "keycap"}>
            {cap}
          </kbd>
        ))}
      </span>
    </span>
  );
}

/** Arrows and the macOS modifier signs, drawn larger than letters to read at cap size. */
function isSymbol(cap: string): boolean {
  return cap.length === 1 && cap.charCodeAt(0) > 0x7f;
}
