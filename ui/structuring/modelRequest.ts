// Requests to the on-device model, shared by structuring and every cleaner: the chat
// wrapper the shipped model was trained on, the inference program's arguments, and
// reading its answer back.
import type { ModelRequest } from "../shared/hostTypes";

export type { ModelRequest };

/** Runs one model request and resolves with the generated text. */
export type ModelRunner = (request: ModelRequest) => Promise<string>;

export interface ModelRequestParams {
  system?: string;
  user: string;
  schema: unknown;
  temperature?: number;
  seed?: number;
  maxTokens?: number;
}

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

/** The prompt in ChatML, ending where the assistant's answer begins. */
export function chatPrompt(system: string, user: string): string {
  return `<|im_start|>system\n${system}<|im_end|>\n<|im_start|>user\n${user}<|im_end|>\n<|im_start|>assistant\n`;
}

export function buildModelRequest(params: ModelRequestParams): ModelRequest {
  const { system = STRUCTURE_SYSTEM_TEXT, user, schema, temperature = 0, seed = 1, maxTokens = 2048 } = params;
  return {
    prompt: chatPrompt(system, user),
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
}

const END_OF_TEXT = "[end of text]";

/** The answer without surrounding whitespace and the marker the program may print after it. */
export function stripEndOfText(output: string): string {
  const trimmed = output.trim();
  return trimmed.endsWith(END_OF_TEXT) ? trimmed.slice(0, -END_OF_TEXT.length).trim() : trimmed;
}
