// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ModelProgress, ModelStatus, ScreenPermission } from "../../shared/hostTypes";
import { deliverEvent } from "../../bridge/events";
import { block, part } from "../../structuring/testing";
import { saveCapture } from "../../store/captures";
import { readSetting, writeSetting } from "../../store/settings";
import { openTestDatabase, type TestDatabase } from "../../store/testDatabase";
import { DESKTOP_ASKS_TEXT, DESKTOP_REFUSED_TEXT, PERMISSION_POLL_MS, WelcomeScreen } from "./WelcomeScreen";
import { installFakeHost, removeFakeHost } from "../../bridge/fakeHost";

const SIZE = 2_497_281_120;
const status = (state: ModelStatus["state"]): ModelStatus => ({ state, id: "qwen3-4b-instruct-2507", version: "q4_k_m-1", size: SIZE, error: null });

interface HostScript {
  model?: () => Promise<ModelStatus>;
  download?: () => Promise<ModelStatus>;
  permission?: () => ScreenPermission;
}

function fakeHost({ model = async () => status("missing"), download, permission = () => "not_required" }: HostScript) {
  const calls: string[] = [];
  installFakeHost(
    vi.fn(async ({ cmd }: { cmd: string }) => {
      calls.push(cmd);
      switch (cmd) {
        case "model_status":
          return model();
        case "download_model":
          if (!download) throw "unexpected download";
          return download();
        case "screen_permission":
          return permission();
        case "start_capture":
          return null;
        case "app_info":
          return { version: "0.1.0", os: "linux" };
        default:
          throw `unknown command: ${cmd}`;
      }
    }),
  );
  return calls;
}

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

async function show(script: HostScript, arrange?: (db: TestDatabase) => Promise<unknown>) {
  const db = await openTestDatabase();
  await writeSetting(db, "captureShortcut", "Control+Alt+T");
  await arrange?.(db);
  const calls = fakeHost(script);
  const onFinish = vi.fn();
  render(<WelcomeScreen onFinish={onFinish} openDatabase={async () => db} />);
  return { db, calls, onFinish };
}

const step = (title: string) => screen.getByRole("heading", { name: new RegExp(`^${title}`) }).closest("li")!;
const isActive = (title: string) => step(title).getAttribute("aria-current") === "step";
const progress = (payload: ModelProgress) => act(() => deliverEvent("model-progress", payload));
const saveOne = (db: TestDatabase) => saveCapture(db, [part([block("paragraph", ["Hello there"])])], "plain");

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeFakeHost();
});

describe("WelcomeScreen", () => {
  it("without the model and copy at once turned off, offers the download and only the quiet way out", async () => {
    await show({}, (db) => writeSetting(db, "copyAtOnce", false));
    expect(await screen.findByText(/A one-time download of 2\.5 GB\. It's what turns/)).toBeTruthy();
    expect(isActive("Download the reading model")).toBe(true);
    expect(isActive("Try it")).toBe(false);
    expect(screen.getByRole("button", { name: "Start using Vellumkite" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByRole("button", { name: "Set up later" })).toBeTruthy();
    await waitFor(() => expect(within(step("Try it")).getByText("Ctrl").tagName).toBe("KBD"));
    expect(step("Try it").textContent).toContain("and drag over any text on screen. This window works too.");
  });

  it("without the model but copying at once, says the download makes layouts better and lets the user capture", async () => {
    const { db } = await show({});
    expect(await screen.findByText(/It makes layouts better: .* You can capture while it downloads\./)).toBeTruthy();
    expect(isActive("Download the reading model")).toBe(true);
    await waitFor(() => expect(isActive("Try it")).toBe(true));
    expect(screen.getByRole("button", { name: "Start using Vellumkite" }).hasAttribute("disabled")).toBe(false);

    await saveOne(db);
    act(() => deliverEvent("captures-changed", null));
    expect(await screen.findByText("That's it. Your captures are in the Captures list.")).toBeTruthy();
    // Setting up is not over until the model is there.
    expect(screen.getByRole("button", { name: "Set up later" })).toBeTruthy();
  });

  it("shows the download's way from starting through the received sizes and checking to installed", async () => {
    const download = deferred<ModelStatus>();
    await show({ download: () => download.promise });
    fireEvent.click(await screen.findByRole("button", { name: "Download" }));

    const bar = () => screen.getByRole("progressbar", { name: "Model download" });
    expect(screen.getByText("Starting…")).toBeTruthy();
    expect(bar().getAttribute("aria-valuenow")).toBe("0");
    expect(screen.queryByRole("button", { name: "Download" })).toBeNull();

    progress({ received: 1_250_000_000, total: SIZE, phase: "downloading" });
    expect(screen.getByText("1.3 GB of 2.5 GB")).toBeTruthy();
    expect(bar().getAttribute("aria-valuenow")).toBe("50");

    progress({ received: SIZE, total: SIZE, phase: "verifying" });
    expect(screen.getByText("Checking the file…")).toBeTruthy();
    expect(bar().hasAttribute("aria-valuenow")).toBe(false);
    expect(bar().classList.contains("indeterminate")).toBe(true);

    await act(async () => download.resolve(status("ready")));
    expect(screen.getByText("Installed and checked. It works offline from now on.")).toBeTruthy();
    expect(step("Download the reading model").textContent).toContain("(done)");
    expect(isActive("Try it")).toBe(true);
    expect(screen.getByRole("button", { name: "Start using Vellumkite" }).hasAttribute("disabled")).toBe(false);
    expect(screen.getByRole("button", { name: "Skip" })).toBeTruthy();
  });

  it("shows a failed download with Try again, and forgets the progress", async () => {
    const download = deferred<ModelStatus>();
    const { calls } = await show({ download: () => download.promise });
    fireEvent.click(await screen.findByRole("button", { name: "Download" }));
    progress({ received: 400_000_000, total: SIZE, phase: "downloading" });
    await act(async () => download.reject("The model download was interrupted: connection reset"));

    expect(screen.getByRole("alert").textContent).toBe("The model download was interrupted: connection reset");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
    // The state on disk is asked again: a part may now be there.
    expect(calls.filter((cmd) => cmd === "model_status")).toHaveLength(2);
  });

  it("shows the failure of a download that another window started, with Try again", async () => {
    const { calls } = await show({});
    await screen.findByRole("button", { name: "Download" });
    progress({ received: 400_000_000, total: SIZE, phase: "downloading" });
    expect(screen.getByRole("progressbar", { name: "Model download" })).toBeTruthy();
    progress({ received: 400_000_000, total: SIZE, phase: "failed", error: "The model download was interrupted: connection reset" });

    expect(screen.getByRole("alert").textContent).toBe("The model download was interrupted: connection reset");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
    await waitFor(() => expect(calls.filter((cmd) => cmd === "model_status")).toHaveLength(2));
  });

  it("shows a failure while opening under the download step and keeps the download offered", async () => {
    await show({ model: () => Promise.reject("Could not resolve the application-data folder") });
    expect((await screen.findByRole("alert")).textContent).toBe("Could not resolve the application-data folder");
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
  });

  it("turns the last step to done when a capture arrives while it is open", async () => {
    const { db } = await show({ model: async () => status("ready") });
    await waitFor(() => expect(isActive("Try it")).toBe(true));
    expect(screen.getByRole("button", { name: "Start using Vellumkite" })).toBeTruthy();

    await saveOne(db);
    act(() => deliverEvent("captures-changed", null));
    expect(await screen.findByText("That's it. Your captures are in the Captures list.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Skip" })).toBeNull();
    expect(screen.getByRole("button", { name: "Done" })).toBeTruthy();
  });

  it.each([
    ["Set up later", async () => status("missing"), undefined],
    ["Done", async () => status("ready"), saveOne],
  ])("%s stores onboarded and finishes", async (label, model, arrange) => {
    const { db, onFinish } = await show({ model }, arrange);
    fireEvent.click(await screen.findByRole("button", { name: label }));
    await waitFor(() => expect(onFinish).toHaveBeenCalledTimes(1));
    expect(await readSetting(db, "onboarded")).toBe("true");
  });

  it("asks for a denied screen permission again until it is given", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const answers: ScreenPermission[] = ["denied", "denied", "granted"];
    const { calls } = await show({ permission: () => answers.shift() ?? "granted" });
    await screen.findByRole("heading", { name: "Allow screen capture" });
    // Lets React run the effects of what is on screen, the asking timer among them.
    const settle = () => act(async () => undefined);
    await settle();
    const asked = () => calls.filter((cmd) => cmd === "screen_permission").length;

    await act(async () => vi.advanceTimersByTime(PERMISSION_POLL_MS));
    expect(asked()).toBe(2);
    await act(async () => vi.advanceTimersByTime(PERMISSION_POLL_MS));
    expect(asked()).toBe(3);
    await waitFor(() => expect(step("Allow screen capture").textContent).toContain("(done)"));
    await settle();
    await act(async () => vi.advanceTimersByTime(PERMISSION_POLL_MS * 3));
    expect(asked()).toBe(3);
  });

  // A Wayland desktop's portal: the step shows what it recorded, and asking goes through a
  // capture started from this visible window, the only kind of request the desktop asks about.
  it.each([
    { answer: "unknown" as const, text: DESKTOP_ASKS_TEXT, button: "Ask now" },
    { answer: "denied" as const, text: DESKTOP_REFUSED_TEXT, button: "Ask again" },
  ])("a $answer permission says what to do and asks from this window", async ({ answer, text, button }) => {
    const { calls } = await show({ permission: () => answer });
    const shown = await screen.findByRole("heading", { name: "Allow screen capture" });
    expect(shown).toBeTruthy();
    expect(step("Allow screen capture").textContent).toContain(text);
    fireEvent.click(within(step("Allow screen capture")).getByRole("button", { name: button }));
    await waitFor(() => expect(calls).toContain("start_capture"));
  });

  it("shows no permission step where the system never asks", async () => {
    await show({ permission: () => "not_required" });
    await screen.findByRole("heading", { name: "Welcome to Vellumkite" });
    expect(screen.queryByRole("heading", { name: "Allow screen capture" })).toBeNull();
  });
});
