// Entry points of rendering: one part's blocks, or several parts joined the way a
// copy joins them (parts are separated like blocks).
import type { Block, FormatId, Part } from "../shared/types";
import type { RenderedText } from "./formats";
import { renderHtml } from "./html";
import { renderMarkdown } from "./markdown";
import { renderPlain } from "./plain";
import { renderVisual } from "./visual";

export function renderBlocks(blocks: readonly Block[], format: FormatId): RenderedText {
  switch (format) {
    case "plain":
      return { format, text: renderPlain(blocks) };
    case "rich":
      // The plain rendering travels with the HTML as the clipboard's plain-text alternative.
      return { format, text: renderPlain(blocks), html: renderHtml(blocks) };
    case "markdown":
      return { format, text: renderMarkdown(blocks) };
    case "visual":
      return { format, text: renderVisual(blocks) };
  }
}

/** Renderings of one format joined: texts by a blank line, HTML by a line feed. */
export function joinRendered(renderings: readonly RenderedText[], format: FormatId): RenderedText {
  const text = renderings.map((rendering) => rendering.text).join("\n\n");
  if (format !== "rich") return { format, text };
  return { format, text, html: renderings.map((rendering) => rendering.html ?? "").join("\n") };
}

export function renderParts(parts: readonly Part[], format: FormatId): RenderedText {
  return joinRendered(
    parts.map((part) => renderBlocks(part.blocks, format)),
    format,
  );
}
