// Whether a modal sheet is open in this window. Screen-wide key handlers of a page ask
// this before acting, so that keys meant for the sheet never reach the page beneath.

let openSheets = 0;

export function isModalOpen(): boolean {
  return openSheets > 0;
}

/** Counts one sheet as open; returns the function that counts it closed again. */
export function holdModal(): () => void {
  openSheets += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    openSheets -= 1;
  };
}
