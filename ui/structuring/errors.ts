// Failures of structuring. StructureError says why one answer was rejected (kept as the
// cause for diagnosis); the user only ever sees NoTextError or StructureFailedError.

export type StructureErrorCode =
  | "invalid_json"
  | "invalid_shape"
  | "unknown_line"
  | "line_reused"
  | "table_mismatch"
  | "line_unaccounted"
  | "text_mismatch"
  | "word_not_in_ocr";

export class StructureError extends Error {
  override readonly name = "StructureError";
  constructor(
    readonly code: StructureErrorCode,
    message: string,
  ) {
    super(message);
  }
}

export class NoTextError extends Error {
  override readonly name = "NoTextError";
  constructor() {
    super("No text found in this selection");
  }
}

export class StructureFailedError extends Error {
  override readonly name = "StructureFailedError";
  /** `cause` is the failure of the last attempt: a StructureError or whatever the runner threw. */
  constructor(cause: unknown) {
    super("Couldn't structure this capture. Nothing was copied.", { cause });
  }
}
