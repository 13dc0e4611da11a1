// The Word reader on small documents written here: headings, lists, code, text boxes,
// tables and tracked changes, each taken from the markup without a model.
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import type { Block } from "../shared/types";
import { DocumentError } from "./content";
import { readDocx, TOO_WIDE_TABLE } from "./docx";
import { readDocumentContent } from "./readDocument";
import { TOO_DEEP_XML, XML_MAX_ELEMENTS } from "./xml";

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';

function docx(body: string, extra: { styles?: string; numbering?: string; prefix?: string } = {}): Uint8Array {
  const files: Record<string, Uint8Array> = {
    "[Content_Types].xml": strToU8("<Types/>"),
    "word/document.xml": strToU8(`<w:document ${W}><w:body>${body}</w:body></w:document>`),
  };
  if (extra.styles) files["word/styles.xml"] = strToU8(`<w:styles ${W}>${extra.styles}</w:styles>`);
  if (extra.numbering) files["word/numbering.xml"] = strToU8(`<w:numbering ${W}>${extra.numbering}</w:numbering>`);
  return zipSync(files);
}

const p = (text: string, pPr = "") => `<w:p>${pPr ? `<w:pPr>${pPr}</w:pPr>` : ""}<w:r><w:t xml:space="preserve">${text}</w:t></w:r></w:p>`;
const styled = (style: string, text: string) => p(text, `<w:pStyle w:val="${style}"/>`);
const listed = (numId: number, text: string, ilvl = 0) =>
  p(text, `<w:numPr><w:ilvl w:val="${ilvl}"/><w:numId w:val="${numId}"/></w:numPr>`);
const mono = (text: string) =>
  `<w:p><w:r><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas"/></w:rPr><w:t xml:space="preserve">${text}</w:t></w:r></w:p>`;

/** The blocks as type, level or ordered, and their line texts. */
function shape(blocks: Block[]): string[] {
  return blocks.map((block) => {
    const tag = block.type + (block.level ? block.level : "") + (block.ordered === undefined ? "" : block.ordered ? "#" : "*");
    const texts = block.rows ? block.rows.map((row) => row.map((cell) => cell.text).join("|")) : block.lines.map((line) => line.text);
    return `${tag}: ${texts.join(" / ")}`;
  });
}

function read(bytes: Uint8Array): string[] {
  const pages = readDocx(bytes);
  expect(pages).toHaveLength(1);
  expect(pages[0].label).toBe("Document");
  const segment = pages[0].segments[0];
  if (segment.kind !== "blocks") throw new Error("expected blocks");
  return shape(segment.blocks);
}

const STYLES = `
  <w:style w:type="paragraph" w:styleId="Heading5"><w:name w:val="heading 5"/><w:pPr><w:outlineLvl w:val="4"/></w:pPr></w:style>
  <w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/></w:style>
  <w:style w:type="paragraph" w:styleId="Chapter"><w:name w:val="Chapter"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>
  <w:style w:type="paragraph" w:styleId="Section"><w:name w:val="Section"/><w:basedOn w:val="Chapter"/></w:style>
  <w:style w:type="paragraph" w:styleId="Caption"><w:name w:val="caption"/></w:style>
  <w:style w:type="paragraph" w:styleId="Listing"><w:name w:val="Listing"/><w:rPr><w:rFonts w:ascii="Courier New"/></w:rPr></w:style>
  <w:style w:type="paragraph" w:styleId="Steps"><w:name w:val="Steps"/><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr></w:pPr></w:style>`;

const NUMBERING = `
  <w:abstractNum w:abstractNumId="10"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>
  <w:abstractNum w:abstractNumId="20"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="lowerLetter"/></w:lvl></w:abstractNum>
  <w:num w:numId="1"><w:abstractNumId w:val="10"/></w:num>
  <w:num w:numId="2"><w:abstractNumId w:val="20"/></w:num>`;

describe("readDocx", () => {
  it("takes heading levels from style names and outline levels", () => {
    const body = [
      styled("Title", "Report"),
      styled("Heading5", "Deep heading"),
      styled("Chapter", "Custom chapter"),
      styled("Section", "Inherits the outline"),
      p("Own outline", '<w:outlineLvl w:val="1"/>'),
      p("Body text"),
      styled("Caption", "Figure 1: a caption"),
    ].join("");
    expect(read(docx(body, { styles: STYLES }))).toEqual([
      "heading1: Report",
      "heading3: Deep heading",
      "heading1: Custom chapter",
      "heading1: Inherits the outline",
      "heading2: Own outline",
      "paragraph: Body text",
      "caption: Figure 1: a caption",
    ]);
  });

  it("keeps lists apart by numId, with their levels and whether they are numbered", () => {
    const body = [
      listed(1, "apple"),
      listed(1, "pear"),
      listed(2, "first"),
      listed(2, "sub", 1),
      styled("Steps", "styled step"),
      p(""),
      listed(2, "after a blank"),
      listed(9, "unknown list"),
      listed(0, "no list"),
    ].join("");
    const pages = readDocx(docx(body, { styles: STYLES, numbering: NUMBERING }));
    const segment = pages[0].segments[0];
    if (segment.kind !== "blocks") throw new Error("expected blocks");
    expect(shape(segment.blocks)).toEqual([
      "list*: apple / pear",
      "list#: first / sub / styled step",
      "list#: after a blank",
      "list*: unknown list",
      "paragraph: no list",
    ]);
    // The nested item sits one level to the right.
    const numbered = segment.blocks[1].lines;
    expect(numbered[1].box.x).toBeGreaterThan(numbered[0].box.x);
  });

  it("makes one code block of monospace paragraphs and ends it at a blank paragraph", () => {
    const body = [
      p("Intro"),
      mono("int main() {"),
      mono("\treturn 0;"),
      mono("}"),
      p(""),
      mono("second block"),
      styled("Listing", "styled listing"),
      p("Outro"),
    ].join("");
    const pages = readDocx(docx(body, { styles: STYLES }));
    const segment = pages[0].segments[0];
    if (segment.kind !== "blocks") throw new Error("expected blocks");
    expect(shape(segment.blocks)).toEqual([
      "paragraph: Intro",
      "code: int main() { / return 0; / }",
      "code: second block / styled listing",
      "paragraph: Outro",
    ]);
    expect(segment.blocks[1].lines[1].raw).toBe("\treturn 0;");
  });

  it("reads a text box once, after the paragraph it is anchored in", () => {
    const box = `<w:p><w:r><mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">
      <mc:Choice Requires="wps"><w:drawing><wp:anchor xmlns:wp="wp"><a:graphic xmlns:a="a"><a:graphicData><wps:wsp xmlns:wps="wps"><wps:txbx>
        <w:txbxContent>${p("Boxed text")}${p("Second box line")}</w:txbxContent>
      </wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>
      <mc:Fallback><w:pict><v:shape xmlns:v="v"><v:textbox><w:txbxContent>${p("Boxed text")}</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>
    </mc:AlternateContent></w:r></w:p>`;
    expect(read(docx(p("Before") + box + p("After")))).toEqual([
      "paragraph: Before",
      "paragraph: Boxed text",
      "paragraph: Second box line",
      "paragraph: After",
    ]);
  });

  it("reads tables with grid spans and vertical merges", () => {
    const tc = (text: string, tcPr = "") => `<w:tc>${tcPr ? `<w:tcPr>${tcPr}</w:tcPr>` : ""}${p(text)}</w:tc>`;
    const table = `<w:tbl>
      <w:tr>${tc("Name")}${tc("Wide", '<w:gridSpan w:val="2"/>')}</w:tr>
      <w:tr>${tc("Merged", '<w:vMerge w:val="restart"/>')}${tc("b")}${tc("c")}</w:tr>
      <w:tr>${tc("ignored", "<w:vMerge/>")}${tc("  e   f ")}<w:tc>${p("g")}<w:tbl><w:tr>${tc("in")}${tc("ner")}</w:tr></w:tbl></w:tc></w:tr>
      <w:tr>${tc("")}${tc("")}</w:tr>
    </w:tbl>`;
    const empty = `<w:tbl><w:tr>${tc("")}</w:tr></w:tbl>`;
    expect(read(docx(listed(1, "pending") + table + empty, { numbering: NUMBERING }))).toEqual([
      "list*: pending",
      "table: Name|Wide| / Merged|b|c / |e f|g in ner / ||",
    ]);
  });

  it("reads content controls around rows, around cells and inside cells, as form tables have them", () => {
    const sdt = (inner: string) => `<w:sdt><w:sdtPr><w:alias w:val="Field"/></w:sdtPr><w:sdtContent>${inner}</w:sdtContent></w:sdt>`;
    const tc = (inner: string) => `<w:tc>${inner}</w:tc>`;
    const table = `<w:tbl>
      <w:tr>${tc(p("Name"))}${tc(sdt(p("Ada Lovelace")))}</w:tr>
      ${sdt(`<w:tr>${tc(p("Role"))}${tc(p("Analyst"))}</w:tr>`)}
      <w:tr>${tc(p("Team"))}${sdt(tc(p("Engines")))}</w:tr>
      <w:tr>${tc(p("Since"))}<w:customXml>${tc(`<w:customXml>${p("1843")}</w:customXml>`)}</w:customXml></w:tr>
    </w:tbl>`;
    expect(read(docx(table))).toEqual(["table: Name|Ada Lovelace / Role|Analyst / Team|Engines / Since|1843"]);
  });

  it("skips deleted text and field codes, and keeps inserted text and content controls", () => {
    const body = `<w:p><w:r><w:t>Kept </w:t></w:r><w:del><w:r><w:delText>gone </w:delText></w:r></w:del><w:ins><w:r><w:t>added</w:t></w:r></w:ins>
      <w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:tab/><w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t><w:br/><w:t>next line</w:t></w:r></w:p>
      <w:sdt><w:sdtContent>${p("In a control")}</w:sdtContent></w:sdt><w:customXml>${p("In custom XML")}</w:customXml>`;
    expect(read(docx(body))).toEqual(["paragraph: Kept added a-b / next line", "paragraph: In a control", "paragraph: In custom XML"]);
  });

  it("reads a body of many slices in order, tables and lists going on across slices", () => {
    const count = 30000;
    const body = Array.from({ length: count }, (_, i) => (i % 1000 === 0 ? `<w:tbl><w:tr><w:tc>${p(`cell ${i}`)}</w:tc></w:tr></w:tbl>` : listed(1, `item ${i}`))).join("");
    const blocks = read(docx(body, { numbering: NUMBERING }));
    expect(blocks.length).toBe(60);
    expect(blocks[0]).toBe("table: cell 0");
    expect(blocks[1].split(" / ")).toHaveLength(999);
    expect(blocks[58]).toBe("table: cell 29000");
    expect(blocks[59].endsWith("item 29998 / item 29999")).toBe(true);
  }, 30_000);

  it("reads a run of blank paragraphs as one, whatever their markup", () => {
    const blanks = "<w:p/>".repeat(1000) + '<w:p><w:pPr><w:pStyle w:val="Heading5"/></w:pPr><w:r><w:tab/></w:r></w:p>' + "<w:p></w:p>";
    const body = listed(1, "a") + blanks + listed(1, "b") + blanks + mono("code") + "<w:p/>" + mono("more") + blanks + p("end");
    expect(read(docx(body, { styles: STYLES, numbering: NUMBERING }))).toEqual(["list*: a", "list*: b", "code: code", "code: more", "paragraph: end"]);
  });

  it.each([
    ["a grid span past Word's widest table", `<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="100000000"/></w:tcPr>${p("x")}</w:tc></w:tr></w:tbl>`, "too_large", TOO_WIDE_TABLE],
    ["a span of 1e15", `<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="1e15"/></w:tcPr>${p("x")}</w:tc></w:tr></w:tbl>`, "too_large", TOO_WIDE_TABLE],
    ["a row of 64 cells", `<w:tbl><w:tr>${`<w:tc>${p("c")}</w:tc>`.repeat(64)}</w:tr></w:tbl>`, "too_large", TOO_WIDE_TABLE],
    ["text boxes nested past any document", `<w:p><w:r>${"<w:txbxContent><w:p><w:r>".repeat(300)}<w:t>deep</w:t>${"</w:r></w:p></w:txbxContent>".repeat(300)}</w:r></w:p>`, "damaged", TOO_DEEP_XML],
  ])("refuses %s before it costs memory or stack", (_, body, code, message) => {
    expect(() => readDocx(docx(body))).toThrow(expect.objectContaining({ code, message }));
  });

  it("refuses a part nested so deeply that reading it outruns the stack as damaged", async () => {
    const styles = "<w:x>".repeat(150_000) + "</w:x>".repeat(150_000);
    await expect(readDocumentContent("deep.docx", docx(p("x"), { styles }))).rejects.toMatchObject({ code: "damaged", message: TOO_DEEP_XML });
  }, 30_000);

  it("refuses a part, or one child of the body, of more elements than a document holds, naming the part", () => {
    const styles = "<w:style/>".repeat(XML_MAX_ELEMENTS);
    expect(() => readDocx(docx(p("x"), { styles }))).toThrow(
      expect.objectContaining({ code: "too_large", message: "This file has more than 200,000 elements in styles, more than a document holds." }),
    );
    const table = `<w:tbl>${"<w:tr/>".repeat(XML_MAX_ELEMENTS)}</w:tbl>`;
    expect(() => readDocx(docx(table))).toThrow(
      expect.objectContaining({ code: "too_large", message: "This file has more than 200,000 elements in the document body, more than a document holds." }),
    );
  }, 30_000);

  it("matches elements whatever their prefix", () => {
    const doc = `<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><x:body>
      <x:p><x:pPr><x:outlineLvl x:val="0"/></x:pPr><x:r><x:t>Prefixed</x:t></x:r></x:p></x:body></x:document>`;
    const pages = readDocx(zipSync({ "word/document.xml": strToU8(doc) }));
    const segment = pages[0].segments[0];
    if (segment.kind !== "blocks") throw new Error("expected blocks");
    expect(shape(segment.blocks)).toEqual(["heading1: Prefixed"]);
  });

  it.each([
    ["no document part", zipSync({ "word/styles.xml": strToU8("<styles/>") }), "damaged", "This Word file has no document body."],
    ["no body", zipSync({ "word/document.xml": strToU8(`<w:document ${W}/>`) }), "damaged", "This Word file has no document body."],
    ["a body that is not XML", zipSync({ "word/document.xml": strToU8("not xml at all") }), "damaged", "This file looks damaged: the document body is not readable XML."],
    ["styles that are not XML", zipSync({ "word/document.xml": strToU8(`<w:document ${W}><w:body/></w:document>`), "word/styles.xml": strToU8("") }), "damaged", "This file looks damaged: styles is not readable XML."],
  ])("fails on %s", (_, bytes, code, message) => {
    let caught: unknown;
    try {
      readDocx(bytes);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(DocumentError);
    expect(caught).toMatchObject({ code, message });
  });
});
