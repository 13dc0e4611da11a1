interface Props {
  /** 0 to 100, or null while the amount is unknown. */
  value: number | null;
  label: string;
}

/** A progress bar; without a value it runs indeterminately and announces no current value. */
export function ProgressBar({ value, label }: Props) {
  const known = value !== null && Number.isFinite(value);
  const percent = known ? Math.min(100, Math.max(0, value)) : 0;
  return (
    <div
      className={known ? "progress" : "progress indeterminate"}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={known ? Math.round(percent) : undefined}
    >
      <div className="progress-fill" style={known ? { width: `${percent}%` } : undefined} />
    </div>
  );
}
