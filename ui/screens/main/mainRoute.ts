// A main-window route text ("timeline?error=...") split into its page and parameters.

export interface MainRoute {
  page: string;
  params: URLSearchParams;
}

export function mainRouteOf(text: string): MainRoute {
  const queryAt = text.indexOf("?");
  const page = (queryAt < 0 ? text : text.slice(0, queryAt)).replace(/\/+$/, "");
  return {
    page: page === "" ? "timeline" : page,
    params: new URLSearchParams(queryAt < 0 ? "" : text.slice(queryAt + 1)),
  };
}
