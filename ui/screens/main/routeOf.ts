// A main-window route text ("timeline", "settings?error=…", "timeline?select=12") read
// into the page to show, the error for its banner and the entry to select.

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

export function routeOf(text: string): MainRoute {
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
