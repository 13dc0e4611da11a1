// Whether an accelerator text ("Control+Shift+G") is one the product can register: one
// or more modifier names and one key name joined by "+". Names are matched exactly,
// case included, because the same text is stored, registered and shown. And whether two
// texts name the same keys, as the host decides it.

export const MODIFIER_NAMES: readonly string[] = [
  "Command",
  "Cmd",
  "Control",
  "Ctrl",
  "Alt",
  "Option",
  "Shift",
  "Super",
  "CommandOrControl",
  "CmdOrCtrl",
];

const NAMED_KEYS: readonly string[] = [
  "Space",
  "Enter",
  "Tab",
  "Backspace",
  "Delete",
  "Up",
  "Down",
  "Left",
  "Right",
  "Home",
  "End",
  "PageUp",
  "PageDown",
];

const PUNCTUATION_KEYS = "-=,./;'`[]\\";

export const NEEDS_MODIFIER_AND_KEY = "Use at least one modifier and a key, for example Command+Shift+G";
export const UNKNOWN_MODIFIER = "Unknown modifier. Use Command, Control, Alt, Option or Shift";
export const NEEDS_KEY = "Add a key after the modifiers";

function isKeyName(piece: string): boolean {
  if (/^[A-Za-z0-9]$/.test(piece)) return true;
  if (/^F[0-9]{1,2}$/.test(piece)) return true;
  if (piece.length === 1 && PUNCTUATION_KEYS.includes(piece)) return true;
  return NAMED_KEYS.includes(piece);
}

/** Null when the text is a valid accelerator, else the one message that says what is wrong. */
export function checkAccelerator(text: string): string | null {
  const pieces = text.split("+").map((piece) => piece.trim());
  if (pieces.length < 2 || pieces.some((piece) => piece === "")) return NEEDS_MODIFIER_AND_KEY;
  const key = pieces[pieces.length - 1];
  if (pieces.slice(0, -1).some((piece) => !MODIFIER_NAMES.includes(piece))) return UNKNOWN_MODIFIER;
  if (MODIFIER_NAMES.includes(key)) return NEEDS_KEY;
  if (!isKeyName(key)) return `Key "${key}" is not supported`;
  return null;
}

/** What each modifier name holds down; "Command" is the key with the system's logo, as the host registers it. */
const MODIFIER_MEANING: Record<string, string> = {
  Command: "super",
  Cmd: "super",
  Super: "super",
  Control: "control",
  Ctrl: "control",
  CommandOrControl: "control",
  CmdOrCtrl: "control",
  Alt: "alt",
  Option: "alt",
  Shift: "shift",
};

function combination(text: string): string | null {
  if (checkAccelerator(text) !== null) return null;
  const pieces = text.split("+").map((piece) => piece.trim());
  const modifiers = new Set(pieces.slice(0, -1).map((piece) => MODIFIER_MEANING[piece]));
  return [...[...modifiers].sort(), pieces[pieces.length - 1].toUpperCase()].join("+");
}

/**
 * Whether two accelerator texts name one key combination, whatever the order, spelling
 * ("Ctrl", "Control") or case of their names: only one of two such shortcuts could work.
 */
export function sameCombination(a: string, b: string): boolean {
  if (a.toLowerCase() === b.toLowerCase()) return true;
  const first = combination(a);
  return first !== null && first === combination(b);
}
