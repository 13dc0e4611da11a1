/** The hidden background page: it keeps the host's start-up work going and shows nothing. */
export function EngineScreen() {
  return null;
}
