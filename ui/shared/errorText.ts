// The one conversion of a failure into the text a user sees: host commands reject with
// their message as plain text, and the page's own failures are errors with a message.
/** The text shown to the user for any failure: texts as they are, errors by their message. */
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return "Something went wrong";
}
