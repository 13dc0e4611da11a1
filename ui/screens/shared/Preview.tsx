import { useMemo } from "react";
import { renderParts } from "../../render/renderParts";
import type { FormatId, Part } from "../../shared/types";
import "./shared.css";

interface Props {
  parts: readonly Part[];
  format: FormatId;
}

/**
 * The text as it would be copied: rich text as a formatted document, every other format
 * as preformatted text (monospace for the visual layout, source for Markdown).
 */
export function Preview({ parts, format }: Props) {
  const rendered = useMemo(() => renderParts(parts, format), [parts, format]);
  if (rendered.html !== undefined) {
    // The renderer escapes every text and writes no attributes, so the markup is its own.
    return <div className="preview preview-rich" dangerouslySetInnerHTML={{ __html: rendered.html }} />;
  }
  return <pre className={`preview preview-${format}`}>{rendered.text}</pre>;
}
