// Detections of a pattern detector and how overlapping ones are merged.
import type { DetailKind } from "./kinds";

/** A detected value: its place in the text and its kind. */
export interface Detection {
  start: number;
  end: number;
  kind: DetailKind;
}

/** A detector: one pattern and its kind, finding every match in a text. */
export interface Detector {
  name: string;
  kind: DetailKind;
  find(text: string): Detection[];
}

export interface DetectedValue {
  value: string;
  kind: DetailKind;
}

/**
 * Merges overlapping detections: by start, longer first at equal starts. An overlapping
 * detection replaces the last kept one when it is longer, else stretches its end when it
 * reaches further, else is dropped. Returns the kept spans in text order.
 */
export function mergeSpans(detections: readonly Detection[]): Detection[] {
  const sorted = [...detections].sort((a, b) => a.start - b.start || b.end - b.start - (a.end - a.start));
  const kept: Detection[] = [];
  for (const detection of sorted) {
    const last = kept[kept.length - 1];
    if (!last || detection.start >= last.end) {
      kept.push({ ...detection });
    } else if (detection.end - detection.start > last.end - last.start) {
      kept[kept.length - 1] = { ...detection };
    } else if (detection.end > last.end) {
      last.end = detection.end;
    }
  }
  return kept;
}

/** Runs every detector over the text and gives the merged values in text order. */
export function detectValues(text: string, detectors: readonly Detector[]): DetectedValue[] {
  const found = detectors.flatMap((detector) => detector.find(text));
  return mergeSpans(found).map((span) => ({ value: text.slice(span.start, span.end), kind: span.kind }));
}

/** A detector from a global pattern; the whole match is the value. */
export function patternDetector(
  name: string,
  kind: DetailKind,
  pattern: RegExp,
  accept?: (value: string, text: string, start: number) => boolean,
): Detector {
  if (!pattern.global) throw new Error(`Detector ${name} needs a global pattern`);
  return {
    name,
    kind,
    find(text) {
      const found: Detection[] = [];
      for (const match of text.matchAll(pattern)) {
        const start = match.index;
        if (accept && !accept(match[0], text, start)) continue;
        found.push({ start, end: start + match[0].length, kind });
      }
      return found;
    },
  };
}

/** A detector from a global pattern whose first group is the value, placed where it first occurs in the match. */
export function capturingDetector(name: string, kind: DetailKind, pattern: RegExp): Detector {
  if (!pattern.global) throw new Error(`Detector ${name} needs a global pattern`);
  return {
    name,
    kind,
    find(text) {
      const found: Detection[] = [];
      for (const match of text.matchAll(pattern)) {
        const value = match[1];
        if (!value) continue;
        const start = match.index + match[0].indexOf(value);
        found.push({ start, end: start + value.length, kind });
      }
      return found;
    },
  };
}
