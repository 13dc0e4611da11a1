// The PowerPoint reader on small presentations written here: slide order and what is left
// out, shapes in reading order, titles, lists from body placeholders, tables and notes.
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import type { Block } from "../shared/types";
import type { DocumentPage } from "./content";
import { DocumentError } from "./content";
import { readPptx, resolveTarget, TOO_WIDE_SLIDE_TABLE } from "./pptx";

const NS = `xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"`;
const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

interface Shape {
  ph?: string;
  x?: number;
  y?: number;
  paras: (string | { text: string; lvl?: number; bu?: "buNone" | "buAutoNum" | "buChar" })[];
}

function sp({ ph, x, y, paras }: Shape): string {
  const placeholder = ph === undefined ? "" : ph === "" ? "<p:ph/>" : `<p:ph type="${ph}"/>`;
  const off = x === undefined ? "" : `<p:spPr><a:xfrm><a:off x="${x}" y="${y}"/></a:xfrm></p:spPr>`;
  const body = paras
    .map((para) => {
      const { text, lvl, bu } = typeof para === "string" ? { text: para, lvl: undefined, bu: undefined } : para;
      const pPr = lvl !== undefined || bu ? `<a:pPr${lvl !== undefined ? ` lvl="${lvl}"` : ""}>${bu ? `<a:${bu}/>` : ""}</a:pPr>` : "";
      const runs = text.split("\n").map((piece) => `<a:r><a:rPr lang="en"/><a:t>${piece}</a:t></a:r>`).join("<a:br/>");
      return `<a:p>${pPr}${runs}<a:endParaRPr/></a:p>`;
    })
    .join("");
  return `<p:sp><p:nvSpPr><p:cNvPr id="1" name="s"/><p:nvPr>${placeholder}</p:nvPr></p:nvSpPr>${off}<p:txBody>${body}</p:txBody></p:sp>`;
}

function table(rows: string[][], y = 3000000): string {
  const tc = (cell: string) =>
    cell === "<h>" ? `<a:tc hMerge="1"><a:txBody><a:p><a:r><a:t>hidden</a:t></a:r></a:p></a:txBody></a:tc>` : `<a:tc><a:txBody><a:p><a:r><a:t>${cell}</a:t></a:r></a:p></a:txBody></a:tc>`;
  return `<p:graphicFrame><p:xfrm><a:off x="0" y="${y}"/></p:xfrm><a:graphic><a:graphicData><a:tbl>${rows
    .map((row) => `<a:tr>${row.map(tc).join("")}</a:tr>`)
    .join("")}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>`;
}

interface Slide {
  shapes: string;
  notes?: string;
}

function pptx(slides: (Slide | null)[], extra: Record<string, string> = {}): Uint8Array {
  const files: Record<string, Uint8Array> = {};
  const ids = slides.map((_, i) => `<p:sldId id="${256 + i}" r:id="rId${i + 10}"/>`).join("");
  // Slides listed in reverse document order in the archive, to show the presentation's order wins.
  files["ppt/presentation.xml"] = strToU8(`<p:presentation ${NS}><p:sldIdLst>${ids}</p:sldIdLst></p:presentation>`);
  files["ppt/_rels/presentation.xml.rels"] = strToU8(
    `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${slides
      .map((_, i) => `<Relationship Id="rId${i + 10}" Type="${REL}/slide" Target="slides/slide${slides.length - i}.xml"/>`)
      .join("")}<Relationship Id="rIdX" Type="${REL}/hyperlink" Target="https://example.com" TargetMode="External"/></Relationships>`,
  );
  slides.forEach((slide, i) => {
    if (!slide) return;
    const file = `slide${slides.length - i}.xml`;
    files[`ppt/slides/${file}`] = strToU8(`<p:sld ${NS}><p:cSld><p:spTree>${slide.shapes}</p:spTree></p:cSld></p:sld>`);
    if (slide.notes !== undefined) {
      files[`ppt/slides/_rels/${file}.rels`] = strToU8(
        `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/slideLayout" Target="../slideLayouts/slideLayout1.xml"/><Relationship Id="rId2" Type="${REL}/notesSlide" Target="../notesSlides/notes${i}.xml"/></Relationships>`,
      );
      files[`ppt/notesSlides/notes${i}.xml`] = strToU8(
        `<p:notes ${NS}><p:cSld><p:spTree>${sp({ ph: "sldImg", paras: ["image"] })}${sp({ ph: "body", paras: ["  Say hello ", "", "then go on"] })}</p:spTree></p:cSld></p:notes>`,
      );
    }
  });
  for (const [name, text] of Object.entries(extra)) files[name] = strToU8(text);
  return zipSync(files);
}

function shape(blocks: Block[]): string[] {
  return blocks.map((block) => {
    const tag = block.type + (block.level ?? "") + (block.ordered === undefined ? "" : block.ordered ? "#" : "*");
    const texts = block.rows ? block.rows.map((row) => row.map((cell) => cell.text).join("|")) : block.lines.map((line) => line.text);
    return `${tag}: ${texts.join(" / ")}`;
  });
}

function slides(pages: DocumentPage[]): Record<string, string[]> {
  return Object.fromEntries(
    pages.map((page) => {
      const segment = page.segments[0];
      if (segment.kind !== "blocks") throw new Error("expected blocks");
      return [page.label, shape(segment.blocks)];
    }),
  );
}

describe("readPptx", () => {
  it("reads slides in the presentation's order, shapes title first and then by position", () => {
    const first: Slide = {
      shapes:
        sp({ ph: "subTitle", x: 100, y: 4000000, paras: ["A subtitle"] }) +
        sp({ ph: "ctrTitle", x: 100, y: 2000000, paras: ["Deck", "title"] }) +
        sp({ ph: "sldNum", x: 0, y: 0, paras: ["1"] }) +
        sp({ ph: "ftr", x: 0, y: 0, paras: ["Footer"] }),
    };
    const second: Slide = {
      shapes:
        sp({ x: 5000000, y: 1050000, paras: ["right of the same row"] }) +
        sp({ x: 100, y: 1000000, paras: ["Text box above the title"] }) +
        sp({ ph: "title", x: 100, y: 2500000, paras: ["Second slide"] }) +
        sp({ ph: "body", x: 100, y: 3500000, paras: ["point one", { text: "detail", lvl: 1 }, { text: "not a bullet", bu: "buNone" }] }) +
        sp({ x: 100, y: 6000000, paras: ["plain one", "plain two\nwrapped", { text: "step", bu: "buAutoNum" }, { text: "dot", bu: "buChar" }] }),
    };
    const pages = readPptx(pptx([first, second]));
    expect(pages.map((page) => page.label)).toEqual(["Slide 1", "Slide 2"]);
    expect(slides(pages)).toEqual({
      "Slide 1": ["heading1: Deck title", "paragraph: A subtitle"],
      "Slide 2": [
        "heading2: Second slide",
        "paragraph: Text box above the title",
        "paragraph: right of the same row",
        "list*: point one / detail",
        "paragraph: not a bullet",
        "paragraph: plain one",
        "paragraph: plain two / wrapped",
        "list#: step",
        "list*: dot",
      ],
    });
  });

  it("adds the speaker notes as a caption and reads tables and groups", () => {
    const slide: Slide = {
      shapes:
        sp({ ph: "title", x: 0, y: 0, paras: ["Numbers"] }) +
        table([["Year", "Sales", "<h>"], ["", "", ""], ["2024", "12", "x"]]) +
        `<p:grpSp><p:grpSpPr/>${sp({ x: 0, y: 5000000, paras: ["grouped text"] })}</p:grpSp>`,
      notes: "",
    };
    expect(slides(readPptx(pptx([slide])))).toEqual({
      "Slide 1": ["heading1: Numbers", "table: Year|Sales| / 2024|12|x", "paragraph: grouped text", "caption: Say hello then go on"],
    });
  });

  it("places placeholders that give no position where their layout or its master puts them", () => {
    const rels = (target: string, type: string) =>
      `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/${type}" Target="${target}"/></Relationships>`;
    const placeholder = (ph: string, text: string, y?: number) =>
      `<p:sp><p:nvSpPr><p:cNvPr id="2" name="p"/><p:cNvSpPr/><p:nvPr>${ph}</p:nvPr></p:nvSpPr><p:spPr>${
        y === undefined ? "" : `<a:xfrm><a:off x="500000" y="${y}"/><a:ext cx="1" cy="1"/></a:xfrm>`
      }</p:spPr><p:txBody><a:p><a:r><a:t>${text}</a:t></a:r></a:p></p:txBody></p:sp>`;
    const tree = (shapes: string, root: string) => `<p:${root} ${NS}><p:cSld><p:spTree>${shapes}</p:spTree></p:cSld></p:${root}>`;
    const slide: Slide = {
      shapes:
        sp({ x: 100, y: 5000000, paras: ["Bottom note"] }) +
        placeholder('<p:ph type="body" idx="2"/>', "From the master") +
        placeholder('<p:ph idx="1"/>', "From the layout") +
        placeholder('<p:ph type="title"/>', "Placed"),
    };
    const bytes = pptx([slide], {
      "ppt/slides/_rels/slide1.xml.rels": rels("../slideLayouts/slideLayout2.xml", "slideLayout"),
      "ppt/slideLayouts/slideLayout2.xml": tree(
        placeholder('<p:ph type="title"/>', "", 300000) + placeholder('<p:ph idx="1"/>', "", 1500000) + placeholder('<p:ph type="body" idx="2"/>', ""),
        "sldLayout",
      ),
      "ppt/slideLayouts/_rels/slideLayout2.xml.rels": rels("../slideMasters/slideMaster1.xml", "slideMaster"),
      "ppt/slideMasters/slideMaster1.xml": tree(placeholder('<p:ph type="body" idx="1"/>', "", 3000000), "sldMaster"),
    });
    expect(slides(readPptx(bytes))).toEqual({
      "Slide 1": ["heading1: Placed", "list*: From the layout", "list*: From the master", "paragraph: Bottom note"],
    });
  });

  it("leaves out slides whose part is missing, numbering the rest", () => {
    const pages = readPptx(pptx([null, { shapes: sp({ ph: "title", paras: ["Kept"] }) }, { shapes: "" }]));
    expect(slides(pages)).toEqual({ "Slide 1": ["heading1: Kept"], "Slide 2": [] });
  });

  it.each([
    ["a table wider than PowerPoint makes", pptx([{ shapes: table([Array.from({ length: 76 }, (_, i) => `c${i}`)]) }]), "too_large", TOO_WIDE_SLIDE_TABLE],
    ["no slides", pptx([null]), "no_text", "This presentation has no slides."],
    ["no presentation part", zipSync({ "ppt/slides/slide1.xml": strToU8("<p:sld/>") }), "damaged", "This PowerPoint file has no presentation part."],
    ["a slide that is not XML", pptx([{ shapes: "" }], { "ppt/slides/slide1.xml": "<<<" }), "damaged", "This file looks damaged: slide 1 is not readable XML."],
  ])("fails on %s", (_, bytes, code, message) => {
    let caught: unknown;
    try {
      readPptx(bytes);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(DocumentError);
    expect(caught).toMatchObject({ code, message });
  });

  it.each([
    ["ppt", "slides/slide1.xml", "ppt/slides/slide1.xml"],
    ["ppt/slides", "../notesSlides/./n1.xml", "ppt/notesSlides/n1.xml"],
    ["ppt/slides", "/ppt/media/a.png", "ppt/media/a.png"],
  ])("resolves %s + %s", (folder, target, path) => {
    expect(resolveTarget(folder, target)).toBe(path);
  });
});
