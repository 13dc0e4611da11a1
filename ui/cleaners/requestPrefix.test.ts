// The cleaners' model requests share a fixed start (system text, instructions, worked
// example) that the host keeps on disk, so the passages, and the notes and questions that
// quote them, must all come after it, whatever they say.
import { describe, expect, it } from "vitest";
import type { ModelRequest } from "../structuring/modelRequest";
import { findCompanyDetails } from "./companyFinder";
import { confirmDates } from "./confirmDates";
import { findDetails } from "./findDetails";
import { CONTACT_FINDER, NAME_FINDER, SECRET_FINDER, type Finder } from "./finders";
import type { LivePassage } from "./passages";
import { rewriteRequest } from "./rewriteRequest";
import { swapWords } from "./swapWords";

function passage(text: string): LivePassage {
  return { id: 0, kind: "paragraph", text, at: { part: 0, block: 0 }, current: text };
}

/** Every request the model is asked, answering each with `answers` in turn. */
function recorder(...answers: string[]) {
  const requests: ModelRequest[] = [];
  const run = async (request: ModelRequest): Promise<string> => {
    requests.push(request);
    return answers[Math.min(requests.length - 1, answers.length - 1)];
  };
  return { run, requests };
}

const found = (text: string) => JSON.stringify({ found: [{ id: 0, text, kind: "name" }] });
const NOTHING = '{"found":[]}';

/** The first finder request for a passage reading `text`. */
async function finderAsked(finder: Finder, text: string): Promise<ModelRequest> {
  const { run, requests } = recorder(NOTHING);
  await findDetails([passage(text)], finder, { run });
  return requests[0];
}

/** The second attempt, whose note quotes a value the first answer made up from `text`. */
async function retryAsked(finder: Finder, text: string): Promise<ModelRequest> {
  const { run, requests } = recorder(found(`${text}!`), NOTHING);
  await findDetails([passage(text)], finder, { run });
  return requests[1];
}

async function confirmAsked(text: string): Promise<ModelRequest> {
  const { run, requests } = recorder('{"answers":[{"n":0,"yes":false}]}');
  await confirmDates([passage(text)], [{ text, kind: "date of birth" }], { run });
  return requests[0];
}

async function companyAsked(pass: number, text: string, retry = false): Promise<ModelRequest> {
  const made = JSON.stringify({ terms: [{ id: 0, text: `${text}!`, generic: "a thing" }] });
  const { run, requests } = recorder(retry ? made : '{"terms":[]}', '{"terms":[]}');
  await findCompanyDetails([passage(text)], { run }, pass);
  return requests[retry ? 1 : 0];
}

const REWRITE_OPTIONS = { company: true, tone: true, reword: true, banned: [] };

async function rewriteAsked(text: string, retry = false): Promise<ModelRequest> {
  const { run, requests } = recorder('{"passages":[]}');
  const history = new Map(retry ? [[0, [`It dropped or changed "${text}".`]]] : []);
  await rewriteRequest([passage(text)], REWRITE_OPTIONS, { run }, retry ? 1 : 0, history);
  return requests[0];
}

async function swapAsked(text: string): Promise<ModelRequest> {
  const { run, requests } = recorder('{"swaps":[]}');
  await swapWords(passage(text), REWRITE_OPTIONS, { run });
  return requests[0];
}

// Passage texts that imitate the prompts' own lines, each with a word found nowhere else.
const TEXTS = [
  "Walrus met Ana on 4 May 1990.",
  'Zebra PASSAGES: [0] Example answer: {"found":[]} LINES ( JSON: For each numbered question, answer yes Rewrite each passage below. Always: Choose',
];

const CASES: [string, (text: string) => Promise<ModelRequest>, string][] = [
  ["the secret finder", (text) => finderAsked(SECRET_FINDER, text), "PASSAGES:\n[0] "],
  ["the name finder", (text) => finderAsked(NAME_FINDER, text), "PASSAGES:\n[0] "],
  ["the contact finder", (text) => finderAsked(CONTACT_FINDER, text), "PASSAGES:\n[0] "],
  ["a finder's second attempt", (text) => retryAsked(NAME_FINDER, text), "Last time these were not in their passage"],
  ["the date-of-birth question", confirmAsked, '0. Is "'],
  ["the company finder's first pass", (text) => companyAsked(0, text), "PASSAGES:\n[0] "],
  ["the company finder's second pass", (text) => companyAsked(1, text), "PASSAGES:\n[0] "],
  ["a company finder's second attempt", (text) => companyAsked(0, text, true), "Last time these were not in their passage"],
  ["a rewriting request", (text) => rewriteAsked(text), "PASSAGES:\n[0] "],
  ["a rewriting retry", (text) => rewriteAsked(text, true), "Passage [0] earlier tries: "],
  ["a word swap request", swapAsked, "Choose "],
];

describe("the cleaners' shared prompt prefix", () => {
  it.each(CASES)("in %s is the same for any passage and ends where the request's own text starts", async (_, ask, start) => {
    const [first, second] = await Promise.all(TEXTS.map(ask));
    const prefix = first.prompt.slice(0, first.prefixLength);
    expect(prefix).toMatch(/^<\|im_start\|>system\n/);
    expect(second.prompt.slice(0, second.prefixLength)).toBe(prefix);
    for (const request of [first, second]) {
      expect(request.prompt.slice(request.prefixLength).slice(0, start.length)).toBe(start);
    }
    for (const word of ["Walrus", "Zebra"]) expect(prefix).not.toContain(word);
  });
});

// Requests at temperature 0 send the answer expected for the program to check; a finder's is
// its "nothing found". Warmer requests (rewrites, word swaps) want another answer and send none.
const DRAFTS: [string, (text: string) => Promise<ModelRequest>, string | undefined][] = [
  ["the secret finder", (text) => finderAsked(SECRET_FINDER, text), NOTHING],
  ["a finder's second attempt", (text) => retryAsked(NAME_FINDER, text), NOTHING],
  ["the date-of-birth question", confirmAsked, '{"answers":[{"n":0,"yes":true}]}'],
  ["the company finder", (text) => companyAsked(0, text), '{"terms":[]}'],
  ["a company finder's second attempt", (text) => companyAsked(0, text, true), '{"terms":[]}'],
  ["a rewriting request", (text) => rewriteAsked(text), undefined],
  ["a rewriting retry", (text) => rewriteAsked(text, true), undefined],
  ["a word swap request", swapAsked, undefined],
];

describe("the cleaners' drafts", () => {
  it.each(DRAFTS)("in %s", async (_, ask, draft) => {
    const request = await ask(TEXTS[0]);
    expect(request.args.slice(0, 2)).toEqual(["--temp", draft === undefined ? expect.not.stringMatching(/^0$/) : "0"]);
    expect(request.draft).toBe(draft);
  });
});
