// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { writeSetting } from "../../store/settings";
import { OverlayScreen } from "./OverlayScreen";
import { SCREEN_LABEL } from "./overlayState";
import { ANSWER, overlayHarness, READY, RECOGNISED } from "./testHarness";

// jsdom has neither pointer events nor object addresses for blobs.
beforeAll(() => {
  class TestPointerEvent extends MouseEvent {
    readonly pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
    }
  }
  vi.stubGlobal("PointerEvent", TestPointerEvent);
  HTMLElement.prototype.setPointerCapture = vi.fn();
  URL.createObjectURL = vi.fn(() => "blob:screenshot");
  URL.revokeObjectURL = vi.fn();
});

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

const surface = async () => (await screen.findByAltText(SCREEN_LABEL)).parentElement as HTMLElement;
const selectionBox = () => screen.queryByTestId("selection");
const box = () => {
  const style = selectionBox()!.style;
  return [style.left, style.top, style.width, style.height].join(" ");
};

function drag(target: HTMLElement, from: [number, number], to: [number, number]) {
  fireEvent.pointerDown(target, { button: 0, pointerId: 7, clientX: from[0], clientY: from[1] });
  fireEvent.pointerMove(target, { pointerId: 7, clientX: to[0], clientY: to[1] });
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

describe("OverlayScreen selecting", () => {
  it("shows the screenshot and hint, follows a drag and reads the area on release", async () => {
    const h = await overlayHarness();
    const reading = deferred<typeof RECOGNISED>();
    h.host.captureSelection.mockReturnValue(reading.promise);
    render(<OverlayScreen mode="single" deps={h.deps} />);

    const page = await surface();
    expect(screen.getByAltText(SCREEN_LABEL).getAttribute("src")).toBe("blob:screenshot");
    expect(screen.getByText("Drag over the text you want")).toBeTruthy();
    expect(page.querySelector(".overlay-hint kbd")?.textContent).toBe("Esc");

    drag(page, [300, 250], [100, 100]);
    expect(HTMLElement.prototype.setPointerCapture).toHaveBeenCalledWith(7);
    expect(box()).toBe("100px 100px 200px 150px");
    expect(screen.getByText("200 × 150")).toBeTruthy();
    expect(screen.queryByText("Drag over the text you want")).toBeNull();

    fireEvent.pointerUp(page, { pointerId: 7, clientX: 100, clientY: 100 });
    expect(await screen.findByText("Reading on this device")).toBeTruthy();
    expect(selectionBox()!.className).toContain("is-working");

    // A drag while reading changes nothing.
    drag(page, [10, 10], [20, 20]);
    expect(box()).toBe("100px 100px 200px 150px");

    await act(async () => reading.resolve(RECOGNISED));
    await waitFor(() => expect(h.host.showPanel).toHaveBeenCalledWith(1, { x: 100, y: 100, w: 200, h: 150 }));
    expect(h.host.captureSelection).toHaveBeenCalledTimes(1);
  });

  it("counts the model's seconds on the working label while it structures, and only then", async () => {
    const h = await overlayHarness();
    const answer = deferred<string>();
    vi.mocked(h.deps.runModel).mockReturnValue(answer.promise);
    render(<OverlayScreen mode="single" deps={h.deps} />);
    const page = await surface();
    h.clock.advance(5000); // seconds before the request do not count

    drag(page, [100, 100], [300, 250]);
    fireEvent.pointerUp(page, { pointerId: 7 });
    expect(await screen.findByText("Reading on this device · 0 s")).toBeTruthy();
    // The request reaches the model as it was built, shared prefix included.
    expect(h.deps.runModel).toHaveBeenCalledWith(expect.objectContaining({ prefixLength: expect.any(Number) }));

    act(() => h.clock.advance(12_400));
    expect(screen.getByText("Reading on this device · 12 s")).toBeTruthy();
    expect(h.clock.running()).toBe(1);

    await act(async () => answer.resolve(ANSWER));
    await waitFor(() => expect(h.host.showPanel).toHaveBeenCalled());
    expect(h.clock.running()).toBe(0);
    expect(screen.getByText("Reading on this device")).toBeTruthy();
  });

  it("answers a 7-pixel drag with the note and stays ready for another", async () => {
    const h = await overlayHarness();
    render(<OverlayScreen mode="collect" deps={h.deps} />);
    const page = await surface();
    expect(screen.getByText("Drag over an area to add it to the session")).toBeTruthy();

    drag(page, [100, 100], [107, 300]);
    fireEvent.pointerUp(page, { pointerId: 7 });

    expect(await screen.findByText("That area is too small. Drag a bit wider.")).toBeTruthy();
    expect(selectionBox()).toBeNull();
    expect(h.host.captureSelection).not.toHaveBeenCalled();

    drag(page, [100, 100], [300, 200]);
    fireEvent.pointerUp(page, { pointerId: 7 });
    await waitFor(() => expect(h.host.closeOverlay).toHaveBeenCalled());
    expect(h.deps.sendToCollect).toHaveBeenCalledTimes(1);
  });

  it("moves and resizes with the arrow keys and reads on Enter", async () => {
    const h = await overlayHarness();
    render(<OverlayScreen mode="single" deps={h.deps} />);
    await surface();

    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(box()).toBe("368px 284px 320px 200px");
    fireEvent.keyDown(window, { key: "ArrowDown", shiftKey: true });
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    expect(box()).toBe("367px 284px 320px 216px");

    fireEvent.keyDown(window, { key: "Enter" });
    await waitFor(() => expect(h.host.showPanel).toHaveBeenCalled());
    expect(h.host.captureSelection).toHaveBeenCalledWith({ x: 367, y: 284, w: 320, h: 216, viewWidth: 1024 });
  });

  it("draws nothing over the host's picture until its own is decoded, then the picture darkened as one", async () => {
    const h = await overlayHarness();
    const decoded = deferred<void>();
    vi.mocked(h.deps.decodePicture).mockReturnValue(decoded.promise);
    const { container } = render(<OverlayScreen mode="single" deps={h.deps} />);
    await waitFor(() => expect(h.deps.decodePicture).toHaveBeenCalledWith("blob:screenshot"));

    expect(screen.queryByAltText(SCREEN_LABEL)).toBeNull();
    expect(container.querySelector(".overlay-dim")).toBeNull();
    expect(screen.queryByText("Drag over the text you want")).toBeNull();

    await act(async () => decoded.resolve());
    const picture = screen.getByAltText(SCREEN_LABEL);
    // No separate layer that could be drawn a frame before the picture.
    expect(picture.className).toContain("is-dimmed");
    expect(container.querySelector(".overlay-dim")).toBeNull();

    drag(picture.parentElement!, [100, 100], [300, 250]);
    expect(picture.className).not.toContain("is-dimmed");
  });

  it("closes on Escape and releases the screenshot when it goes", async () => {
    const h = await overlayHarness();
    const { unmount } = render(<OverlayScreen mode="single" deps={h.deps} />);
    await surface();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(h.host.closeOverlay).toHaveBeenCalledTimes(1);
    unmount();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:screenshot");
  });
});

describe("OverlayScreen cards", () => {
  it("reads the remembered area at once in repeat mode, and tries again as a single capture", async () => {
    const h = await overlayHarness();
    await writeSetting(h.db, "lastRegion", JSON.stringify({ x: 10, y: 20, w: 300, h: 100, viewW: 1024, viewH: 768 }));
    h.host.captureSelection.mockRejectedValue("No screenshot is held");
    h.host.startCapture.mockRejectedValue("No display found");
    render(<OverlayScreen mode="repeat" deps={h.deps} />);

    const card = await screen.findByRole("alert");
    expect(h.host.captureSelection).toHaveBeenCalledWith({ x: 10, y: 20, w: 300, h: 100, viewWidth: 1024 });
    expect(within(card).getByRole("heading").textContent).toBe("Couldn't read this area");
    expect(within(card).getByText("No screenshot is held")).toBeTruthy();
    // The card has the keyboard: Enter presses "Try again", and Tab goes round its buttons.
    const tryAgain = within(card).getByRole("button", { name: "Try again" });
    expect(document.activeElement).toBe(tryAgain);
    act(() => within(card).getByRole("button", { name: "Close" }).focus());
    fireEvent.keyDown(window, { key: "Tab" });
    expect(document.activeElement).toBe(tryAgain);

    fireEvent.click(within(card).getByRole("button", { name: "Try again" }));
    expect(h.host.startCapture).toHaveBeenCalledWith("single");
    await waitFor(() => expect(h.host.closeOverlay).toHaveBeenCalledTimes(1));
  });

  it("offers to set up the missing model", async () => {
    const h = await overlayHarness();
    h.host.modelStatus.mockResolvedValue({ ...READY, state: "missing" });
    render(<OverlayScreen mode="single" deps={h.deps} />);

    const card = await screen.findByRole("alert");
    expect(within(card).getByRole("heading").textContent).toBe("One more step");
    expect(
      within(card).getByText(
        "Vellumkite needs its reading model before it can capture. It's a one-time download that runs on this device.",
      ),
    ).toBeTruthy();
    expect(document.activeElement).toBe(within(card).getByRole("button", { name: "Set it up" }));
    fireEvent.click(within(card).getByRole("button", { name: "Not now" }));
    expect(h.host.closeOverlay).toHaveBeenCalledTimes(1);

    fireEvent.click(within(card).getByRole("button", { name: "Set it up" }));
    await waitFor(() => expect(h.host.closeOverlay).toHaveBeenCalledTimes(2));
    expect(h.log.slice(-2)).toEqual(["open_main", "close_overlay"]);
    expect(h.host.openMain).toHaveBeenCalledWith("welcome");
  });
});
