/** A size in bytes as download sizes are shown: decimal gigabytes with one decimal, "2.5 GB". */
export function gigabytes(bytes: number): string {
  return `${(bytes / 1_000_000_000).toFixed(1)} GB`;
}
