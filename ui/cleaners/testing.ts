// A model stand-in for the cleaners' tests: it answers by what each request asks and
// records every request it was given.
import type { ModelRequest } from "../structuring/modelRequest";

export type Reply = string | Error | ((request: ModelRequest) => string);

/**
 * The first rule whose text the prompt contains gives its replies in turn, repeating the
 * last; an Error reply is thrown as the runner's own failure.
 */
export function scriptedRunner(rules: [needle: string, ...replies: Reply[]][]) {
  const requests: ModelRequest[] = [];
  const used = new Map<number, number>();
  const run = async (request: ModelRequest): Promise<string> => {
    requests.push(request);
    const index = rules.findIndex(([needle]) => request.prompt.includes(needle));
    if (index === -1) throw new Error(`unexpected request: ${request.prompt.slice(0, 200)}`);
    const [, ...replies] = rules[index];
    const count = used.get(index) ?? 0;
    used.set(index, count + 1);
    const reply = replies[Math.min(count, replies.length - 1)];
    if (reply instanceof Error) throw reply;
    return typeof reply === "function" ? reply(request) : reply;
  };
  return { run, requests };
}

/** The text of a request after its fixed prefix: the passages and what quotes them. */
export function ownText(request: ModelRequest): string {
  return request.prompt.slice(request.prefixLength);
}

/** The value of a sampling flag of a request, such as "--temp" or "-s". */
export function flag(request: ModelRequest, name: string): string {
  return request.args[request.args.indexOf(name) + 1];
}

/** The passage ids and texts a rewriting request sends, by id. */
export function askedPassages(request: ModelRequest): Map<number, string> {
  const section = request.prompt.slice(request.prompt.lastIndexOf("PASSAGES:\n") + "PASSAGES:\n".length);
  const texts = new Map<number, string>();
  for (const match of section.matchAll(/^\[(\d+)\] (.*)$/gm)) texts.set(Number(match[1]), match[2]);
  return texts;
}

/** A rewriting answer from id and text pairs. */
export function rewrites(...items: [id: number, text: string][]): string {
  return JSON.stringify({ passages: items.map(([id, text]) => ({ id, text })) });
}
