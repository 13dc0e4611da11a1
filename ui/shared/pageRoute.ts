// Window addresses. Which screen a window shows is read from its location fragment
// ("#/panel?id=7"); the main window's route text ("timeline", "settings?error=…",
// "timeline?select=12") names its page, the error for its banner and the entry to select.
// Both read their query the same way.
import type { CaptureMode } from "./hostTypes";

export type PageRoute =
  | { page: "overlay"; mode: CaptureMode }
  | { page: "panel"; captureId: number }
  | { page: "collect" }
  | { page: "documents" }
  | { page: "engine" }
  | { page: "reader" }
  | { page: "main"; route: string };

const FLOATING_PAGES = new Set(["panel", "collect", "documents"]);

export function pageRouteOf(fragment: string): PageRoute {
  let rest = fragment.startsWith("#/") ? fragment.slice(2) : fragment.startsWith("#") ? fragment.slice(1) : fragment;
  const queryAt = rest.indexOf("?");
  const path = queryAt < 0 ? rest : rest.slice(0, queryAt);
  const query = queryAt < 0 ? "" : rest.slice(queryAt + 1);
  const [name = "", ...others] = path.split("/");
  rest = others.join("/");
  const params = queryParams(query);

  switch (name) {
    case "overlay": {
      const mode = params.get("mode");
      return { page: "overlay", mode: mode === "collect" || mode === "repeat" ? mode : "single" };
    }
    case "panel":
      return { page: "panel", captureId: Number(params.get("id") ?? null) };
    case "collect":
    case "documents":
    case "engine":
    case "reader":
      return { page: name };
    default: {
      const withQuery = name === "main" && queryAt >= 0 ? `${rest}?${query}` : rest;
      return { page: "main", route: withQuery === "" ? "timeline" : withQuery };
    }
  }
}

/** Floating windows draw their own card on a transparent page. */
export function isFloatingPage(route: PageRoute): boolean {
  return FLOATING_PAGES.has(route.page);
}

export const MAIN_PAGES = ["timeline", "settings", "feedback", "welcome"] as const;
export type MainPage = (typeof MAIN_PAGES)[number];

export interface MainRoute {
  route: MainPage;
  error: string | null;
  select: number | null;
}

function isMainPage(name: string): name is MainPage {
  return (MAIN_PAGES as readonly string[]).includes(name);
}

export function mainRouteOf(text: string): MainRoute {
  const queryAt = text.indexOf("?");
  const name = queryAt < 0 ? text : text.slice(0, queryAt);
  const params = queryParams(queryAt < 0 ? "" : text.slice(queryAt + 1));
  const selectText = params.get("select") ?? null;
  const select = selectText !== null && /^\d+$/.test(selectText) ? Number(selectText) : null;
  return {
    route: isMainPage(name) ? name : "timeline",
    error: params.get("error") || null,
    select: select !== null && select > 0 && Number.isSafeInteger(select) ? select : null,
  };
}

/**
 * The query's parameters, percent-decoded; the first occurrence of a name wins. Callers
 * encode every value as a URI component, so "+" stands for itself, and a malformed escape
 * leaves the value as written rather than losing it.
 */
function queryParams(query: string): Map<string, string> {
  const params = new Map<string, string>();
  for (const pair of query.split("&")) {
    if (pair === "") continue;
    const equals = pair.indexOf("=");
    const name = decode(equals < 0 ? pair : pair.slice(0, equals));
    if (!params.has(name)) params.set(name, decode(equals < 0 ? "" : pair.slice(equals + 1)));
  }
  return params;
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}
