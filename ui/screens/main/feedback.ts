// Checks on the feedback form's message before it is saved.

export const FEEDBACK_MIN_CHARS = 3;
export const FEEDBACK_MAX_CHARS = 4000;

/** The field error for a message, or null when it can be saved. */
export function feedbackProblem(message: string): string | null {
  if (message.trim().length < FEEDBACK_MIN_CHARS) return `Write at least ${FEEDBACK_MIN_CHARS} characters.`;
  if (message.length > FEEDBACK_MAX_CHARS) return `Keep it under ${FEEDBACK_MAX_CHARS} characters.`;
  return null;
}
