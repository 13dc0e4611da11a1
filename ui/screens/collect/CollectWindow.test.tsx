// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastQueue } from "../../components/toasts";
import { writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { block, part } from "../../structuring/testing";
import { CollectWindow } from "./CollectWindow";
import type { CollectDeps } from "./deps";

let db: TestDatabase;

function showWindow() {
  let deliver: (payload: unknown) => void = () => undefined;
  let shortcut: () => void = () => undefined;
  const startCapture = vi.fn(async () => null);
  const closeWindow = vi.fn(async () => null);
  const deps: Partial<CollectDeps> = {
    host: { appInfo: async () => ({ version: "0.1.0", os: "linux" }), startCapture, closeWindow },
    openDatabase: async () => db,
    emit: () => undefined,
    onCollectRegion: (handler) => {
      deliver = handler;
      return () => (deliver = () => undefined);
    },
    onCollectShortcut: (handler) => {
      shortcut = handler;
      return () => (shortcut = () => undefined);
    },
  };
  // As the product renders it: in strict mode, whose effects run, stop and run again.
  render(
    <StrictMode>
      <CollectWindow deps={deps} />
    </StrictMode>,
  );
  return { startCapture, closeWindow, deliver: (payload: unknown) =>
      act(() => {
        deliver(payload);
      }), shortcut: () => shortcut() };
}

const areas = () => screen.getByRole("list", { name: "Collected areas" });
const storedTitles = () => db.raw.exec("SELECT tree_json FROM captures")[0]?.values.map(([tree]) => JSON.parse(String(tree)).length);

beforeEach(async () => {
  db = await openTestDatabase();
});

afterEach(() => {
  cleanup();
  act(() => toastQueue.clear());
});

describe("CollectWindow", () => {
  it("starts one capture, lists arriving areas with their controls, and starts another on the shortcut", async () => {
    await writeSetting(db, "collectShortcut", "Control+Alt+K");
    const { startCapture, deliver, shortcut } = showWindow();
    await screen.findByText("Collecting");
    const empty = within(areas()).getByRole("listitem");
    expect(empty.textContent).toMatch(/^Add the first area, or press .*K\.$/);
    expect([...empty.querySelectorAll("kbd")].map((cap) => cap.textContent)).toEqual(["Ctrl", "Alt", "K"]);
    await waitFor(() => expect(startCapture).toHaveBeenCalledTimes(1));
    expect((screen.getByRole("button", { name: /Copy all/ }) as HTMLButtonElement).disabled).toBe(true);

    deliver(part([block("heading", ["Alpha"], { level: 1 }), block("paragraph", ["First area text."])]));
    deliver(part([block("paragraph", ["Only a paragraph here."])]));
    await screen.findByText("2 areas · saved");
    const items = within(areas()).getAllByRole("listitem");
    expect(items.map((item) => item.querySelector(".collect-text")?.textContent)).toEqual([
      "Alpha First area text.",
      "Only a paragraph here.",
    ]);
    expect((screen.getByRole("button", { name: "Move area 1 up" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Move area 2 down" }) as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(storedTitles()).toEqual([2]));

    fireEvent.click(screen.getByRole("button", { name: "Remove area 1" }));
    await screen.findByText("1 area · saved");
    await waitFor(() => expect(storedTitles()).toEqual([1]));

    shortcut();
    await waitFor(() => expect(startCapture).toHaveBeenCalledTimes(2));
  });

  it("asks before discarding; Escape with the sheet open closes only the sheet", async () => {
    const { deliver, closeWindow } = showWindow();
    await screen.findByText("Collecting");
    deliver(part([block("paragraph", ["Keep me for now."])]));
    await screen.findByText("1 area · saved");

    fireEvent.click(screen.getByRole("button", { name: "Discard session" }));
    const sheet = screen.getByRole("alertdialog", { name: "Discard this session?" });
    expect(within(sheet).getByText("The 1 area will be removed from Captures too.")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(closeWindow).not.toHaveBeenCalled();
    expect(storedTitles()).toEqual([1]);

    fireEvent.click(screen.getByRole("button", { name: "Discard session" }));
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    await waitFor(() => expect(closeWindow).toHaveBeenCalledWith("collect"));
    expect(storedTitles()).toBeUndefined();
  });
});
