// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Icon } from "./Icon";
import { ICON_PATHS } from "./icons";
import { KeyCaps } from "./KeyCaps";
import { ProgressBar } from "./ProgressBar";
import { StateMessage } from "./StateMessage";
import { Switch } from "./Switch";

afterEach(cleanup);

describe("Switch", () => {
  it.each([true, false])("pressed while %s hands over the opposite", (checked) => {
    const onChange = vi.fn();
    render(<Switch checked={checked} onChange={onChange} label="Start at login" />);
    const control = screen.getByRole("switch", { name: "Start at login" });
    expect(control.getAttribute("aria-checked")).toBe(String(checked));
    fireEvent.click(control);
    expect(onChange).toHaveBeenCalledWith(!checked);
  });
});

describe("ProgressBar", () => {
  it("announces the value within 0 to 100, and none while indeterminate", () => {
    const { rerender } = render(<ProgressBar value={42.4} label="Downloading" />);
    const bar = screen.getByRole("progressbar", { name: "Downloading" });
    expect([bar.getAttribute("aria-valuemin"), bar.getAttribute("aria-valuemax"), bar.getAttribute("aria-valuenow")]).toEqual(["0", "100", "42"]);
    expect((bar.firstElementChild as HTMLElement).style.width).toBe("42.4%");
    rerender(<ProgressBar value={null} label="Downloading" />);
    expect(bar.className).toContain("indeterminate");
    expect(bar.hasAttribute("aria-valuenow")).toBe(false);
  });
});

describe("StateMessage", () => {
  it("shows a busy primary action disabled with a spinner, and further buttons after it", () => {
    const retry = vi.fn();
    render(
      <StateMessage
        role="alert"
        headline="Couldn't load your captures"
        sentence="database is locked"
        primary={{ label: "Try again", onPress: retry, busy: true }}
        more={[{ label: "Open settings", onPress: () => undefined }]}
      />,
    );
    const block = screen.getByRole("alert");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Couldn't load your captures");
    const [primary, further] = screen.getAllByRole("button");
    expect(primary.textContent).toBe("Try again");
    expect((primary as HTMLButtonElement).disabled).toBe(true);
    expect(primary.querySelector(".spinner")).not.toBeNull();
    expect(further.textContent).toBe("Open settings");
    expect(block.querySelector("svg")?.getAttribute("width")).toBe("22");
  });
});

describe("Icon and KeyCaps", () => {
  it("labels an icon as an image only when given a label", () => {
    render(
      <>
        <Icon name="pin" label="Pinned" />
        <Icon name="trash" />
      </>,
    );
    expect(screen.getByRole("img", { name: "Pinned" })).toBeTruthy();
    expect(document.querySelectorAll("svg[aria-hidden='true']").length).toBe(1);
  });

  it("holds every named icon", () => {
    const names = ["capture", "stack", "settings", "message", "copy", "check", "checkCircle", "trash", "search", "close", "pin", "plus", "up", "down", "repeat", "alert", "download", "shield", "sparkle", "external", "arrowRight", "layers", "file", "upload", "wand"];
    expect(names.filter((name) => !(name in ICON_PATHS))).toEqual([]);
  });

  it("draws one cap per key and reads them as words", () => {
    render(<KeyCaps accel="CommandOrControl+Shift+G" os="macos" />);
    expect([...document.querySelectorAll("kbd")].map((cap) => cap.textContent)).toEqual(["⇧", "⌘", "G"]);
    expect(screen.getByText("Shift Command G").className).toBe("sr-only");
  });
});
