// How an accelerator text ("Control+Shift+G") is shown: one key cap per piece, with
// the key names of the system the user is on.

const ARROWS: Record<string, string> = { up: "↑", down: "↓", left: "←", right: "→" };

const PC_NAMES: Record<string, string> = {
  command: "Win",
  cmd: "Win",
  super: "Win",
  commandorcontrol: "Ctrl",
  cmdorctrl: "Ctrl",
  control: "Ctrl",
  option: "Alt",
  escape: "Esc",
  ...ARROWS,
};

type MacModifier = 0 | 1 | 2 | 3;

/** macOS modifiers in the order they are shown: Control, Alt, Shift, Command. */
const MAC_MODIFIERS: Record<string, { order: MacModifier; symbol: string }> = {
  control: { order: 0, symbol: "⌃" },
  ctrl: { order: 0, symbol: "⌃" },
  alt: { order: 1, symbol: "⌥" },
  option: { order: 1, symbol: "⌥" },
  shift: { order: 2, symbol: "⇧" },
  command: { order: 3, symbol: "⌘" },
  cmd: { order: 3, symbol: "⌘" },
  commandorcontrol: { order: 3, symbol: "⌘" },
  cmdorctrl: { order: 3, symbol: "⌘" },
  super: { order: 3, symbol: "⌘" },
};

const MAC_KEYS: Record<string, string> = {
  enter: "↩",
  backspace: "⌫",
  delete: "⌦",
  tab: "⇥",
  escape: "Esc",
  space: "Space",
  ...ARROWS,
};

const MAC_SPOKEN: Record<string, string> = {
  "⌃": "Control",
  "⌥": "Option",
  "⇧": "Shift",
  "⌘": "Command",
  "↩": "Return",
  "⌫": "Delete",
  "⌦": "Forward Delete",
  "⇥": "Tab",
};

const SPOKEN_ARROWS: Record<string, string> = { "↑": "Up", "↓": "Down", "←": "Left", "→": "Right" };

/** The accelerator's pieces: split at "+", trimmed, empty pieces dropped. */
export function accelPieces(accel: string): string[] {
  return accel
    .split("+")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** The key caps shown for an accelerator on the given system ("windows", "linux", "macos"). */
export function keyCapsOf(accel: string, os: string): string[] {
  const pieces = accelPieces(accel);
  if (os === "macos") {
    const modifiers = pieces
      .filter((piece) => MAC_MODIFIERS[piece.toLowerCase()])
      .map((piece) => MAC_MODIFIERS[piece.toLowerCase()])
      .sort((a, b) => a.order - b.order)
      .map((modifier) => modifier.symbol);
    const keys = pieces
      .filter((piece) => !MAC_MODIFIERS[piece.toLowerCase()])
      .map((piece) => MAC_KEYS[piece.toLowerCase()] ?? piece);
    return [...modifiers, ...keys];
  }
  return pieces.map((piece) => {
    const name = piece.toLowerCase();
    // The key that Windows calls Win is the Super key on Linux desktops.
    if (os === "linux" && (name === "super" || name === "command" || name === "cmd")) return "Super";
    return PC_NAMES[name] ?? piece;
  });
}

/** The accelerator as one line of text: "Ctrl+Shift+G", or "⇧⌘G" on macOS. */
export function accelPlainText(accel: string, os: string): string {
  return keyCapsOf(accel, os).join(os === "macos" ? "" : "+");
}

/** What assistive technology reads for the key caps: the keys separated by spaces. */
export function accelSpoken(accel: string, os: string): string {
  return keyCapsOf(accel, os)
    .map((cap) => (os === "macos" ? MAC_SPOKEN[cap] : undefined) ?? SPOKEN_ARROWS[cap] ?? cap)
    .join(" ");
}
