// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SegmentedControl } from "./SegmentedControl";

const FORMATS = [
  { value: "plain", label: "Text" },
  { value: "rich", label: "Rich" },
  { value: "markdown", label: "Markdown" },
] as const;

type Format = (typeof FORMATS)[number]["value"];

function Harness({ start, tabs, onChange }: { start: Format; tabs?: boolean; onChange: (value: Format) => void }) {
  const [value, setValue] = useState<Format>(start);
  return (
    <SegmentedControl
      options={FORMATS}
      value={value}
      label="Format"
      tabs={tabs}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

afterEach(cleanup);

describe("SegmentedControl", () => {
  it.each([
    ["Right on the last option wraps to the first", "markdown", "ArrowRight", "plain", "Text"],
    ["Left on the first option wraps to the last", "plain", "ArrowLeft", "markdown", "Markdown"],
    ["Right moves to the next option", "plain", "ArrowRight", "rich", "Rich"],
    ["Left moves to the previous option", "rich", "ArrowLeft", "plain", "Text"],
  ] as const)("%s, reports it and focuses it", (_, start, key, chosen, label) => {
    const onChange = vi.fn();
    render(<Harness start={start} onChange={onChange} />);
    const current = screen.getByRole("radio", { checked: true });
    current.focus();
    fireEvent.keyDown(current, { key });
    expect(onChange).toHaveBeenCalledWith(chosen);
    const now = screen.getByRole("radio", { checked: true });
    expect(now.textContent).toBe(label);
    expect(document.activeElement).toBe(now);
  });

  it("keeps only the chosen option in the tab order and ignores other keys", () => {
    const onChange = vi.fn();
    render(<Harness start="rich" onChange={onChange} />);
    const tabIndexes = screen.getAllByRole("radio").map((option) => option.tabIndex);
    expect(tabIndexes).toEqual([-1, 0, -1]);
    fireEvent.keyDown(screen.getByRole("radio", { name: "Rich" }), { key: "ArrowDown" });
    fireEvent.keyDown(screen.getByRole("radio", { name: "Rich" }), { key: "Enter" });
    expect(onChange).not.toHaveBeenCalled();
  });

  it("as tabs, offers a tab list with the selected tab marked; clicks choose", () => {
    const onChange = vi.fn();
    render(<Harness start="plain" tabs onChange={onChange} />);
    expect(screen.getByRole("tablist", { name: "Format" })).toBeTruthy();
    expect(screen.queryByRole("radio")).toBeNull();
    fireEvent.click(screen.getByRole("tab", { name: "Markdown" }));
    expect(onChange).toHaveBeenCalledWith("markdown");
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Markdown");
  });
});
