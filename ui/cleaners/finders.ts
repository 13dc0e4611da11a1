// The model finders of the hiding step: what each asks for, the kinds its answers may
// use, and its worked example.
import type { CleanerId } from "../shared/types";
import type { UserTurn } from "../structuring/modelRequest";
import { PERSONAL_KINDS, SECRET_KINDS, type DetailKind } from "./kinds";

export interface Finder {
  cleaner: CleanerId;
  kinds: readonly DetailKind[];
  ask: string;
  examplePassages: string;
  exampleAnswer: string;
}

export const SECRET_FINDER: Finder = {
  cleaner: "secrets",
  kinds: SECRET_KINDS,
  ask:
    "List every secret in the passages below: passwords, passcodes and PINs, API keys, access tokens, private keys, " +
    "signing or client secrets, recovery codes, connection strings that contain a password, and IP addresses. " +
    "Copy only the secret value itself, not the words around it.",
  examplePassages: "[0] Log in as ops with the password gray-Meadow4, or use token 4d8e0b6a5c.",
  exampleAnswer:
    '{"found":[{"id":0,"text":"gray-Meadow4","kind":"password"},{"id":0,"text":"4d8e0b6a5c","kind":"token"}]}',
};

export const NAME_FINDER: Finder = {
  cleaner: "personal",
  kinds: ["name"],
  ask:
    "List every person's name in the passages below: full names, first names on their own and surnames on their own. " +
    "Only people: not companies, products, places, teams or job titles.",
  examplePassages: "[0] Ask Tom Reed or Ana at Globex about the Paris office.\n[1] Reed said the board agreed.",
  exampleAnswer:
    '{"found":[{"id":0,"text":"Tom Reed","kind":"name"},{"id":0,"text":"Ana","kind":"name"},{"id":1,"text":"Reed","kind":"name"}]}',
};

export const CONTACT_FINDER: Finder = {
  cleaner: "personal",
  kinds: PERSONAL_KINDS.filter((kind) => kind !== "name"),
  ask:
    "List every personal contact or identity detail in the passages below: email addresses, phone numbers, street or " +
    "postal addresses, ID numbers (passport, national insurance, social security, tax, licence, employee), payment " +
    "card numbers, bank account numbers and dates of birth. A date only counts if it is someone's date of birth, " +
    "never a deadline or a meeting. Names are not needed.",
  examplePassages: "[0] Reach me on 020 7946 0018 or at 5 Kings Way, Bristol BS1 4DJ. Due by 9 May.",
  exampleAnswer:
    '{"found":[{"id":0,"text":"020 7946 0018","kind":"phone"},{"id":0,"text":"5 Kings Way, Bristol BS1 4DJ","kind":"address"}]}',
};

/** The finders that run for the active cleaners, in order. */
export function activeFinders(active: readonly CleanerId[]): Finder[] {
  const finders: Finder[] = [];
  if (active.includes("secrets")) finders.push(SECRET_FINDER);
  if (active.includes("personal")) finders.push(NAME_FINDER, CONTACT_FINDER);
  return finders;
}

/** A finder's answer when a group holds nothing it looks for, in the model's own form. */
export const FINDER_NOTHING_FOUND = JSON.stringify({ found: [] });

export const FINDER_SYSTEM_TEXT = "You find details in text and copy them exactly. You never rewrite or explain.";

const COPY_LINE =
  'Copy each one exactly as written, character for character, with the id of its passage and its kind. Skip words in square brackets and names like "Person A": they are already hidden. If there is nothing, return an empty list.';

/**
 * The user turn of one finder request; `note` is what the first attempt left, if anything.
 * The note quotes the model's answer, which quotes the passages, so it belongs with them
 * after the finder's fixed instructions and example.
 */
export function finderPrompt(finder: Finder, passageLines: string, note = ""): UserTurn {
  const instructions = [
    finder.ask,
    COPY_LINE,
    "Example passages:",
    finder.examplePassages,
    "Example answer: " + finder.exampleAnswer,
  ].join("\n");
  const user = [note, "PASSAGES:", passageLines, "JSON:"].filter((line) => line !== "").join("\n");
  return { instructions: instructions + "\n", user };
}

export function finderSchema(finder: Finder, ids: readonly number[]): object {
  return {
    type: "object",
    properties: {
      found: {
        type: "array",
        items: {
          type: "object",
          properties: {
            id: { type: "integer", enum: [...ids] },
            text: { type: "string" },
            kind: { type: "string", enum: [...finder.kinds] },
          },
          required: ["id", "text", "kind"],
        },
      },
    },
    required: ["found"],
  };
}
