// @vitest-environment jsdom
/// <reference types="vite/client" />
// Every command wrapper of the bridge, driven through the recording stand-in host, against
// the command list the host publishes (hostCommands.json): each command it sends must
// exist, with arguments the host knows, every required one present and of its type.
import { afterEach, describe, expect, it, vi } from "vitest";
import { emitChange } from "./changes";
import { hostClipboard } from "./clipboard";
import { host } from "./commands";
import { installErrorReporting, reportError } from "./errorReporting";
import { emit, emitTo } from "./events";
import { installFakeHost, removeFakeHost, type HostMessage } from "./fakeHost";
import hostCommands from "./hostCommands.json";
import { DATABASE_NAME, openDatabase, openHostDatabase, sqlBridge } from "./hostDatabase";
import { installWindowDragging } from "./windowDragging";

type ArgType = "string" | "number" | "integer" | "coordinate" | "length" | "boolean" | "object" | "string_array" | "any";

interface ArgContract {
  name: string;
  type: ArgType;
  optional: boolean;
}

const MAX_EXTENT = 100_000;

const contract = new Map<string, ArgContract[]>(
  (hostCommands.commands as { name: string; args: ArgContract[] }[]).map((command) => [command.name, command.args]),
);

/** Whether a value passes the host's check for its argument type. */
function fits(type: ArgType, value: unknown): boolean {
  const finite = typeof value === "number" && Number.isFinite(value);
  switch (type) {
    case "string":
      return typeof value === "string";
    case "number":
      return finite;
    case "integer":
      return finite && Number.isSafeInteger(value);
    case "coordinate":
      return finite && Math.abs(value) <= MAX_EXTENT;
    case "length":
      return finite && value >= 0 && value <= MAX_EXTENT;
    case "boolean":
      return typeof value === "boolean";
    case "object":
      return typeof value === "object" && value !== null && !Array.isArray(value);
    case "string_array":
      return Array.isArray(value) && value.every((item) => typeof item === "string");
    case "any":
      return true;
    default:
      throw new Error(`hostCommands.json names an unknown type "${String(type)}"`);
  }
}

/** What the host would refuse in one sent command; none for a command it takes. */
function refusals({ cmd, args }: HostMessage): string[] {
  const declared = contract.get(cmd);
  if (!declared) return [`${cmd}: the host has no such command`];
  const found = Object.keys(args)
    .filter((name) => !declared.some((arg) => arg.name === name))
    .map((name) => `${cmd}: the host takes no argument "${name}"`);
  for (const arg of declared) {
    const value = args[arg.name];
    // As the host reads it: null is a value only for an argument of any type.
    if (value === undefined || (value === null && arg.type !== "any")) {
      if (!arg.optional) found.push(`${cmd}: missing argument "${arg.name}"`);
    } else if (!fits(arg.type, value)) {
      found.push(`${cmd}: argument "${arg.name}" is not ${arg.type}`);
    }
  }
  return found;
}

function answerOf({ cmd }: HostMessage): unknown {
  switch (cmd) {
    case "app_info":
      return { version: "0.1.0", os: "linux" };
    case "sql:status":
      return { path: "vellumkite.db", state: "ready", problem: null };
    case "sql:select":
    case "ocr_image":
      return [];
    case "sql:execute":
      return { rowsAffected: 0, lastInsertId: null };
    default:
      return null;
  }
}

const selection = { x: 10, y: 20, w: 300, h: 200 };

function dragRegionPress(): void {
  const region = document.createElement("div");
  region.setAttribute("data-drag-region", "");
  const inside = region.appendChild(document.createElement("span"));
  installWindowDragging(region as unknown as Window);
  inside.dispatchEvent(new MouseEvent("mousedown", { button: 0, bubbles: true, cancelable: true }));
}

function uncaughtError(): void {
  const target = new EventTarget();
  installErrorReporting(target as unknown as Window);
  target.dispatchEvent(Object.assign(new Event("error"), { error: new Error("boom") }));
}

async function openAndUse(open: () => ReturnType<typeof openHostDatabase>): Promise<void> {
  const db = await open();
  await db.select("SELECT key, value FROM settings");
  await db.execute("DELETE FROM settings WHERE key = ?", ["lastRegion"]);
}

/** Each wrapper, how to call it, and the commands that call sends, in order. */
const WRAPPERS: [string, () => unknown, string[]][] = [
  ["commands.host.appInfo", () => host.appInfo(), ["app_info"]],
  ["commands.host.screenPermission", () => host.screenPermission(), ["screen_permission"]],
  ["commands.host.openScreenSettings", () => host.openScreenSettings(), ["open_screen_settings"]],
  ["commands.host.openMain", () => host.openMain("timeline?select=3"), ["open_main"]],
  ["commands.host.startCapture", () => host.startCapture("repeat"), ["start_capture"]],
  ["commands.host.getScreenshot", () => host.getScreenshot(), ["get_screenshot"]],
  ["commands.host.captureSelection", () => host.captureSelection({ ...selection, viewWidth: 1280 }), ["capture_selection"]],
  ["commands.host.closeOverlay", () => host.closeOverlay(), ["close_overlay"]],
  ["commands.host.showPanel", () => host.showPanel(7, selection), ["show_panel"]],
  ["commands.host.setShortcuts", () => host.setShortcuts("Control+Shift+G", "Control+Shift+K"), ["set_shortcuts"]],
  ["commands.host.pauseShortcuts", () => host.pauseShortcuts(), ["pause_shortcuts"]],
  ["commands.host.modelStatus", () => host.modelStatus(), ["model_status"]],
  ["commands.host.downloadModel", () => host.downloadModel(), ["download_model"]],
  ["commands.host.openDocuments", () => host.openDocuments(), ["open_documents"]],
  ["commands.host.readJob", () => host.readJob(), ["read_job"]],
  ["commands.host.readJobFile", () => host.readJobFile(), ["read_job_file"]],
  ["commands.host.takeDroppedFile", () => host.takeDroppedFile(), ["take_dropped_file"]],
  ["commands.host.readJobProgress", () => host.readJobProgress("Reading page 1 of 2"), ["read_job_progress"]],
  ["commands.host.readJobFinish", () => host.readJobFinish("text", true), ["read_job_finish"]],
  ["commands.host.saveFeedback", () => host.saveFeedback("The panel is great"), ["save_feedback"]],
  ["commands.host.closeWindow", () => host.closeWindow("panel"), ["close_window"]],
  ["commands.host.startDragging", () => host.startDragging(), ["shell:start_dragging"]],
  ["commands.host.runLlama", () => host.runLlama({ prompt: "sys p", schema: "{}", args: ["--temp", "0"], prefixLength: 4 }), ["run_llama"]],
  ["commands.host.ocrImage", () => host.ocrImage(new Uint8Array([137, 80, 78, 71])), ["ocr_image"]],
  ["commands.host.ocrPicture", () => host.ocrPicture(new Uint8Array([255, 216, 255])), ["ocr_picture"]],
  ["commands.host.writeClipboardText", () => host.writeClipboardText("text"), ["shell:clipboard_write_text"]],
  ["commands.host.writeClipboardHtml", () => host.writeClipboardHtml("<p>text</p>", "text"), ["shell:clipboard_write_html"]],
  ["commands.host.clipboardHeldWrite", () => host.clipboardHeldWrite(), ["shell:clipboard_held_write"]],
  ["commands.host.reportError", () => host.reportError("TypeError: x", null), ["report_error"]],
  ["commands.host.autostartEnable", () => host.autostartEnable(), ["shell:autostart_enable"]],
  ["commands.host.autostartDisable", () => host.autostartDisable(), ["shell:autostart_disable"]],
  ["commands.host.autostartIsEnabled", () => host.autostartIsEnabled(), ["shell:autostart_is_enabled"]],
  ["commands.host.openUrl", () => host.openUrl("https://example.com/privacy"), ["shell:open_url"]],
  ["clipboard.hostClipboard.writeText", () => hostClipboard.writeText("text"), ["shell:clipboard_write_text"]],
  ["clipboard.hostClipboard.writeHtml", () => hostClipboard.writeHtml("<p>t</p>", "t"), ["shell:clipboard_write_html"]],
  ["events.emit", () => emit("captures-changed"), ["shell:emit"]],
  ["events.emitTo", () => emitTo("collect", "collect-region", { blocks: [] }), ["shell:emit_to"]],
  ["changes.emitChange", () => emitChange("settings-changed"), ["shell:emit"]],
  ["errorReporting.reportError", () => reportError(new Error("boom")), ["report_error"]],
  ["errorReporting.installErrorReporting", uncaughtError, ["report_error"]],
  ["windowDragging.installWindowDragging", dragRegionPress, ["shell:start_dragging"]],
  ["hostDatabase.sqlBridge.load", () => sqlBridge.load(DATABASE_NAME), ["sql:load"]],
  ["hostDatabase.sqlBridge.status", () => sqlBridge.status(DATABASE_NAME), ["sql:status"]],
  ["hostDatabase.sqlBridge.select", () => sqlBridge.select(DATABASE_NAME, "SELECT 1", []), ["sql:select"]],
  ["hostDatabase.sqlBridge.execute", () => sqlBridge.execute(DATABASE_NAME, "DELETE FROM captures", [1]), ["sql:execute"]],
  ["hostDatabase.sqlBridge.close", () => sqlBridge.close(DATABASE_NAME), ["sql:close"]],
  ["hostDatabase.openHostDatabase", () => openAndUse(openHostDatabase), ["sql:status", "sql:select", "sql:execute"]],
  ["hostDatabase.openDatabase", () => openAndUse(openDatabase), ["sql:status", "sql:select", "sql:execute"]],
];

/** Exported functions that send no command of their own, and why. */
const SENDS_NOTHING: Record<string, string> = {
  "commands.forgetHostAnswers": "drops the answers the page keeps",
  "commands.onModelProgress": "listens to an event the host sends",
  "changes.onChange": "listens to an event",
  "events.listen": "listens to an event",
  "events.deliverEvent": "the host calls it to deliver an event",
  "transport.invokeJson": "the transport under every wrapper: its caller names the command",
  "transport.invokeRaw": "the transport under every wrapper: its caller names the command",
  "transport.HostFailure": "the failure a coded host answer rejects with",
  "windowDragging.startsWindowDrag": "decides whether a press moves the window",
};

afterEach(() => {
  removeFakeHost();
});

describe("the bridge's command wrappers", () => {
  it.each(WRAPPERS)("%s sends only what the host takes", async (_, call, commands) => {
    const sent: HostMessage[] = [];
    installFakeHost((message) => {
      sent.push(message);
      return answerOf(message);
    });

    await call();

    await vi.waitFor(() => expect(sent.map((message) => message.cmd)).toEqual(commands));
    expect(sent.flatMap(refusals)).toEqual([]);
  });

  it("are all in the table: every exported function of the bridge sends commands or is known not to", () => {
    const modules = import.meta.glob<Record<string, unknown>>(["./*.ts", "!./*.test.ts", "!./fakeHost.ts"], { eager: true });
    const exported: string[] = [];
    for (const [file, module] of Object.entries(modules)) {
      const name = file.replace(/^\.\//, "").replace(/\.ts$/, "");
      for (const [key, value] of Object.entries(module)) {
        if (typeof value === "function") exported.push(`${name}.${key}`);
        else if (typeof value === "object" && value !== null) {
          for (const [member, inner] of Object.entries(value)) {
            if (typeof inner === "function") exported.push(`${name}.${key}.${member}`);
          }
        }
      }
    }
    const listed = [...WRAPPERS.map(([name]) => name), ...Object.keys(SENDS_NOTHING)];
    expect(listed.sort()).toEqual(exported.sort());
  });
});

describe("the contract check", () => {
  it.each<[string, HostMessage, string[]]>([
    ["a command the host does not have", { cmd: "open_settings", args: {} }, ["open_settings: the host has no such command"]],
    ["an argument it does not take", { cmd: "open_main", args: { route: "timeline", page: 1 } }, ['open_main: the host takes no argument "page"']],
    ["a required argument left out", { cmd: "set_shortcuts", args: { capture: "Control+Shift+G" } }, ['set_shortcuts: missing argument "collect"']],
    ["null for a required string", { cmd: "close_window", args: { label: null } }, ['close_window: missing argument "label"']],
    ["a fraction for an integer", { cmd: "show_panel", args: { captureId: 1.5, selection } }, ['show_panel: argument "captureId" is not integer']],
    ["an optional argument left out", { cmd: "save_feedback", args: { message: "hello" } }, []],
    ["null for an argument of any type", { cmd: "report_error", args: { message: "m", stack: null } }, []],
  ])("refuses or takes %s", (_, message, expected) => {
    expect(refusals(message)).toEqual(expected);
  });
});
