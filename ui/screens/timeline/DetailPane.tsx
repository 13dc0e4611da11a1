// The Captures page's right-hand pane: what is selected, its actions (pin, delete), the
// format tabs with the copy button, the version switch for cleaned entries, and the preview
// of the selection as it would be copied.
import { cleanReportSummary } from "../../cleaners/report";
import { Icon } from "../../components/Icon";
import { areaWord, partsOf } from "../../render/entryViews";
import type { FormatId, PartsVersion } from "../../shared/types";
import type { CaptureListItem } from "../../store/captures";
import { CopyButton } from "../shared/CopyButton";
import { FormatTabs } from "../shared/FormatTabs";
import { Preview } from "../shared/Preview";
import { VersionSwitch } from "../shared/VersionSwitch";
import { dayLabel, timeLabel } from "./timeLabels";
import type { PreviewEntries } from "./timelineController";

export const NOTHING_SELECTED = "Select a capture to preview it";
export const SEVERAL_NOTE = "Copied together in list order, with a blank line between each";

interface Props {
  /** The selected list items, in list order. */
  items: readonly CaptureListItem[];
  /** The selected entries read whole, with the selection they were read for. */
  preview: PreviewEntries | null;
  previewKey: string;
  previewError: string | null;
  format: FormatId;
  version: PartsVersion;
  os: string;
  now: number;
  onFormat: (format: FormatId) => void;
  onVersion: (version: PartsVersion) => void;
  onCopy: () => void;
  onPin: () => void;
  onDelete: () => void;
}

function words(count: number): string {
  return `${count} ${count === 1 ? "word" : "words"}`;
}

/** The line under a single entry's title: when, how long, and what made it. */
function detailLine(item: CaptureListItem, now: number): string {
  let line = `${dayLabel(item.createdAt, now)} at ${timeLabel(item.createdAt)} · ${words(item.wordCount)}`;
  if (item.kind === "session") line += ` · Collect session of ${areaWord(item.partCount)}`;
  else if (item.kind === "document" && item.sourceName && item.title !== item.sourceName) line += ` · ${item.sourceName}`;
  return line;
}

export function DetailPane(props: Props) {
  const { items, preview, previewKey, previewError, format, version, os, now } = props;
  if (items.length === 0) {
    return (
      <section className="detail-pane is-empty" aria-label="Preview">
        <p className="detail-nothing">{NOTHING_SELECTED}</p>
      </section>
    );
  }
  const single = items.length === 1 ? items[0] : null;
  // Until the new selection is read, the last preview stays rather than a blank flashing
  // between two entries.
  const current = preview !== null && preview.key === previewKey ? preview : null;
  const anyCleaned = items.some((item) => item.cleaned);
  const singleRecord = single?.cleaned ? current?.entries[0]?.cleaned ?? null : null;
  const parts = preview ? preview.entries.flatMap((entry) => partsOf(entry, version)) : [];

  return (
    <section className="detail-pane" aria-label="Preview">
      <header className="detail-head">
        <div className="detail-title">
          <h2 title={single ? single.title : undefined}>{single ? single.title : `${items.length} captures`}</h2>
          <p className="detail-meta">{single ? detailLine(single, now) : SEVERAL_NOTE}</p>
        </div>
        <div className="detail-actions">
          {single && (
            <button
              type="button"
              className={`icon-button pin-toggle${single.pinned ? " is-on" : ""}`}
              aria-pressed={single.pinned}
              aria-label={single.pinned ? "Unpin" : "Pin"}
              title={single.pinned ? "Unpin" : "Pin"}
              onClick={props.onPin}
            >
              <Icon name="pin" />
            </button>
          )}
          <button
            type="button"
            className="icon-button delete-button"
            aria-label={single ? "Delete this capture" : `Delete ${items.length} captures`}
            title="Delete"
            onClick={props.onDelete}
          >
            <Icon name="trash" />
          </button>
        </div>
      </header>

      <div className="detail-bar">
        <FormatTabs value={format} onChange={props.onFormat} />
        <CopyButton label={single ? "Copy" : `Copy ${items.length}`} pulse={0} os={os} onCopy={props.onCopy} />
      </div>

      {anyCleaned && (
        <div className="detail-version">
          <VersionSwitch value={version} onChange={props.onVersion} />
          {singleRecord && (
            <span className="detail-version-summary" title={cleanReportSummary(singleRecord.report)}>
              {cleanReportSummary(singleRecord.report)}
            </span>
          )}
        </div>
      )}

      {/* A new selection or version gets a new body, scrolled to its top. */}
      <div key={`${preview?.key ?? ""}:${version}`} className="detail-body" aria-busy={current === null && previewError === null}>
        {previewError !== null ? (
          <p className="detail-error" role="alert">
            {previewError}
          </p>
        ) : preview ? (
          <Preview parts={parts} format={format} />
        ) : null}
      </div>
    </section>
  );
}
