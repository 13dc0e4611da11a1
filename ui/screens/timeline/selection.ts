// How the timeline's multiple selection answers clicks, arrow keys, reloads and deletions.
// Pure functions over the list's ids (newest first) and the selection, which keeps its ids
// in the order they were selected: its last id is the entry the arrow keys move from.

export interface Selection {
  selected: readonly number[];
  /** The entry a Shift-click extends from. */
  anchor: number | null;
}

export interface ClickModifiers {
  /** Shift: extend from the anchor. */
  range: boolean;
  /** Control (Command on macOS): add or remove one entry. */
  toggle: boolean;
}

/** The selected ids in list order, whatever order they were selected in. */
export function inListOrder(selected: readonly number[], ids: readonly number[]): number[] {
  const chosen = new Set(selected);
  return ids.filter((id) => chosen.has(id));
}

/**
 * A click on a row. With Shift and an anchor in the list: every entry from the anchor to
 * the clicked one, in list order, and the anchor stays. Otherwise the clicked entry becomes
 * the anchor; Control toggles it, except that the only selected entry stays selected; a
 * plain click selects it alone.
 */
export function clickRow(selection: Selection, ids: readonly number[], clicked: number, modifiers: ClickModifiers): Selection {
  const from = selection.anchor === null ? -1 : ids.indexOf(selection.anchor);
  const to = ids.indexOf(clicked);
  if (modifiers.range && from >= 0 && to >= 0) {
    return { selected: ids.slice(Math.min(from, to), Math.max(from, to) + 1), anchor: selection.anchor };
  }
  if (!modifiers.toggle) return { selected: [clicked], anchor: clicked };
  if (!selection.selected.includes(clicked)) return { selected: [...selection.selected, clicked], anchor: clicked };
  if (selection.selected.length === 1) return { selected: selection.selected, anchor: clicked };
  return { selected: selection.selected.filter((id) => id !== clicked), anchor: clicked };
}

/**
 * Down (1) or Up (-1): the entry after or before the last selected one, alone, kept within
 * the list; with nothing selected either key takes the first entry. It becomes the anchor.
 */
export function step(selection: Selection, ids: readonly number[], direction: 1 | -1): Selection {
  if (ids.length === 0) return selection;
  const last = selection.selected[selection.selected.length - 1];
  const at = last === undefined ? -1 : ids.indexOf(last);
  const next = at < 0 ? ids[0] : ids[Math.min(Math.max(at + direction, 0), ids.length - 1)];
  return { selected: [next], anchor: next };
}

/** After a reload: the selected ids still listed, else the first entry alone, else nothing. */
export function keepSelected(selected: readonly number[], ids: readonly number[]): number[] {
  const listed = new Set(ids);
  const kept = selected.filter((id) => listed.has(id));
  if (kept.length > 0) return kept;
  return ids.length > 0 ? [ids[0]] : [];
}

/**
 * The entry to select once `deleted` are gone: the one that then stands where the first of
 * them stood, or the last one when that is past the end; null when nothing remains.
 */
export function afterDeletion(ids: readonly number[], deleted: readonly number[]): number | null {
  const gone = new Set(deleted);
  const position = ids.findIndex((id) => gone.has(id));
  const remaining = ids.filter((id) => !gone.has(id));
  if (remaining.length === 0) return null;
  return remaining[Math.min(Math.max(position, 0), remaining.length - 1)];
}
