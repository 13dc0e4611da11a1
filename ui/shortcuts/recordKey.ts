// Turns one key press, as the page sees it, into what a shortcut recorder does with it:
// stop, show the modifiers held so far, or take a whole accelerator text. Keys are named
// from the physical key where a held Shift would change the character (Shift+1 is "1",
// not "!"), and a modifier key by its place on the keyboard rather than by the symbol it
// gives (on the standard X keymap Shift+Alt gives Meta), so the text names the keys the
// user pressed.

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

/** The modifier keys by their place on the keyboard. */
const MODIFIER_CODES: Record<string, Modifier> = {
  ControlLeft: "Control",
  ControlRight: "Control",
  ShiftLeft: "Shift",
  ShiftRight: "Shift",
  AltLeft: "Alt",
  AltRight: "Alt",
  MetaLeft: "Command",
  MetaRight: "Command",
  OSLeft: "Command",
  OSRight: "Command",
};

/** A modifier by the symbol a key gives, for keys that are not where modifiers usually are (Caps Lock made Control). */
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

/**
 * The modifier a key holds down, or null for any other key: the physical key decides, and
 * the symbol only for a key that is not one of the usual modifier keys.
 */
export function modifierOfKey(press: Pick<KeyPress, "key" | "code">): Modifier | null {
  return MODIFIER_CODES[press.code] ?? MODIFIER_KEYS[press.key] ?? null;
}

/**
 * The modifiers held: those the event reports, and the pressed key when it is one.
 * `commandDown` says that the Command key was seen going down and not up: WebKitGTK on
 * X11 never reports the Super key as held in later events. The other modifiers are taken
 * from the event alone, which stays right when their releases go to another program.
 */
export function heldModifiers(press: KeyPress, commandDown = false, order: readonly Modifier[] = HELD_ORDER): Modifier[] {
  const own = modifierOfKey(press);
  // A modifier key's own press carries the flag of the symbol it gives: Alt pressed after
  // Shift gives Meta and sets the meta flag, though no Command key is down.
  const symbol = MODIFIER_KEYS[press.key];
  const borrowed = symbol !== undefined && symbol !== own ? symbol : null;
  const flags: [boolean, Modifier][] = [
    [press.metaKey, "Command"],
    [press.ctrlKey, "Control"],
    [press.altKey, "Alt"],
    [press.shiftKey, "Shift"],
  ];
  const held = new Set<Modifier>();
  for (const [on, modifier] of flags) if (on && modifier !== borrowed) held.add(modifier);
  if (commandDown) held.add("Command");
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
  if (modifierOfKey(press)) return { kind: "modifiers", held };
  const modifiers = heldModifiers(press, commandDown, ACCELERATOR_ORDER);
  return { kind: "accelerator", text: [...modifiers, keyName(press)].join("+") };
}
