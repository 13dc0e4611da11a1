// Requests to the on-device model, shared by structuring and every cleaner: the chat
// wrapper the shipped model was trained on, the inference program's arguments, and
// reading its answer back.
import type { ModelRequest } from "../shared/hostTypes";

export type { ModelRequest };

/** Runs one model request and resolves with the generated text. */
export type ModelRunner = (request: ModelRequest) => Promise<string>;

export interface ModelRequestParams {
  system?: string;
  /**
   * The fixed start of the user turn (task, rules, worked example), the same for many
   * requests. The prompt up to its end is sent as a shared prefix whose model state the host
   * keeps on disk, so it must never hold captured, read or typed text: that goes in `user`.
   */
  instructions?: string;
  /** The rest of the user turn: this request's own text. */
  user: string;
  schema: unknown;
  temperature?: number;
  seed?: number;
  maxTokens?: number;
  /**
   * The answer expected, in the model's own form (see ModelRequest's `draft`). Sent only at
   * temperature 0: a warmer request (a retry, a rewrite) wants an answer unlike the likely
   * one, so a guess of the likely one would be checked in vain.
   */
  draft?: string;
}

/** A user turn as its builder made it: the fixed instructions, then the request's own text. */
export type UserTurn = Required<Pick<ModelRequestParams, "instructions" | "user">>;

export const STRUCTURE_SYSTEM_TEXT =
  "You are a precise document layout tool. You only group and classify given lines. You never write text.";

// Fixed for every request so prompt size limits are the same everywhere.
const CONTEXT_SIZE = 8192;

/**
 * Breaks up "<|...|>" in text taken from the screen or a file. The inference program
 * reads such markers in the prompt as the model's control tokens, so a captured
 * "<|im_end|>" would end the user turn early. A space after "<" keeps it readable.
 */
export function neutraliseChatMarkers(text: string): string {
  return text.replaceAll("<|", "< |");
}

/** ChatML up to where the user's turn begins. */
function chatHead(system: string): string {
  return `<|im_start|>system\n${system}<|im_end|>\n<|im_start|>user\n`;
}

/** Ends the user's turn and opens the assistant's, where the answer begins. */
const CHAT_TAIL = "<|im_end|>\n<|im_start|>assistant\n";

/**
 * The request for these parameters. Its `prefixLength` covers the chat head with the system
 * text and the instructions, measured on the very string the prompt starts with, so text in
 * `user` that looks like instructions can never move the boundary.
 */
export function buildModelRequest(params: ModelRequestParams): ModelRequest {
  const { system = STRUCTURE_SYSTEM_TEXT, instructions = "", user, schema, temperature = 0, seed = 1, maxTokens = 2048, draft } =
    params;
  const shared = chatHead(system) + instructions;
  const request: ModelRequest = {
    prompt: shared + user + CHAT_TAIL,
    prefixLength: shared.length,
    schema: JSON.stringify(schema),
    // String() gives the shortest text that reads back as the same number ("0.3", "1").
    args: [
      "--temp", String(temperature),
      "-s", String(seed),
      "-n", String(maxTokens),
      "-c", String(CONTEXT_SIZE),
      "-no-cnv", "--no-display-prompt", "--simple-io", "--no-warmup",
    ],
  };
  if (draft !== undefined && temperature === 0) request.draft = draft;
  return request;
}

const END_OF_TEXT = "[end of text]";

/** The answer without surrounding whitespace and the marker the program may print after it. */
export function stripEndOfText(output: string): string {
  const trimmed = output.trim();
  return trimmed.endsWith(END_OF_TEXT) ? trimmed.slice(0, -END_OF_TEXT.length).trim() : trimmed;
}
