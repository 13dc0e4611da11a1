// Rendering parts into the four output formats, and copying them.
export * from "./formats";
export * from "./renderParts";
export * from "./entryViews";
export { renderPlain } from "./plain";
export { renderMarkdown, escapeMarkdown, escapeMarkdownCell } from "./markdown";
export { renderHtml, escapeHtml } from "./html";
export { renderVisual } from "./visual";
export { wrapWords } from "./wrapWords";
export { drawTable, LAYOUT_WIDTH } from "./drawTable";
export * from "./copyCaptures";
