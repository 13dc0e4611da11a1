// The PowerPoint reader: one page of finished blocks per slide, taken from the slide's
// placeholders, text boxes and tables in reading order (title first, then top to bottom
// and left to right), with the speaker notes as a caption at the end of the slide.
import type { Block, BlockLine } from "../shared/types";
import { DocumentError, SyntheticLines, type DocumentPage } from "./content";
import { attr, child, children, descendant, descendants, localName, parseXml, textOf, type XmlElement } from "./xml";
import { unpackEntries } from "./zip";

const PRESENTATION = "ppt/presentation.xml";
const PRESENTATION_RELS = "ppt/_rels/presentation.xml.rels";
const SLIDE_PARTS = /^ppt\/(slides|notesSlides|slideLayouts|slideMasters)\/(_rels\/[^/]+\.xml\.rels|[^/]+\.xml)$/;

/** The namespaces a relationship id attribute may come from (transitional and strict). */
const RELATIONSHIP_NAMESPACES = [
  "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
  "http://purl.oclc.org/ooxml/officeDocument/relationships",
];

/** PowerPoint's widest table: a wider one is not from a real presentation. */
export const SLIDE_MAX_COLUMNS = 75;

export const TOO_WIDE_SLIDE_TABLE = `This file has a table of more than ${SLIDE_MAX_COLUMNS} columns, more than a slide can hold.`;

/** Vertical distance, in EMU, below which two shapes count as side by side. */
const SAME_ROW = 200000;

export interface SlideParagraph {
  text: string;
  level: number;
  bullet: "none" | "number" | "bullet" | "inherit";
}

export interface SlideShape {
  kind: "title" | "subtitle" | "body" | "text" | "table";
  x: number;
  y: number;
  order: number;
  paras: SlideParagraph[];
  rows?: string[][];
}

export interface Relationship {
  target: string;
  type: string;
}

/** A relationship target as an archive path, resolved against the folder of the part that names it. */
export function resolveTarget(folder: string, target: string): string {
  if (target.startsWith("/")) return target.slice(1);
  const path = folder === "" ? [] : folder.split("/");
  for (const segment of target.split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") path.pop();
    else path.push(segment);
  }
  return path.join("/");
}

export function readRelationships(text: string | undefined, folder: string): Map<string, Relationship> {
  const relationships = new Map<string, Relationship>();
  if (text === undefined) return relationships;
  for (const rel of descendants(parseXml(text, "relationships"), "Relationship")) {
    const id = attr(rel, "Id");
    const target = attr(rel, "Target");
    if (id === null || target === null || attr(rel, "TargetMode") === "External") continue;
    relationships.set(id, { target: resolveTarget(folder, target), type: attr(rel, "Type") ?? "" });
  }
  return relationships;
}

function relationshipId(element: XmlElement): string | null {
  for (const namespace of RELATIONSHIP_NAMESPACES) {
    if (element.hasAttributeNS(namespace, "id")) return element.getAttributeNS(namespace, "id");
  }
  return element.getAttribute("r:id");
}

function collapse(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

function paragraphText(p: XmlElement): string {
  let text = "";
  const walk = (element: XmlElement): void => {
    for (const node of children(element)) {
      const name = localName(node);
      if (name === "t") text += textOf(node);
      else if (name === "br") text += "\n";
      else if (name !== "pPr" && name !== "rPr" && name !== "endParaRPr") walk(node);
    }
  };
  walk(p);
  return text;
}

function readParagraphs(txBody: XmlElement | null): SlideParagraph[] {
  if (!txBody) return [];
  return children(txBody, "p").map((p) => {
    const pPr = child(p, "pPr");
    let bullet: SlideParagraph["bullet"] = "inherit";
    if (pPr && child(pPr, "buNone")) bullet = "none";
    else if (pPr && child(pPr, "buAutoNum")) bullet = "number";
    else if (pPr && child(pPr, "buChar")) bullet = "bullet";
    const level = Number(attr(pPr, "lvl") ?? 0);
    return { text: paragraphText(p), level: Number.isFinite(level) ? level : 0, bullet };
  });
}

interface Position {
  x: number;
  y: number;
}

function position(shape: XmlElement): Position {
  const off = descendant(shape, "off");
  const coordinate = (name: string): number => {
    const value = attr(off, name);
    return value === null || value.trim() === "" ? NaN : Number(value);
  };
  return { x: coordinate("x"), y: coordinate("y") };
}

const PLACEHOLDER_KINDS: Record<string, SlideShape["kind"]> = {
  title: "title",
  ctrTitle: "title",
  subTitle: "subtitle",
  body: "body",
  obj: "body",
};

const SKIPPED_PLACEHOLDERS = new Set(["sldNum", "dt", "ftr"]);

function firstPlaceholder(sp: XmlElement): XmlElement | null {
  const nv = child(sp, "nvSpPr");
  return (nv ? descendant(nv, "ph") : null) ?? descendant(sp, "ph");
}

/** The placeholder types that stand for the same place on a layout or master. */
function placeholderFamily(type: string): string {
  if (type === "ctrTitle") return "title";
  if (type === "subTitle" || type === "obj") return "body";
  return type;
}

/**
 * Where a placeholder that gives no position of its own sits: the position of the matching
 * placeholder of the slide's layout, or of the layout's master when the layout gives none
 * either. A placeholder matches by its index, else by its type.
 */
export type PlaceholderPositions = (ph: XmlElement) => Position | null;

interface PlaceholderKey {
  idx: string | null;
  type: string;
}

function placeholderKey(ph: XmlElement): PlaceholderKey {
  return { idx: attr(ph, "idx"), type: attr(ph, "type") ?? "body" };
}

function placeholderPositions(trees: readonly XmlElement[]): PlaceholderPositions {
  const levels = trees.map((tree) =>
    descendants(tree, "sp").flatMap((sp) => {
      const ph = firstPlaceholder(sp);
      return ph ? [{ ...placeholderKey(ph), at: position(sp) }] : [];
    }),
  );
  return (ph) => {
    let key = placeholderKey(ph);
    for (const places of levels) {
      const found =
        (key.idx !== null ? places.find((place) => place.idx === key.idx) : undefined) ??
        places.find((place) => place.type === key.type) ??
        places.find((place) => placeholderFamily(place.type) === placeholderFamily(key.type));
      if (!found) continue;
      if (Number.isFinite(found.at.x) && Number.isFinite(found.at.y)) return found.at;
      // The layout's placeholder takes its own place from the master in turn.
      key = found;
    }
    return null;
  };
}

const NO_PLACEHOLDERS: PlaceholderPositions = () => null;

export function collectShapes(spTree: XmlElement, inherited: PlaceholderPositions = NO_PLACEHOLDERS): SlideShape[] {
  const shapes: SlideShape[] = [];
  const walk = (parent: XmlElement): void => {
    for (const node of children(parent)) {
      const name = localName(node);
      if (name === "grpSp") {
        walk(node);
      } else if (name === "sp") {
        const ph = firstPlaceholder(node);
        const type = ph ? (attr(ph, "type") ?? "body") : null;
        if (type !== null && SKIPPED_PLACEHOLDERS.has(type)) continue;
        const kind = (type !== null && PLACEHOLDER_KINDS[type]) || "text";
        const txBody = child(node, "txBody") ?? descendant(node, "txBody");
        let at = position(node);
        if (ph && (!Number.isFinite(at.x) || !Number.isFinite(at.y))) at = inherited(ph) ?? at;
        shapes.push({ kind, ...at, order: shapes.length, paras: readParagraphs(txBody) });
      } else if (name === "graphicFrame") {
        const tbl = descendant(node, "tbl");
        if (!tbl) continue;
        const rows = children(tbl, "tr").map((tr) => {
          const cells = children(tr, "tc");
          if (cells.length > SLIDE_MAX_COLUMNS) throw new DocumentError("too_large", TOO_WIDE_SLIDE_TABLE);
          return cells.map((tc) => {
            const merged = (value: string | null) => value === "1" || value === "true";
            if (merged(attr(tc, "hMerge")) || merged(attr(tc, "vMerge"))) return "";
            const txBody = child(tc, "txBody") ?? descendant(tc, "txBody");
            return collapse(readParagraphs(txBody).map((para) => para.text).join(" "));
          });
        });
        shapes.push({ kind: "table", ...position(node), order: shapes.length, paras: [], rows });
      }
    }
  };
  walk(spTree);
  return shapes;
}

/** Titles first; then top to bottom (shapes closer than a row count as level), left to right, document order. */
export function compareShapes(a: SlideShape, b: SlideShape): number {
  const aTitle = a.kind === "title";
  const bTitle = b.kind === "title";
  if (aTitle !== bTitle) return aTitle ? -1 : 1;
  if (Number.isFinite(a.y) && Number.isFinite(b.y) && Math.abs(a.y - b.y) > SAME_ROW) return a.y - b.y;
  if (Number.isFinite(a.x) && Number.isFinite(b.x) && a.x !== b.x) return a.x - b.x;
  return a.order - b.order;
}

function shapeBlocks(shape: SlideShape, slide: number, lines: SyntheticLines): Block[] {
  if (shape.kind === "table") {
    const rows = (shape.rows ?? []).filter((row) => row.some((cell) => cell !== ""));
    return rows.length > 0 ? [lines.table(rows)] : [];
  }
  const paras = shape.paras.filter((para) => para.text.trim() !== "");
  if (paras.length === 0) return [];
  if (shape.kind === "title") {
    const text = paras.map((para) => para.text).join(" ");
    return [lines.block("heading", [text], { level: slide === 1 ? 1 : 2 })];
  }
  const blocks: Block[] = [];
  let list: { ordered: boolean; lines: BlockLine[] } | null = null;
  const flush = (): void => {
    if (list) blocks.push({ type: "list", lines: list.lines, ordered: list.ordered });
    list = null;
  };
  for (const para of paras) {
    const item = para.bullet === "bullet" || para.bullet === "number" || (para.bullet === "inherit" && shape.kind === "body");
    if (item) {
      const ordered = para.bullet === "number";
      if (list && list.ordered !== ordered) flush();
      list ??= { ordered, lines: [] };
      list.lines.push(lines.line(para.text, para.level));
    } else {
      flush();
      const pieces = para.text.split("\n").filter((piece) => piece.trim() !== "");
      blocks.push(lines.block("paragraph", pieces));
    }
  }
  flush();
  return blocks;
}

function notesCaption(notes: XmlElement): string {
  for (const sp of descendants(notes, "sp")) {
    if (attr(firstPlaceholder(sp), "type") !== "body") continue;
    const txBody = child(sp, "txBody") ?? descendant(sp, "txBody");
    return readParagraphs(txBody)
      .map((para) => para.text.trim())
      .filter((text) => text !== "")
      .join(" ");
  }
  return "";
}

function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash);
}

function relsPathOf(path: string): string {
  const folder = folderOf(path);
  const file = path.slice(folder.length === 0 ? 0 : folder.length + 1);
  return `${folder === "" ? "" : `${folder}/`}_rels/${file}.rels`;
}

/** Reads a PowerPoint file into one page of blocks per slide. */
export function readPptx(bytes: Uint8Array): DocumentPage[] {
  const parts = unpackEntries(
    bytes,
    (name) => name === PRESENTATION || name === PRESENTATION_RELS || SLIDE_PARTS.test(name),
  );
  const presentationText = parts.get(PRESENTATION);
  if (presentationText === undefined) {
    throw new DocumentError("damaged", "This PowerPoint file has no presentation part.");
  }
  const presentation = parseXml(presentationText, "the presentation");
  const relationships = readRelationships(parts.get(PRESENTATION_RELS), "ppt");
  const slidePaths: string[] = [];
  for (const sldId of descendants(presentation, "sldId")) {
    const id = relationshipId(sldId);
    const target = id === null ? undefined : relationships.get(id)?.target;
    if (target !== undefined && parts.has(target)) slidePaths.push(target);
  }
  if (slidePaths.length === 0) throw new DocumentError("no_text", "This presentation has no slides.");

  // Layouts and masters are shared by many slides: each is parsed once. They only place
  // placeholders, so one that cannot be read leaves those in document order.
  const trees = new Map<string, XmlElement | null>();
  const treeOf = (part: string | undefined): XmlElement | null => {
    if (part === undefined) return null;
    if (!trees.has(part)) {
      const text = parts.get(part);
      let tree: XmlElement | null = null;
      try {
        tree = text === undefined ? null : descendant(parseXml(text, "a slide layout"), "spTree");
      } catch (error) {
        if (!(error instanceof DocumentError)) throw error;
      }
      trees.set(part, tree);
    }
    return trees.get(part) ?? null;
  };
  const related = (rels: Map<string, Relationship>, type: string) => [...rels.values()].find((rel) => rel.type.endsWith(type))?.target;

  const lines = new SyntheticLines();
  return slidePaths.map((path, index) => {
    const number = index + 1;
    const slide = parseXml(parts.get(path) ?? "", `slide ${number}`);
    const spTree = descendant(slide, "spTree");
    const slideRels = readRelationships(parts.get(relsPathOf(path)), folderOf(path));
    const layoutPath = related(slideRels, "/slideLayout");
    const layoutRels = layoutPath === undefined ? new Map<string, Relationship>() : readRelationships(parts.get(relsPathOf(layoutPath)), folderOf(layoutPath));
    const masterPath = related(layoutRels, "/slideMaster");
    const inherited = placeholderPositions(
      [treeOf(layoutPath), treeOf(masterPath)].filter(
        (tree): tree is XmlElement => tree !== null,
      ),
    );
    const shapes = spTree ? collectShapes(spTree, inherited).sort(compareShapes) : [];
    const blocks = shapes.flatMap((shape) => shapeBlocks(shape, number, lines));

    const notesRel = [...slideRels.values()].find((rel) => rel.type.endsWith("/notesSlide"));
    const notesText = notesRel ? parts.get(notesRel.target) : undefined;
    if (notesText !== undefined) {
      const caption = notesCaption(parseXml(notesText, `notes for slide ${number}`));
      if (caption !== "") blocks.push(lines.block("caption", [caption]));
    }
    return { label: `Slide ${number}`, segments: [{ kind: "blocks", blocks }] };
  });
}
