// Frameless windows are moved by the areas their pages mark with `data-drag-region`. A press
// of the primary button on such an area asks the host to hand the press to the window
// manager, which then moves the window with the pointer until the button is released.
// Controls inside a marked area (buttons, fields, links, anything marked `data-no-drag`)
// keep their own behaviour.
import { host } from "./commands";

const DRAG_REGION = "[data-drag-region]";

const NO_DRAG = [
  "button",
  "input",
  "textarea",
  "select",
  "option",
  "label",
  "summary",
  "a[href]",
  "[contenteditable]:not([contenteditable='false'])",
  "[role='button']",
  "[role='link']",
  "[role='checkbox']",
  "[role='radio']",
  "[role='switch']",
  "[role='tab']",
  "[role='menuitem']",
  "[role='option']",
  "[role='slider']",
  "[role='textbox']",
  "[tabindex]:not([tabindex='-1'])",
  "[data-no-drag]",
].join(", ");

export interface PressEvent {
  button: number;
  target: EventTarget | null;
  defaultPrevented: boolean;
}

/** Whether this press should move the window: the primary button on a marked area, not on a control. */
export function startsWindowDrag(press: PressEvent): boolean {
  if (press.button !== 0 || press.defaultPrevented) return false;
  const target = press.target;
  if (!(target instanceof Element)) return false;
  const region = target.closest(DRAG_REGION);
  if (!region) return false;
  const control = target.closest(NO_DRAG);
  // A control that holds the whole marked area does not stop the drag; one inside it does.
  return control === null || (control !== region && control.contains(region));
}

/** Installs the one listener that starts window moves for this page. */
export function installWindowDragging(target: Window, startDragging: () => Promise<unknown> = host.startDragging): void {
  target.addEventListener("mousedown", (event) => {
    if (!startsWindowDrag(event)) return;
    // The press belongs to the move now: it must not start a text selection in the page.
    event.preventDefault();
    startDragging().catch(() => undefined);
  });
}
