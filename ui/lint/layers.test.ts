// The lint configuration as `npm run lint` uses it, given one import at a time in a file
// of each folder: wrong directions fail, allowed ones pass.
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

const eslint = new ESLint({ cwd: new URL("..", import.meta.url).pathname });

async function problems(file: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: file });
  return result.messages.map((message) => `${message.ruleId}: ${message.message}`);
}

describe("the layer rule", () => {
  it.each([
    ["structuring/a.ts", "../render/renderParts", "structuring (layer 1) may not import from render (layer 2)"],
    ["shared/a.ts", "../structuring/text", "shared (layer 0) may not import from structuring (layer 1)"],
    ["store/a.ts", "../bridge/hostDatabase", "store (layer 3) may not import from bridge (layer 5)"],
    ["cleaners/a.ts", "../bridge/commands", "cleaners (layer 4) may not import from bridge (layer 5)"],
    ["components/a.ts", "../bridge/events", "components (layer 5) may not import from bridge (layer 5)"],
    ["bridge/a.ts", "../screens/overlay/deps", "bridge (layer 5) may not import from screens (layer 6)"],
    ["screens/main/a.ts", "../../app/startPage", "screens (layer 6) may not import from app (layer 7)"],
    ["screens/main/a.ts", "../../bridge/fakeHost", "bridge/fakeHost stands in for the host in tests"],
    ["notes/a.ts", "../shared/types", "notes has no layer"],
  ])("refuses %s importing %s", async (file, from, message) => {
    const found = await problems(file, `import { x } from "${from}";\nexport const y = x;\n`);
    expect(found).toEqual([expect.stringContaining(message)]);
  });

  it.each([
    ["render/a.ts", "../structuring/blockContent"],
    ["render/a.ts", "./renderParts"],
    ["screens/overlay/a.ts", "../shared/CopyButton"],
    ["screens/panel/a.ts", "../../bridge/commands"],
    ["bridge/a.ts", "../store/database"],
    ["store/a.test.ts", "../bridge/fakeHost"],
    ["gallery/a.tsx", "../bridge/fakeHost"],
    ["screens/welcome/a.ts", "../../../icons/128x128@2x.png"],
    ["screens/shared/a.ts", "./shared.css"],
  ])("lets %s import %s", async (file, from) => {
    expect(await problems(file, `import x from "${from}";\nexport const y = x;\n`)).toEqual([]);
  });

  it("checks re-exports and type-only imports too", async () => {
    const found = await problems(
      "structuring/a.ts",
      'export * from "../render/html";\nexport { renderParts } from "../render/renderParts";\nimport type { ClipboardWriter } from "../render/copyCaptures";\nexport type W = ClipboardWriter;\n',
    );
    expect(found).toHaveLength(3);
  });
});

describe("logic modules", () => {
  it.each([
    ["store/a.ts", 'import { useState } from "react";\nexport const y = useState;\n', "no-restricted-imports"],
    ["bridge/a.ts", 'import { createRoot } from "react-dom/client";\nexport const y = createRoot;\n', "no-restricted-imports"],
    ["render/a.tsx", "export const y = <p />;\n", "no-restricted-syntax"],
  ])("refuse React in %s", async (file, code, rule) => {
    expect(await problems(file, code)).toEqual([expect.stringMatching(new RegExp(`^${rule}: .*Logic modules have no React`))]);
  });

  it("leave React to components and screens", async () => {
    expect(await problems("components/a.tsx", 'import { useState } from "react";\nexport const y = useState;\n')).toEqual([]);
  });
});

describe("the hooks rules", () => {
  it("refuse a hook called conditionally and an effect missing a dependency", async () => {
    const code = [
      'import { useEffect, useState } from "react";',
      "export function Shown({ value }: { value: number }) {",
      "  const [shown, setShown] = useState(0);",
      "  useEffect(() => setShown(value), []);",
      "  if (value > 1) useState(1);",
      "  return shown;",
      "}",
      "",
    ].join("\n");
    const found = await problems("screens/main/a.tsx", code);
    expect(found.map((text) => text.split(":")[0]).sort()).toEqual(["react-hooks/exhaustive-deps", "react-hooks/rules-of-hooks"]);
  });
});
