// How long the work under way has taken, counted up once a second: model requests take
// tens of seconds each on a small machine, and a moving clock shows the work goes on.
import { useEffect, useState } from "react";

/** "0:07", "12:30", "1:02:03". */
export function formatElapsed(milliseconds: number): string {
  const total = Math.max(0, Math.floor(milliseconds / 1000));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = String(total % 60).padStart(2, "0");
  return hours > 0 ? `${hours}:${String(minutes).padStart(2, "0")}:${seconds}` : `${minutes}:${seconds}`;
}

interface Props {
  /** When the work started, in milliseconds of `now`. */
  since: number;
  now: () => number;
  /** How often the clock moves on. */
  tickMs?: number;
}

export function ElapsedTime({ since, now, tickMs = 1000 }: Props) {
  const [at, setAt] = useState(now);
  useEffect(() => {
    const timer = setInterval(() => setAt(now()), tickMs);
    return () => clearInterval(timer);
  }, [now, tickMs]);
  return (
    <span className="elapsed-time" role="timer" aria-label="Time taken">
      {formatElapsed(at - since)}
    </span>
  );
}
