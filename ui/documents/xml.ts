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
function tooManyElements(description: string): DocumentError {
  return new DocumentError(
    "too_large",
    `This file has more than ${XML_MAX_ELEMENTS.toLocaleString("en-US")} elements in ${description}, more than a document holds.`,
  );
}

export function parseXml(text: string, description: string): XmlElement {
  if (elementCount(text) > XML_MAX_ELEMENTS) throw tooManyElements(description);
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
const SLICE_TEXT = 64 * 1024;

const LT = 0x3c;
const GT = 0x3e;
const SLASH = 0x2f;
const BANG = 0x21;
const QUESTION = 0x3f;
const QUOTE = 0x22;
const APOSTROPHE = 0x27;

/** Offset just past the ">" that ends the tag starting at `at`, quoted values passed over; -1 when it never ends. */
function tagEnd(text: string, at: number): number {
  let quote = 0;
  for (let i = at + 1; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    if (quote !== 0) {
      if (ch === quote) quote = 0;
    } else if (ch === QUOTE || ch === APOSTROPHE) quote = ch;
    else if (ch === GT) return i + 1;
  }
  return -1;
}

/** Offset just past a comment, CDATA section, declaration or instruction at `at`; -1 when it never ends. */
function markupEnd(text: string, at: number): number {
  const close = (marker: string) => {
    const found = text.indexOf(marker, at + 2);
    return found < 0 ? -1 : found + marker.length;
  };
  if (text.startsWith("<!--", at)) return close("-->");
  if (text.startsWith("<![CDATA[", at)) return close("]]>");
  if (text.charCodeAt(at + 1) === QUESTION) return close("?>");
  return close(">");
}

/** Whether the start tag at `at` has this local name. */
function tagNamed(text: string, at: number, name: string): boolean {
  let end = at + 1;
  while (end < text.length) {
    const ch = text.charCodeAt(end);
    if (ch === GT || ch === SLASH || ch <= 0x20) break;
    end++;
  }
  const colon = text.lastIndexOf(":", end);
  const from = colon > at ? colon + 1 : at + 1;
  return end - from === name.length && text.startsWith(name, from);
}

/** The name of the start tag at `at`. */
function tagName(text: string, at: number): string {
  let end = at + 1;
  while (end < text.length) {
    const ch = text.charCodeAt(end);
    if (ch === GT || ch === SLASH || ch <= 0x20) break;
    end++;
  }
  return text.slice(at + 1, end);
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
  /** Whether a child, given as its source, reads as nothing; one after another such child is left out unparsed. */
  blank?: (source: string) => boolean,
): "read" | "no container" {
  let depth = 0;
  let rootStart = -1;
  let rootEnd = -1;
  let holderStart = -1;
  let holderEnd = -1;
  let holderDepth = -1;
  let sliceStart = -1;
  // Start tags met since the last slice was parsed, and within the child being read.
  let pending = 0;
  let childStart = -1;
  let childElements = 0;
  let previousBlank = false;
  const flush = (until: number): void => {
    if (sliceStart >= 0 && until > sliceStart) {
      const open = (from: number, to: number) => text.slice(from, to).replace(/\/>$/, ">");
      const head = open(rootStart, rootEnd) + open(holderStart, holderEnd);
      const tail = `</${tagName(text, holderStart)}></${tagName(text, rootStart)}>`;
      const parent = descendant(parseXml(head + text.slice(sliceStart, until) + tail, description), container);
      sliceStart = -1;
      pending = 0;
      if (parent) each(parent);
    }
    sliceStart = -1;
  };
  const endChild = (to: number): void => {
    const isBlank = blank !== undefined && blank(text.slice(childStart, to));
    if (isBlank && previousBlank) {
      // The same as the child before it: what came before is parsed, this one is not.
      pending -= childElements;
      flush(childStart);
    } else {
      if (sliceStart < 0) sliceStart = childStart;
      if (to - sliceStart > SLICE_TEXT) flush(to);
    }
    previousBlank = isBlank;
    childStart = -1;
    childElements = 0;
  };
  for (let at = text.indexOf("<"); at >= 0; ) {
    const next = text.charCodeAt(at + 1);
    if (next === BANG || next === QUESTION) {
      const end = markupEnd(text, at);
      if (end < 0) break;
      at = text.indexOf("<", end);
      continue;
    }
    const end = tagEnd(text, at);
    if (end < 0) break;
    if (next === SLASH) {
      depth--;
      if (holderStart >= 0 && depth === holderDepth) {
        flush(at);
        return "read";
      }
      if (holderStart >= 0 && depth === holderDepth + 1 && childStart >= 0) endChild(end);
    } else {
      const empty = text.charCodeAt(end - 2) === SLASH;
      if (rootStart < 0) {
        rootStart = at;
        rootEnd = end;
      }
      if (holderStart >= 0 && depth > holderDepth) {
        // One child too large to parse (a table of a million cells) is refused as it is met.
        childElements++;
        if (++pending > XML_MAX_ELEMENTS) throw tooManyElements(description);
      }
      if (holderStart >= 0 && depth === holderDepth + 1) {
        childStart = at;
        if (empty) endChild(end);
      } else if (holderStart < 0 && tagNamed(text, at, container)) {
        holderStart = at;
        holderEnd = end;
        holderDepth = depth;
        if (empty) return "read";
      }
      if (!empty) {
        depth++;
        if (depth > XML_MAX_DEPTH) throw new DocumentError("damaged", TOO_DEEP_XML);
      }
    }
    at = text.indexOf("<", end);
  }
  if (rootStart < 0) throw new DocumentError("damaged", `This file looks damaged: ${description} is not readable XML.`);
  // A part cut short: what was read of the container still counts.
  if (holderStart < 0) return "no container";
  if (childStart >= 0) endChild(text.length);
  flush(text.length);
  return "read";
}
