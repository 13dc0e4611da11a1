// Turns one key press, as the page sees it, into what a shortcut recorder does with it:
// stop, show the modifiers held so far, or take a whole accelerator text. Keys are named
// from the physical key where a held Shift would change the character (Shift+1 is "1",
// not "!"), so the text names the keys the user pressed.

/** The parts of a keyboard event the recorder reads. */
export interface KeyPress {
  /** The key's value ("a", "!", "Control", "ArrowUp"). */
  key: string;
  /** The physical key ("KeyA", "Digit1", "Space"). */
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export type Modifier = "Command" | "Control" | "Alt" | "Shift";

export type RecordedKey =
  /** End the recording without a new shortcut. */
  | { kind: "cancel" }
  /** Only modifiers so far: these, in the order they are shown while recording. */
  | { kind: "modifiers"; held: Modifier[] }
  /** A whole accelerator text, still to be checked. */
  | { kind: "accelerator"; text: string };

/** What the pressed key itself adds when it is a modifier key. */
const MODIFIER_KEYS: Record<string, Modifier> = {
  Control: "Control",
  Shift: "Shift",
  Alt: "Alt",
  AltGraph: "Alt",
  Meta: "Command",
  OS: "Command",
  Super: "Command",
  Hyper: "Command",
};

/** Order in the accelerator text. */
const ACCELERATOR_ORDER: readonly Modifier[] = ["Command", "Control", "Alt", "Shift"];
/** Order while only modifiers are held, as they read on screen. */
const HELD_ORDER: readonly Modifier[] = ["Control", "Alt", "Shift", "Command"];

/** The punctuation keys by their place on the keyboard, so Shift does not change them. */
const PUNCTUATION_CODES: Record<string, string> = {
  Minus: "-",
  Equal: "=",
  Comma: ",",
  Period: ".",
  Slash: "/",
  Semicolon: ";",
  Quote: "'",
  Backquote: "`",
  BracketLeft: "[",
  BracketRight: "]",
  Backslash: "\\",
};

/** The modifier a key holds down, or null for any other key. */
export function modifierOfKey(key: string): Modifier | null {
  return MODIFIER_KEYS[key] ?? null;
}

/**
 * The modifiers held: those the event reports, and the pressed key when it is one.
 * `commandDown` says that the Command key was seen going down and not up: WebKitGTK on
 * X11 never reports the Super key as held in later events. The other modifiers are taken
 * from the event alone, which stays right when their releases go to another program.
 */
export function heldModifiers(press: KeyPress, commandDown = false, order: readonly Modifier[] = HELD_ORDER): Modifier[] {
  const held = new Set<Modifier>();
  if (press.metaKey || commandDown) held.add("Command");
  if (press.ctrlKey) held.add("Control");
  if (press.altKey) held.add("Alt");
  if (press.shiftKey) held.add("Shift");
  const own = modifierOfKey(press.key);
  if (own) held.add(own);
  return order.filter((modifier) => held.has(modifier));
}

/** The key's name in an accelerator text. */
export function keyName(press: KeyPress): string {
  const { key, code } = press;
  if (/^[A-Za-z]$/.test(key)) return key.toUpperCase();
  if (/^[0-9]$/.test(key)) return key;
  if (/^Key[A-Z]$/.test(code)) return code.slice(3);
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  if (code === "Space" || key === " ") return "Space";
  // A shifted punctuation key gives another character ("_" for "-"): name the key itself.
  const punctuation = PUNCTUATION_CODES[code];
  if (press.shiftKey && punctuation && !Object.values(PUNCTUATION_CODES).includes(key)) return punctuation;
  return key.length === 1 ? key.toUpperCase() : key;
}

/** What the recorder does with one key press; `commandDown` as for `heldModifiers`. */
export function recordKey(press: KeyPress, commandDown = false): RecordedKey {
  const held = heldModifiers(press, commandDown);
  const has = (modifier: Modifier) => held.includes(modifier);
  if (press.key === "Escape" || (press.key === "Backspace" && !has("Control") && !has("Command") && !has("Alt"))) {
    return { kind: "cancel" };
  }
  if (modifierOfKey(press.key)) return { kind: "modifiers", held };
  const modifiers = heldModifiers(press, commandDown, ACCELERATOR_ORDER);
  return { kind: "accelerator", text: [...modifiers, keyName(press)].join("+") };
}
