import { describe, expect, it } from "vitest";
import { block, cleanRecord, entry, part } from "../structuring/testing";
import { copyCaptures, type ClipboardWriter } from "./copyCaptures";

type Write = { kind: "text"; text: string } | { kind: "html"; html: string; text: string };

/** A clipboard that records its writes, or refuses them with the given failure. */
function fakeClipboard(refusal?: () => unknown): ClipboardWriter & { writes: Write[] } {
  const writes: Write[] = [];
  const refuseOr = async (write: Write): Promise<void> => {
    if (refusal) throw refusal();
    writes.push(write);
  };
  return {
    writes,
    writeText: (text) => refuseOr({ kind: "text", text }),
    writeHtml: (html, text) => refuseOr({ kind: "html", html, text }),
  };
}

const first = entry([part([block("heading", ["Budget"]), block("paragraph", ["Acme spent 40."])])]);
const second = entry([part([block("paragraph", ["Second entry"])])], {
  cleaned: cleanRecord([part([block("paragraph", ["Cleaned entry text"])])]),
});

describe("copyCaptures", () => {
  it("writes plain text and reports the words copied", async () => {
    const clipboard = fakeClipboard();
    expect(await copyCaptures([first], "markdown", "cleaned", clipboard)).toEqual({
      copied: true,
      format: "markdown",
      words: 4,
    });
    expect(clipboard.writes).toEqual([{ kind: "text", text: "## Budget\n\nAcme spent 40." }]);
  });

  it("writes rich text as HTML with its plain alternative, entries separated like blocks", async () => {
    const clipboard = fakeClipboard();
    const result = await copyCaptures([first, second], "rich", "cleaned", clipboard);
    expect(clipboard.writes).toEqual([
      {
        kind: "html",
        html: "<h2>Budget</h2>\n<p>Acme spent 40.</p>\n<p>Cleaned entry text</p>",
        text: "Budget\n\nAcme spent 40.\n\nCleaned entry text",
      },
    ]);
    expect(result).toEqual({ copied: true, format: "rich", words: 7 });
  });

  it("copies the original version when asked", async () => {
    const clipboard = fakeClipboard();
    const result = await copyCaptures([second], "plain", "original", clipboard);
    expect(clipboard.writes).toEqual([{ kind: "text", text: "Second entry" }]);
    expect(result).toMatchObject({ words: 2 });
  });

  it.each([
    ["a host rejection string", () => "No display to own the clipboard", "No display to own the clipboard"],
    ["an error", () => new Error("Clipboard is locked"), "Clipboard is locked"],
  ])("reports %s as a refusal instead of throwing", async (_, refusal, reason) => {
    const result = await copyCaptures([first], "plain", "cleaned", fakeClipboard(refusal));
    expect(result).toEqual({ copied: false, reason: "clipboard", message: `The clipboard refused the copy: ${reason}` });
  });

  it("reports a writer that throws before returning a promise", async () => {
    const throwing: ClipboardWriter = {
      writeText: () => {
        throw new Error("no clipboard");
      },
      writeHtml: () => Promise.resolve(),
    };
    await expect(copyCaptures([first], "visual", "cleaned", throwing)).resolves.toMatchObject({
      copied: false,
      message: "The clipboard refused the copy: no clipboard",
    });
  });
});
