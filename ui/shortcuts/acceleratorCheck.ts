// Whether an accelerator text ("Control+Shift+G") is one the product can register: one
// or more modifier names and one key name joined by "+". Names are matched exactly,
// case included, because the same text is stored, registered and shown.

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
