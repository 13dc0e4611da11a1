// Namespace-aware parsing of the XML parts of Office files, and the few ways the readers
// walk them: elements are matched by local name whatever prefix a writer chose, and an
// attribute by its local name or its full name.
import { DOMParser, type Element, type Node } from "@xmldom/xmldom";
import { DocumentError } from "./content";

export type XmlElement = Element;

/**
 * Most elements one part is parsed into a tree with: a slide, the styles or the numbering
 * of a real document hold far fewer, and each costs about a kilobyte once parsed.
 */
export const XML_MAX_ELEMENTS = 200_000;

/** Start tags in the text, counted without parsing it. */
export function elementCount(text: string): number {
  let count = 0;
  for (let at = text.indexOf("<"); at >= 0; at = text.indexOf("<", at + 1)) {
    const next = text.charCodeAt(at + 1);
    // Not "/", "!" or "?": an element starts here.
    if (next !== 0x2f && next !== 0x21 && next !== 0x3f) count++;
  }
  return count;
}

const ELEMENT_NODE = 1;
const TEXT_NODE = 3;
const CDATA_SECTION_NODE = 4;

/**
 * Parses one part. Recoverable errors are ignored; a part that cannot be parsed at all, or
 * has no root element, throws `damaged` naming the part by its description.
 */
export function parseXml(text: string, description: string): XmlElement {
  if (elementCount(text) > XML_MAX_ELEMENTS) {
    throw new DocumentError(
      "too_large",
      `This file's ${description} has more than ${XML_MAX_ELEMENTS.toLocaleString("en-US")} elements, more than a document holds.`,
    );
  }
  let root: Element | null = null;
  try {
    const parser = new DOMParser({ onError: () => undefined });
    root = parser.parseFromString(text, "application/xml").documentElement;
  } catch {
    root = null;
  }
  if (!root) throw new DocumentError("damaged", `This file looks damaged: ${description} is not readable XML.`);
  return root;
}

export function isElement(node: Node | null | undefined): node is Element {
  return node?.nodeType === ELEMENT_NODE;
}

/** The element's name without its prefix. */
export function localName(element: Element): string {
  return element.localName ?? element.nodeName.slice(element.nodeName.indexOf(":") + 1);
}

/** The element children, optionally only those with the local name. */
export function children(element: Element, name?: string): Element[] {
  const out: Element[] = [];
  for (let node = element.firstChild; node; node = node.nextSibling) {
    if (isElement(node) && (name === undefined || localName(node) === name)) out.push(node);
  }
  return out;
}

export function child(element: Element, name: string): Element | null {
  for (let node = element.firstChild; node; node = node.nextSibling) {
    if (isElement(node) && localName(node) === name) return node;
  }
  return null;
}

/** Every element below this one with the local name, in document order. */
export function descendants(element: Element, name: string): Element[] {
  const out: Element[] = [];
  const walk = (parent: Element): void => {
    for (let node = parent.firstChild; node; node = node.nextSibling) {
      if (!isElement(node)) continue;
      if (localName(node) === name) out.push(node);
      walk(node);
    }
  };
  walk(element);
  return out;
}

/** The first element below this one with the local name, in document order. */
export function descendant(element: Element, name: string): Element | null {
  for (let node = element.firstChild; node; node = node.nextSibling) {
    if (!isElement(node)) continue;
    if (localName(node) === name) return node;
    const found = descendant(node, name);
    if (found) return found;
  }
  return null;
}

/** An attribute by local name, by full name, or by a full name ending in ":" and the name. */
export function attr(element: Element | null | undefined, name: string): string | null {
  if (!element) return null;
  const attributes = element.attributes;
  for (let i = 0; i < attributes.length; i++) {
    const attribute = attributes.item(i);
    if (!attribute) continue;
    if (attribute.localName === name || attribute.name === name || attribute.name.endsWith(`:${name}`)) {
      return attribute.value;
    }
  }
  return null;
}

/** The `val` attribute of the first child with the local name. */
export function childVal(element: Element | null, name: string): string | null {
  return element ? attr(child(element, name), "val") : null;
}

/** The text content of an element: its text and CDATA nodes, at any depth. */
export function textOf(element: Element): string {
  let text = "";
  for (let node = element.firstChild; node; node = node.nextSibling) {
    if (node.nodeType === TEXT_NODE || node.nodeType === CDATA_SECTION_NODE) text += node.nodeValue ?? "";
    else if (isElement(node)) text += textOf(node);
  }
  return text;
}

/** Deepest element nesting a part of a real document has; deeper parts are refused. */
export const XML_MAX_DEPTH = 256;

export const TOO_DEEP_XML = "This file looks damaged: its contents are nested more deeply than a document can be.";

/** Text handed to the parser at a time when a part is read in slices. */
const SLICE_TEXT = 256 * 1024;

interface Tag {
  /** Offset of "<" and just past ">". */
  start: number;
  end: number;
  name: string;
  kind: "open" | "close" | "empty";
}

/** The element tags of XML text in order, comments, CDATA, declarations and instructions passed over. */
function* tags(text: string): Generator<Tag> {
  let at = text.indexOf("<");
  while (at >= 0 && at < text.length) {
    let end: number;
    if (text.startsWith("<!--", at)) end = text.indexOf("-->", at + 4) + 3;
    else if (text.startsWith("<![CDATA[", at)) end = text.indexOf("]]>", at + 9) + 3;
    else if (text.startsWith("<?", at)) end = text.indexOf("?>", at + 2) + 2;
    else if (text.startsWith("<!", at)) end = text.indexOf(">", at + 2) + 1;
    else {
      // A start or end tag: ">" inside a quoted attribute value does not end it.
      let i = at + 1;
      let quote = "";
      for (; i < text.length; i++) {
        const ch = text[i];
        if (quote) {
          if (ch === quote) quote = "";
        } else if (ch === '"' || ch === "'") quote = ch;
        else if (ch === ">") break;
      }
      if (i >= text.length) return;
      end = i + 1;
      const close = text[at + 1] === "/";
      const name = /^[^\s/>]+/.exec(text.slice(at + (close ? 2 : 1), Math.min(end, at + 200)))?.[0] ?? "";
      yield { start: at, end, name, kind: close ? "close" : text[i - 1] === "/" ? "empty" : "open" };
      at = text.indexOf("<", end);
      continue;
    }
    if (end <= at) return;
    at = text.indexOf("<", end);
  }
}

function local(name: string): string {
  return name.slice(name.indexOf(":") + 1);
}

/**
 * Reads the children of a part's container element (the document's `body`) a slice at a
 * time, so that the parsed tree held at once is that of one slice, not of the whole part:
 * a part of a few kilobytes that unpacks to hundreds of thousands of empty paragraphs
 * never becomes one tree. Each slice is parsed inside copies of the start tags of the root
 * and the container, which carry the namespaces. `each` gets the container element of each
 * slice. A part without elements, or nested deeper than XML_MAX_DEPTH, throws `damaged`.
 */
export function forEachChildSlice(
  text: string,
  container: string,
  description: string,
  each: (parent: XmlElement) => void,
): "read" | "no container" {
  const open: Tag[] = [];
  let root: Tag | null = null;
  let holder: Tag | null = null;
  let holderDepth = -1;
  let sliceStart = -1;
  const flush = (until: number): void => {
    if (!root || !holder || sliceStart < 0 || until <= sliceStart) return;
    const head = text.slice(root.start, root.end).replace(/\/>$/, ">") + text.slice(holder.start, holder.end).replace(/\/>$/, ">");
    const tail = `</${holder.name}></${root.name}>`;
    const parsed = parseXml(head + text.slice(sliceStart, until) + tail, description);
    const parent = descendant(parsed, container);
    if (parent) each(parent);
    sliceStart = -1;
  };
  for (const tag of tags(text)) {
    if (tag.kind === "close") {
      open.pop();
      if (holder && open.length === holderDepth) {
        // The container ends.
        flush(tag.start);
        return "read";
      }
      if (holder && open.length === holderDepth + 1 && sliceStart >= 0 && tag.end - sliceStart > SLICE_TEXT) flush(tag.end);
      continue;
    }
    if (!root) root = tag;
    if (holder && open.length === holderDepth + 1) {
      if (sliceStart < 0) sliceStart = tag.start;
      if (tag.kind === "empty" && tag.end - sliceStart > SLICE_TEXT) flush(tag.end);
    }
    if (!holder && local(tag.name) === container) {
      holder = tag;
      holderDepth = open.length;
      if (tag.kind === "empty") return "read";
    }
    if (tag.kind === "open") {
      open.push(tag);
      if (open.length > XML_MAX_DEPTH) throw new DocumentError("damaged", TOO_DEEP_XML);
    }
  }
  if (!root) throw new DocumentError("damaged", `This file looks damaged: ${description} is not readable XML.`);
  // A part cut short: what was read of the container still counts.
  if (!holder) return "no container";
  flush(text.length);
  return "read";
}
