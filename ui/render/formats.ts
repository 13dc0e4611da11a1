// The output formats in tab order, with the words the screens use for each.
import { FORMAT_IDS, type FormatId } from "../shared/types";

export interface OutputFormat {
  id: FormatId;
  /** Text of the format tab. */
  tabLabel: string;
  /** Completes sentences such as "Copied as {label}". */
  messageLabel: string;
  description: string;
}

export const OUTPUT_FORMATS: readonly OutputFormat[] = [
  { id: "plain", tabLabel: "Plain", messageLabel: "plain text", description: "Pastes anywhere" },
  {
    id: "rich",
    tabLabel: "Rich",
    messageLabel: "rich text",
    description: "Headings and tables for Docs, Word, Mail and Notion",
  },
  { id: "markdown", tabLabel: "Markdown", messageLabel: "Markdown", description: "For notes, issues and READMEs" },
  { id: "visual", tabLabel: "Visual", messageLabel: "Visual", description: "Keeps columns lined up in monospace" },
];

export function isFormatId(value: unknown): value is FormatId {
  return typeof value === "string" && (FORMAT_IDS as readonly string[]).includes(value);
}

export function outputFormat(id: FormatId): OutputFormat {
  const found = OUTPUT_FORMATS.find((format) => format.id === id);
  if (!found) throw new Error(`Unknown output format: ${id}`);
  return found;
}

/** A rendering; `html` only for rich text, whose `text` is the plain alternative. */
export interface RenderedText {
  format: FormatId;
  text: string;
  html?: string;
}
