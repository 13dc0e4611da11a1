// Namespace-aware parsing of the XML parts of Office files, and the few ways the readers
// walk them: elements are matched by local name whatever prefix a writer chose, and an
// attribute by its local name or its full name.
import { DOMParser, type Element, type Node } from "@xmldom/xmldom";
import { DocumentError } from "./content";

export type XmlElement = Element;

const ELEMENT_NODE = 1;
const TEXT_NODE = 3;
const CDATA_SECTION_NODE = 4;

/**
 * Parses one part. Recoverable errors are ignored; a part that cannot be parsed at all, or
 * has no root element, throws `damaged` naming the part by its description.
 */
export function parseXml(text: string, description: string): XmlElement {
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
