// The product's web address as the build is given it: an http or https address, kept
// without a trailing slash so that pages can append their paths ("/privacy"), or empty
// for a build that has none. Anything else stops the build rather than ship a link that
// the host would refuse to open.

export function webAddressOf(value: string | undefined): string {
  const text = (value ?? "").trim().replace(/\/+$/, "");
  if (text === "") return "";
  let parsed: URL | null;
  try {
    parsed = new URL(text);
  } catch {
    parsed = null;
  }
  if (!parsed || !/^https?:$/.test(parsed.protocol) || parsed.search !== "" || parsed.hash !== "" || /\s/.test(text)) {
    throw new Error(`VELLUMKITE_WEB_ADDRESS must be an http or https address without a query, not "${text}"`);
  }
  return text;
}
