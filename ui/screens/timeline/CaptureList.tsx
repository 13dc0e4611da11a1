// The Captures page's list: one list box of entries under sticky day headings, each row
// with its title, time, a two-line snippet and its tags. Rows are drawn again only when
// their entry or their selected state changes, so moving the selection through hundreds of
// entries touches two rows. A new list first shows the rows that fill a window and adds the
// rest once those are on the screen.
import { forwardRef, memo, useEffect, useMemo, useState, type MouseEvent } from "react";
import { Icon } from "../../components/Icon";
import { areaWord } from "../../render/entryViews";
import type { CaptureListItem } from "../../store/captures";
import type { ClickModifiers } from "./selection";
import { groupByDay, timeLabel } from "./timeLabels";
import { afterNextPaint } from "./timing";

/** The element id of an entry's row, by which it is brought into view. */
export function rowId(id: number): string {
  return `cap-${id}`;
}

// A row shows two lines of snippet at most; the rest of a long text never reaches the page.
const SNIPPET_CHARS = 180;

/** Rows drawn at first: more than the tallest window shows. */
export const FIRST_ROWS = 40;

/** The text under the title: the plain text less the title's first occurrence, on one line. */
export function snippetOf(item: Pick<CaptureListItem, "title" | "text">): string {
  const rest = item.text.replace(item.title, "").replace(/\s+/g, " ").trim();
  return rest === "" ? "\u00a0" : rest.slice(0, SNIPPET_CHARS);
}

interface RowProps {
  item: CaptureListItem;
  selected: boolean;
  onPick: (id: number, modifiers: ClickModifiers) => void;
}

const Row = memo(function Row({ item, selected, onPick }: RowProps) {
  const snippet = useMemo(() => snippetOf(item), [item]);
  const onMouseDown = (event: MouseEvent) => {
    // Shift with the mouse button extends the selection; it does not start a text selection.
    if (event.shiftKey) event.preventDefault();
  };
  const onClick = (event: MouseEvent) =>
    onPick(item.id, { range: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
  return (
    <div
      id={rowId(item.id)}
      className={`capture-row${selected ? " is-selected" : ""}`}
      role="option"
      aria-selected={selected}
      onMouseDown={onMouseDown}
      onClick={onClick}
    >
      <div className="capture-row-head">
        <span className="capture-row-title">{item.title}</span>
        <span className="capture-row-time">{timeLabel(item.createdAt)}</span>
      </div>
      <p className="capture-row-snippet">{snippet}</p>
      {(item.pinned || item.kind !== "capture" || item.cleaned) && (
        <div className="capture-tags">
          {item.pinned && (
            <span className="capture-tag">
              <Icon name="pin" size={12} />
              Pinned
            </span>
          )}
          {item.kind === "session" && (
            <span className="capture-tag">
              <Icon name="layers" size={12} />
              {areaWord(item.partCount)}
            </span>
          )}
          {item.kind === "document" && (
            <span className="capture-tag">
              <Icon name="file" size={12} />
              Document
            </span>
          )}
          {item.cleaned && (
            <span className="capture-tag">
              <Icon name="wand" size={12} />
              Cleaned
            </span>
          )}
        </div>
      )}
    </div>
  );
});

interface Props {
  items: readonly CaptureListItem[];
  selected: readonly number[];
  /** The time the day headings are counted from. */
  now: number;
  /** An entry about to be brought into view: its row must be drawn now. */
  revealId: number | null;
  onPick: (id: number, modifiers: ClickModifiers) => void;
}

export const CaptureList = memo(
  forwardRef<HTMLDivElement, Props>(function CaptureList({ items, selected, now, revealId, onPick }, ref) {
    // The list whose every row is drawn; a new one starts with its first rows only.
    const [complete, setComplete] = useState<readonly CaptureListItem[] | null>(null);
    const revealAt = useMemo(() => (revealId === null ? -1 : items.findIndex((item) => item.id === revealId)), [items, revealId]);
    const whole = complete === items || items.length <= FIRST_ROWS || revealAt >= FIRST_ROWS;
    useEffect(() => {
      if (whole) return;
      let live = true;
      afterNextPaint(() => live && setComplete(items));
      return () => {
        live = false;
      };
    }, [items, whole]);
    const drawn = whole ? items : items.slice(0, FIRST_ROWS);
    const groups = useMemo(() => groupByDay(drawn, now), [drawn, now]);
    const chosen = useMemo(() => new Set(selected), [selected]);
    const last = selected[selected.length - 1];
    return (
      <div
        ref={ref}
        className="capture-list"
        role="listbox"
        aria-label="Captures, newest first"
        aria-multiselectable="true"
        aria-activedescendant={last === undefined || !chosen.has(last) ? undefined : rowId(last)}
        aria-busy={!whole}
        tabIndex={0}
      >
        {groups.map((group, index) => (
          <div key={`${index}:${group.label}`} className="day-group" role="group" aria-labelledby={`day-${index}`}>
            <div id={`day-${index}`} className="day-heading" role="presentation">
              {group.label}
            </div>
            {group.entries.map((item) => (
              <Row key={item.id} item={item} selected={chosen.has(item.id)} onPick={onPick} />
            ))}
          </div>
        ))}
      </div>
    );
  }),
);
