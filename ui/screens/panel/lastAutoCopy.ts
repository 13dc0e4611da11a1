// Reading back what the overlay did with the clipboard right after saving a capture.
import { parseRecordSetting, type LastAutoCopy } from "../../store/settings";

/** The stored record; `auto` is kept as written, so an outcome this version does not know still reads as "not copied". */
export interface AutoCopyRecord {
  id: number;
  auto: LastAutoCopy["auto"] | (string & {});
  message: string | null;
}

/** The stored record, or null when the text is missing, not JSON or not such a record. */
export function parseLastAutoCopy(text: string | null): AutoCopyRecord | null {
  const parsed = parseRecordSetting(text);
  if (parsed === null) return null;
  const { id, auto, message } = parsed;
  if (typeof id !== "number" || typeof auto !== "string") return null;
  return { id, auto, message: typeof message === "string" && message !== "" ? message : null };
}
