// A table drawn with box-drawing characters, fitted into the layout's width by
// narrowing the widest columns first; cells wrap inside their columns.
import { wrapWords } from "./wrapWords";

export const LAYOUT_WIDTH = 100;

function columnWidths(rows: readonly (readonly string[])[], columns: number): number[] {
  const widths = Array<number>(columns).fill(1);
  for (const row of rows) {
    for (let column = 0; column < columns; column++) {
      widths[column] = Math.max(widths[column], (row[column] ?? "").length);
    }
  }
  // The frame takes one character per border and a space on each side of every cell.
  const share = LAYOUT_WIDTH - (3 * columns + 1);
  let total = widths.reduce((sum, width) => sum + width, 0);
  while (total > share) {
    let widest = 0;
    for (let column = 1; column < columns; column++) if (widths[column] > widths[widest]) widest = column;
    // Every column is down to one character: the table may not fit, and is drawn wider.
    if (widths[widest] === 1) break;
    widths[widest]--;
    total--;
  }
  return widths;
}

function border(widths: readonly number[], left: string, junction: string, right: string): string {
  return left + widths.map((width) => "─".repeat(width + 2)).join(junction) + right;
}

function rowLines(row: readonly string[], widths: readonly number[]): string[] {
  const pieces = widths.map((width, column) => wrapWords(row[column] ?? "", width));
  const height = Math.max(...pieces.map((cell) => cell.length));
  return Array.from(
    { length: height },
    (_, line) => "│" + pieces.map((cell, column) => ` ${(cell[line] ?? "").padEnd(widths[column])} `).join("│") + "│",
  );
}

/** The table as text lines joined by line feeds; empty text for a table with no cells. */
export function drawTable(rows: readonly (readonly string[])[]): string {
  if (rows.length === 0 || rows[0].length === 0) return "";
  const widths = columnWidths(rows, rows[0].length);
  const output = [border(widths, "┌", "┬", "┐")];
  rows.forEach((row, index) => {
    output.push(...rowLines(row, widths));
    output.push(index === rows.length - 1 ? border(widths, "└", "┴", "┘") : border(widths, "├", "┼", "┤"));
  });
  return output.join("\n");
}
