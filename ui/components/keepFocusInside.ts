// Keeps Tab and Shift+Tab going round the controls of one box (a sheet, a card) instead of
// leaving it for the page behind or for the window around the page.

/** Call on a Tab key press: moves focus to the box's other end where it would leave the box. */
export function keepFocusInside(event: KeyboardEvent, box: HTMLElement | null): void {
  if (!box) return;
  const focusable = [...box.querySelectorAll<HTMLElement>("button:not([disabled]), input, textarea, select, [tabindex='0']")];
  if (focusable.length === 0) return;
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  const active = document.activeElement;
  if (event.shiftKey && (active === first || !box.contains(active))) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (active === last || !box.contains(active))) {
    event.preventDefault();
    first.focus();
  }
}
