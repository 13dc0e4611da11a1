/** A small turning ring for busy buttons; decorative. */
export function Spinner() {
  return <span className="spinner" aria-hidden="true" />;
}
