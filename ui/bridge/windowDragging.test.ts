// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installWindowDragging, startsWindowDrag } from "./windowDragging";

function page(html: string): void {
  document.body.innerHTML = html;
}

function element(selector: string): Element {
  const found = document.querySelector(selector);
  if (!found) throw new Error(`no ${selector}`);
  return found;
}

describe("startsWindowDrag", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it.each([
    ["the marked area itself", "#header", 0, true],
    ["text inside the marked area", "#title", 0, true],
    ["a button inside the area", "#close", 0, false],
    ["the icon inside that button", "#close-icon", 0, false],
    ["a field inside the area", "#search", 0, false],
    ["a link inside the area", "#help", 0, false],
    ["an element marked data-no-drag", "#chip", 0, false],
    ["a child of the data-no-drag element", "#chip-text", 0, false],
    ["a focusable widget", "#tabbable", 0, false],
    ["outside every marked area", "#body", 0, false],
    ["the secondary button on the area", "#title", 2, false],
    ["the middle button on the area", "#title", 1, false],
    ["an area inside a label that holds it", "#labelled-area", 0, true],
  ])("%s", (_name, selector, button, drags) => {
    page(`
      <header id="header" data-drag-region="">
        <h1 id="title">Result</h1>
        <button id="close"><svg id="close-icon"></svg></button>
        <input id="search" />
        <a id="help" href="#/help">Help</a>
        <span id="chip" data-no-drag=""><b id="chip-text">Copied</b></span>
        <div id="tabbable" tabindex="0">menu</div>
      </header>
      <main id="body">Text</main>
      <label><div id="labelled-area" data-drag-region="">area</div></label>
    `);
    expect(startsWindowDrag({ button, target: element(selector), defaultPrevented: false })).toBe(drags);
  });

  it("leaves a press alone that the page already handled", () => {
    page(`<div data-drag-region=""><p id="text">Welcome</p></div>`);
    expect(startsWindowDrag({ button: 0, target: element("#text"), defaultPrevented: true })).toBe(false);
  });
});

describe("installWindowDragging", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it("asks the host once per press on a marked area and keeps the press from selecting text", async () => {
    page(`<div data-drag-region=""><p id="text">Welcome</p><button id="go">Go</button></div>`);
    const startDragging = vi.fn().mockRejectedValue("No mouse button is held on this window");
    installWindowDragging(window, startDragging);

    const onArea = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
    element("#text").dispatchEvent(onArea);
    const onButton = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
    element("#go").dispatchEvent(onButton);
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(startDragging).toHaveBeenCalledTimes(1);
    expect(onArea.defaultPrevented).toBe(true);
    expect(onButton.defaultPrevented).toBe(false);
  });
});
