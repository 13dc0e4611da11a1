// Which screen a window shows, read from its location fragment ("#/panel?id=7").

export type OverlayMode = "single" | "collect" | "repeat";

export type PageRoute =
  | { page: "overlay"; mode: OverlayMode }
  | { page: "panel"; captureId: number }
  | { page: "collect" }
  | { page: "documents" }
  | { page: "engine" }
  | { page: "main"; route: string };

const FLOATING_PAGES = new Set(["panel", "collect", "documents"]);

export function pageRouteOf(fragment: string): PageRoute {
  let rest = fragment.startsWith("#/") ? fragment.slice(2) : fragment.startsWith("#") ? fragment.slice(1) : fragment;
  const queryAt = rest.indexOf("?");
  const path = queryAt < 0 ? rest : rest.slice(0, queryAt);
  const query = queryAt < 0 ? "" : rest.slice(queryAt + 1);
  const [name = "", ...others] = path.split("/");
  rest = others.join("/");
  const params = new URLSearchParams(query);

  switch (name) {
    case "overlay": {
      const mode = params.get("mode");
      return { page: "overlay", mode: mode === "collect" || mode === "repeat" ? mode : "single" };
    }
    case "panel":
      return { page: "panel", captureId: Number(params.get("id")) };
    case "collect":
    case "documents":
    case "engine":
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
