import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import type { Block } from "../shared/types";
import { DocumentError, DocumentContent, layoutTextLines, SyntheticLines, median } from "./content";
import { decodeText, NOT_TEXT_MESSAGE } from "./decodeText";
import { detectDocumentKind, KINDS_MESSAGE } from "./detect";
import { boundMarkdown, MARKDOWN_MAX_QUOTES, MARKDOWN_MAX_RUN, readMarkdown, TOO_DEEP_MARKDOWN } from "./markdown";
import { readPlainText } from "./plainText";
import { readDocumentContent } from "./readDocument";
import { buildRtfPages, parseRtf, readRtf } from "./rtf";

const utf8 = (text: string) => new TextEncoder().encode(text);
const latin = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

function caught(action: () => unknown): DocumentError {
  try {
    action();
  } catch (error) {
    if (error instanceof DocumentError) return error;
    throw error;
  }
  throw new Error("expected a document error");
}

/** A ZIP archive holding these entries, each with a little text. */
function zip(names: readonly string[]): Uint8Array {
  return zipSync(Object.fromEntries(names.map((name) => [name, strToU8("<x/>")])));
}

describe("detectDocumentKind", () => {
  it.each([
    ["report.PDF", latin("junk\n%PDF-1.7\n"), [], "pdf"],
    ["notes.md", utf8("# Title"), [], "md"],
    ["notes.markdown", utf8("# Title"), [], "md"],
    ["notes.text", utf8("hello"), [], "txt"],
    ["letter.txt", latin("{\\rtf1 hi}"), [], "rtf"],
    ["a.zip", zip(["word/document.xml"]), ["word/document.xml"], "docx"],
    ["a.zip", zip(["ppt/presentation.xml"]), ["ppt/presentation.xml"], "pptx"],
    ["slides.pptx", latin("PK\x03\x04broken"), [], "pptx"],
  ] as const)("%s is read as %s", (name, bytes, entries, kind) => {
    expect(detectDocumentKind(name, bytes, entries)).toBe(kind);
  });

  it.each([
    ["empty.txt", new Uint8Array(0), "empty", "This file is empty."],
    ["old.doc", latin("\xd0\xcf\x11\xe0rest"), "legacy_format", "This is an older Office file. Open it and save it as Word (.docx), then drop it again."],
    ["old.PPT", latin("\xd0\xcf\x11\xe0rest"), "legacy_format", "This is an older Office file. Open it and save it as PowerPoint (.pptx), then drop it again."],
    ["photos.zip", latin("PK\x03\x04rest"), "unsupported", "This is a ZIP file but not a Word or PowerPoint document."],
    ["image.gif", latin("GIF89a"), "unsupported", KINDS_MESSAGE],
  ] as const)("%s is refused with %s", (name, bytes, code, message) => {
    const error = caught(() => detectDocumentKind(name, bytes, []));
    expect([error.code, error.message]).toEqual([code, message]);
  });

  it("names the kinds in the list's order and refuses files over 200 MiB with their size", () => {
    expect(KINDS_MESSAGE).toBe("Vellumkite reads PDF, Word, PowerPoint, Markdown, Plain text, Rich text, Picture files. This one isn't one of those.");
    const huge = { length: 250 * 1024 * 1024 + 1, 0: 0x41 } as unknown as Uint8Array;
    const error = caught(() => detectDocumentKind("big.txt", huge, []));
    expect([error.code, error.message, error.headline]).toEqual([
      "too_large",
      "This file is 250 MB. Documents up to 200 MB can be read.",
      "This file is too large",
    ]);
  });

});

describe("readDocumentContent", () => {
  it("tells Word from PowerPoint by the archive's entries, whatever the file is called", async () => {
    const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
    const word = zipSync({ "word/document.xml": strToU8(`<w:document ${W}><w:body><w:p><w:r><w:t>Hi</w:t></w:r></w:p></w:body></w:document>`) });
    const content = await readDocumentContent("letter.zip", word);
    expect([content.kind, content.pages[0].label, content.ocrPages]).toEqual(["docx", "Document", 0]);
    await expect(readDocumentContent("deck.zip", zip(["ppt/presentation.xml"]))).rejects.toMatchObject({
      code: "no_text",
      message: "This presentation has no slides.",
    });
  });

  it("finds no text in a Markdown file of nothing but a rule", async () => {
    await expect(readDocumentContent("empty.md", utf8("---\n\n***\n"))).rejects.toMatchObject({
      code: "no_text",
      message: "No text was found in this document.",
    });
  });

  it("gives the content its kind and name", async () => {
    const content: DocumentContent = await readDocumentContent("a.txt", utf8("hello"));
    expect([content.kind, content.name, content.ocrPages, content.pages[0].label]).toEqual(["txt", "a.txt", 0, "Document"]);
  });
});

describe("decodeText", () => {
  it.each([
    ["UTF-16 LE with its mark", Uint8Array.from([0xff, 0xfe, 0x48, 0, 0x69, 0]), "Hi"],
    ["UTF-16 BE with its mark", Uint8Array.from([0xfe, 0xff, 0, 0x48, 0, 0x69]), "Hi"],
    ["UTF-8 with its mark", Uint8Array.from([0xef, 0xbb, 0xbf, 0x48, 0xc3, 0xa9]), "Hé"],
    ["UTF-8 with one bad byte, read wholly as windows-1252", Uint8Array.from([0xc3, 0xa9, 0x20, 0xe9, 0x80]), "Ã© é€"],
    ["a single zero in 200 bytes", Uint8Array.from({ length: 200 }, (_, i) => (i === 5 ? 0 : 0x61)), `aaaaa\0${"a".repeat(194)}`],
  ])("%s", (_, bytes, text) => {
    expect(decodeText(bytes)).toBe(text);
  });

  it("refuses bytes that decode to more than 5% control characters, and keeps text with tabs, breaks and form feeds", () => {
    // Random-looking bytes without zeros: not UTF-8, so read as windows-1252, and full of controls.
    let seed = 7;
    const noise = Uint8Array.from({ length: 100_000 }, () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) % 255) + 1);
    expect(caught(() => decodeText(noise))).toMatchObject({ code: "unsupported", message: NOT_TEXT_MESSAGE });
    const text = `${"word\t".repeat(50)}\f\r\n${"\u0007".repeat(10)}`;
    expect(decodeText(utf8(text))).toBe(text);
    expect(() => decodeText(utf8("ab\u001b[2J\u001b]0;x\u0007"))).toThrow(NOT_TEXT_MESSAGE);
  });

  it("refuses UTF-16 without its mark and other files with more than 1% zero bytes", () => {
    const error = caught(() => decodeText(Uint8Array.from([0x48, 0, 0x69, 0])));
    expect([error.code, error.message]).toEqual(["unsupported", NOT_TEXT_MESSAGE]);
    expect(() => decodeText(Uint8Array.from({ length: 200 }, (_, i) => (i < 3 ? 0 : 0x61)))).toThrow(NOT_TEXT_MESSAGE);
  });
});

describe("readPlainText", () => {
  it("lays out lines with their indents and the gaps of blank lines", () => {
    const [page] = readPlainText(utf8("\n\nTitle\r\n  \n  body\r\tcode\n"));
    const segment = page.segments[0];
    if (segment.kind !== "lines") throw new Error("expected lines");
    expect(segment.source).toBe("text");
    expect(segment.lines.map((line) => [line.id, line.text, line.box.x, line.box.y])).toEqual([
      [0, "Title", 0.02, 1],
      [1, "  body", 0.04, 3],
      [2, "    code", 0.06, 4],
    ]);
  });

  it("cuts a line longer than a page into lines at white space", () => {
    const [page] = readPlainText(utf8(`  ${"word ".repeat(1000)}`));
    const segment = page.segments[0];
    if (segment.kind !== "lines") throw new Error("expected lines");
    expect(segment.lines.map((line) => line.text.length)).toEqual([1996, 1999, 1004]);
    expect(segment.lines.map((line) => line.box.x)).toEqual([0.04, 0.04, 0.04]);
    expect(segment.lines.map((line) => line.text).join(" ")).toBe(`  ${"word ".repeat(1000)}`.trimEnd());
  });

  it("refuses a file of blank lines", () => {
    expect(caught(() => readPlainText(utf8(" \n\t\n"))).message).toBe("This file has no text in it.");
  });
});

function blocksOf(pages: ReturnType<typeof readMarkdown>): Block[] {
  return pages.flatMap((page) => page.segments.flatMap((segment) => (segment.kind === "blocks" ? segment.blocks : [])));
}

function summary(blocks: readonly Block[]) {
  return blocks.map((block) => ({
    type: block.type,
    ...(block.level ? { level: block.level } : {}),
    ...(block.ordered !== undefined ? { ordered: block.ordered } : {}),
    texts: block.rows ? block.rows.map((row) => row.map((cell) => cell.text)) : block.lines.map((line) => line.text),
  }));
}

describe("readMarkdown", () => {
  it("breaks runs longer than a real paragraph or table, repeating a table's header, and leaves fenced code whole", () => {
    const rows = Array.from({ length: MARKDOWN_MAX_RUN + 10 }, (_, i) => `| r${i} | x |`);
    const code = Array.from({ length: MARKDOWN_MAX_RUN + 10 }, (_, i) => `line ${i}`);
    const text = ["| h | i |", "|---|---|", ...rows, "", "```", ...code, "```", "", ...code].join("\n");
    const bounded = boundMarkdown(text).split("\n");
    expect(bounded.length).toBe(text.split("\n").length + 4);
    expect(bounded.slice(MARKDOWN_MAX_RUN, MARKDOWN_MAX_RUN + 4)).toEqual(["", "| h | i |", "|---|---|", `| r${MARKDOWN_MAX_RUN - 2} | x |`]);
    const [page] = readMarkdown(utf8(text));
    const blocks = (page.segments[0] as { blocks: Block[] }).blocks;
    expect(blocks.map((block) => [block.type, block.rows?.length ?? block.lines.length])).toEqual([
      ["table", MARKDOWN_MAX_RUN - 1],
      ["table", 13],
      ["code", MARKDOWN_MAX_RUN + 10],
      ["paragraph", 1],
      ["paragraph", 1],
    ]);
  });

  it.each([
    ["quotes", "> ".repeat(MARKDOWN_MAX_QUOTES + 1) + "deep"],
    ["lists", Array.from({ length: 200 }, (_, k) => `${" ".repeat(2 * k)}- item`).join("\n")],
  ])("refuses %s nested deeper than a page shows, before the lexer recurses", (_, text) => {
    expect(caught(() => readMarkdown(utf8(text)))).toMatchObject({ code: "damaged", message: TOO_DEEP_MARKDOWN });
  });

  it("says a file of only an empty fence has no text", async () => {
    await expect(readDocumentContent("a.md", utf8("```a"))).rejects.toMatchObject({ code: "no_text" });
  });

  it("walks headings, paragraphs, quotes, tables, code and HTML blocks", () => {
    const text = [
      "---",
      "title: ignored",
      "---",
      "# Top",
      "#### Deep *heading*",
      "A [link](https://a.example) and [https://b.example](https://b.example), `x &lt; y` &amp; ![logo](l.png).",
      "",
      "> Quoted line",
      "",
      "| Name | Qty |",
      "|------|-----|",
      "| Tea  | 2   |",
      "",
      "```",
      "if (x) {",
      "\treturn 1;",
      "}",
      "```",
      "",
      "<div>Some <b>html</b> &amp; text<!-- note --></div>",
      "",
      "---",
    ].join("\n");
    expect(summary(blocksOf(readMarkdown(utf8(text))))).toEqual([
      { type: "heading", level: 1, texts: ["Top"] },
      { type: "heading", level: 3, texts: ["Deep heading"] },
      { type: "paragraph", texts: ["A link (https://a.example) and https://b.example, x < y & logo."] },
      { type: "paragraph", texts: ["Quoted line"] },
      { type: "table", texts: [["Name", "Qty"], ["Tea", "2"]] },
      { type: "code", texts: ["if (x) {", "return 1;", "}"] },
      { type: "paragraph", texts: ["Some html & text"] },
    ]);
    const code = blocksOf(readMarkdown(utf8(text)))[5];
    expect(code.lines[1].raw).toBe("\treturn 1;");
    expect(code.lines[1].box.x).toBeCloseTo(0.02 + 4 * 0.006);
  });

  it("collects nested list items with their levels", () => {
    const blocks = blocksOf(readMarkdown(utf8("1. One\n   - Inner *a*\n     - Deeper\n2. Two\n\n- [x] Done task\n")));
    expect(summary(blocks)).toEqual([
      { type: "list", ordered: true, texts: ["One", "Inner a", "Deeper", "Two"] },
      { type: "list", ordered: false, texts: ["Done task"] },
    ]);
    expect(blocks[0].lines.map((line) => Number(line.box.x.toFixed(3)))).toEqual([0.02, 0.044, 0.068, 0.02]);
  });
});

describe("RTF", () => {
  it("skips destinations, decodes \\u with its fallback and \\'hh in the code page", () => {
    const items = parseRtf(
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\*\\generator Writer;}{\\info{\\title T}}" +
        "It\\u8217?s caf\\'e9 \\'80\\~5\\par" +
        "{\\rtf1}\\uc2 x\\u8212\\'97\\'97 y\\par}",
    );
    expect(items.map((item) => (item.kind === "paragraph" ? item.text : ""))).toEqual(["It’s café € 5", "x— y"]);
    const japanese = parseRtf("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b\\par}");
    expect(japanese[0]).toMatchObject({ text: "日本" });
  });

  it("reads outline headings, lists with markers, tables and bold lines made taller", () => {
    const rtf =
      "{\\rtf1\\ansi" +
      "\\pard\\outlinelevel0\\b\\fs32 Report\\b0\\par" +
      "\\pard\\fs24\\b Summary line\\b0\\par" +
      "\\pard Plain body text\\line second line\\par" +
      "\\pard\\ls1\\li720{\\listtext 1.\\tab}First\\par" +
      "\\pard\\ls1\\li720{\\listtext 2.\\tab}Second\\par" +
      "\\pard\\ls1\\li1080{\\listtext \\bullet\\tab}Nested\\par" +
      "\\pard\\intbl Name\\cell Qty\\cell\\row" +
      "\\pard\\intbl Tea\\cell 2\\cell\\row" +
      "\\pard\\intbl \\cell \\cell\\row" +
      "\\pard After the table\\par}";
    const pages = readRtf(latin(rtf));
    const segments = pages[0].segments;
    expect(segments.map((segment) => segment.kind)).toEqual(["blocks", "lines", "blocks", "lines"]);
    expect(summary((segments[0] as { blocks: Block[] }).blocks)).toEqual([{ type: "heading", level: 1, texts: ["Report"] }]);
    const body = segments[1];
    if (body.kind !== "lines") throw new Error("expected lines");
    expect(body.lines.map((line) => [line.text, line.box.y])).toEqual([
      ["Summary line", 2],
      ["Plain body text", 4],
      ["second line", 5],
    ]);
    // The all-bold line is 27.6 half-points tall against a median of 24.
    expect(body.lines[0].box.h).toBeCloseTo((0.012 * 27.6) / 24);
    const blocks = (segments[2] as { blocks: Block[] }).blocks;
    expect(summary(blocks)).toEqual([
      { type: "list", ordered: true, texts: ["First", "Second"] },
      { type: "list", ordered: false, texts: ["Nested"] },
      { type: "table", texts: [["Name", "Qty"], ["Tea", "2"]] },
    ]);
    expect(blocks[0].lines[0].box.x).toBeCloseTo(0.02 + 2 * 4 * 0.006);
  });

  it("keeps paragraph and table words inside skipped groups from acting on the text around them", () => {
    const footnote = "{\\footnote\\pard\\plain\\fs20 See the annex.\\par}";
    const rtf =
      "{\\rtf1\\ansi{\\stylesheet{\\s1\\outlinelevel0\\intbl heading 1;}}" +
      `\\pard\\outlinelevel0 Results${footnote}\\par` +
      `\\pard\\intbl Name${footnote}\\cell Qty\\cell\\row` +
      "\\pard\\intbl Tea\\cell 2{\\*\\bkmkstart x\\par\\pard}\\cell\\row" +
      "\\pard After\\par}";
    const items = parseRtf(rtf);
    expect(items).toEqual([
      expect.objectContaining({ kind: "paragraph", text: "Results", outline: 0 }),
      { kind: "table", rows: [["Name", "Qty"], ["Tea", "2"]] },
      expect.objectContaining({ kind: "paragraph", text: "After", outline: null }),
    ]);
  });

  it("reads a lone surrogate as U+FFFD and keeps a pair whole", () => {
    const [page] = readRtf(latin("{\\rtf1 Before \\u-10240? after \\u-10179?\\u-8704? end\\par}"));
    const segment = page.segments[0];
    if (segment.kind !== "lines") throw new Error("expected lines");
    expect(segment.lines[0].text).toBe("Before \uFFFD after 😀 end");
  });

  it("refuses what is not RTF and RTF without text", () => {
    expect(caught(() => parseRtf("{\\rtx}")).code).toBe("damaged");
    expect(caught(() => buildRtfPages(parseRtf("{\\rtf1{\\fonttbl x}}"))).message).toBe("This file has no text in it.");
  });
});

describe("line builders", () => {
  it("place synthetic lines and text layout as the readers need them", () => {
    const lines = new SyntheticLines();
    const table = lines.table([["a", "b"], ["c"]]);
    expect(table.rows?.map((row) => row.map((cell) => cell.text))).toEqual([["a", "b"], ["c", ""]]);
    expect(table.lines.map((line) => [line.id, Number(line.box.y.toFixed(3))])).toEqual([[0, 0.001], [1, 0.002], [2, 0.003], [3, 0.004]]);
    const laid = layoutTextLines([{ text: "x".repeat(400), size: 2 }, { text: "b", gapBefore: true }, { text: "c", size: 1 }]);
    expect(laid.map((line) => [line.box.y, line.box.w, Number(line.box.h.toFixed(4))])).toEqual([
      [1, 0.96, 0.024],
      [3, 0.006, 0.012],
      [4, 0.006, 0.012],
    ]);
    expect([median([]), median([3, 1, 2]), median([4, 1, 2, 3])]).toEqual([0, 2, 2.5]);
  });
});
