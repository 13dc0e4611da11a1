// The working view of a cleaning run: what it is doing, how long it has taken, how far it
// got, and Stop. The result panel, the collect window and the documents window show it.
import { ProgressBar } from "../../components/ProgressBar";
import { Spinner } from "../../components/Spinner";
import type { CleaningProgressView } from "./cleaningController";
import { ElapsedTime } from "./ElapsedTime";

interface Props {
  progress: CleaningProgressView;
  /** When the run started (milliseconds of `now`); no clock without one. */
  startedAt: number | null;
  now: () => number;
  /** A sentence under the bar, if the window has room for one. */
  note?: string;
  onStop: () => void;
  className?: string;
}

export function CleaningStatus({ progress, startedAt, now, note, onStop, className }: Props) {
  return (
    <div className={className ? `cleaning-status ${className}` : "cleaning-status"}>
      <p className="cleaning-line">
        <Spinner />
        <span>{progress.line}</span>
        {startedAt !== null ? <ElapsedTime since={startedAt} now={now} /> : null}
      </p>
      <ProgressBar value={progress.percent} label="Cleaning" />
      {note ? <p className="cleaning-note">{note}</p> : null}
      <button type="button" className="btn" onClick={onStop}>
        Stop
      </button>
    </div>
  );
}
