// Reading without the model (decode, parse, lay out, build the chunks) for Markdown and RTF
// files of 2.5 and 5 MB, as MB/s, to show it grows linearly; and the model runs and prompt
// size a 1,000-line plain-text file costs, counted through a stand-in model that accepts
// every chunk. Run from the ui folder:
//   npx vite-node ../bench/documents.ts
import { performance } from "node:perf_hooks";
import { documentChunks, readDocumentContent, structureDocument } from "../ui/documents";
import type { ModelRequest } from "../ui/structuring/modelRequest";

const WORDS = "the quick brown fox jumps over lazy dogs while seven wizards quietly hex bright jugs".split(" ");
const MB = 1024 * 1024;

function sentence(seed: number, words: number): string {
  return Array.from({ length: words }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(" ");
}

function markdownOf(bytes: number): string {
  const parts: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const piece = [
      `## Section ${i}`,
      sentence(i, 40) + ` with [a link](https://example.org/${i}) and \`code\`.`,
      `- ${sentence(i + 1, 6)}\n- ${sentence(i + 2, 6)}\n  - ${sentence(i + 3, 5)}`,
      `| Name | Value |\n|---|---|\n| ${sentence(i, 2)} | ${i} |\n| ${sentence(i + 4, 2)} | ${i * 2} |`,
      "```\nconst x = " + i + ";\n```",
    ].join("\n\n");
    parts.push(piece);
    size += piece.length + 2;
  }
  return parts.join("\n\n");
}

function rtfOf(bytes: number): string {
  const parts = ["{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"];
  let size = parts[0].length;
  for (let i = 0; size < bytes; i++) {
    const piece =
      `\\pard\\outlinelevel1\\b\\fs28 Section ${i}\\b0\\par` +
      `\\pard\\fs24 ${sentence(i, 40)} caf\\'e9 \\u8217?s\\par` +
      `\\pard\\ls1\\li720{\\listtext \\bullet\\tab}${sentence(i + 1, 6)}\\par` +
      `\\pard\\intbl ${sentence(i, 2)}\\cell ${i}\\cell\\row\\pard\n`;
    parts.push(piece);
    size += piece.length;
  }
  parts.push("}");
  return parts.join("");
}

async function timeReading(name: string, text: string): Promise<{ mb: number; ms: number }> {
  const bytes = new TextEncoder().encode(text);
  // One warm-up run, then the best of three.
  let best = Infinity;
  for (let run = 0; run < 4; run++) {
    const start = performance.now();
    const content = await readDocumentContent(name, bytes);
    documentChunks(content);
    const ms = performance.now() - start;
    if (run > 0) best = Math.min(best, ms);
  }
  return { mb: bytes.length / MB, ms: best };
}

async function main() {
  console.log("Reading without the model (decode, parse, layout, chunks):");
  for (const [name, build] of [["bench.md", markdownOf], ["bench.rtf", rtfOf]] as const) {
    for (const size of [2.5, 5]) {
      const { mb, ms } = await timeReading(name, build(size * MB));
      console.log(`  ${name.slice(6).padEnd(3)} ${mb.toFixed(2)} MB: ${ms.toFixed(0)} ms, ${(mb / (ms / 1000)).toFixed(1)} MB/s`);
    }
  }

  const lines: string[] = [];
  for (let i = 0; i < 1000; i++) {
    if (i % 12 === 0) lines.push("", `Heading ${i / 12}`, "");
    else lines.push(sentence(i, 10));
  }
  const text = lines.join("\n");
  const content = await readDocumentContent("bench.txt", new TextEncoder().encode(text));
  const lineCount = content.pages[0].segments.reduce((sum, s) => sum + (s.kind === "lines" ? s.lines.length : 0), 0);
  const requests: ModelRequest[] = [];
  const run = async (request: ModelRequest) => {
    requests.push(request);
    const ids = JSON.parse(request.schema).properties.blocks.items.properties.lineIds.items.enum as number[];
    return JSON.stringify({ blocks: [{ type: "paragraph", lineIds: ids }], dropped: [] });
  };
  await structureDocument(content, { run, os: "linux", model: { id: "m", version: "1" } });
  const chars = requests.reduce((sum, r) => sum + r.prompt.length, 0);
  const shared = requests.reduce((sum, r) => sum + (r.prefixLength ?? 0), 0);
  // About four characters per token for this English text and the prompt's line format.
  console.log(`\nA ${lineCount}-line plain-text file, every chunk accepted at once:`);
  console.log(`  model runs: ${requests.length} (chunks of ${requests.map((r) => JSON.parse(r.schema).properties.blocks.items.properties.lineIds.items.enum.length).join(", ")} lines)`);
  console.log(`  prompt characters: ${chars} in all, ${shared} of them the shared prefix; about ${Math.round(chars / 4)} tokens, ${Math.round((chars - shared) / 4)} beyond the saved prefix`);
}

void main();
