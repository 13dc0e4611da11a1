import { beforeEach, describe, expect, it } from "vitest";
import { defaultSettings, readLastRegion, readSetting, readSettings, writeSetting, type Settings } from "./settings";
import { openTestDatabase, type TestDatabase } from "./testDatabase";

let db: TestDatabase;

beforeEach(async () => {
  db = await openTestDatabase();
});

function store(rows: Record<string, string>): void {
  for (const [key, value] of Object.entries(rows)) {
    db.raw.run("INSERT INTO settings (key, value) VALUES (?, ?)", [key, value]);
  }
}

const windowsDefaults: Settings = {
  captureShortcut: "Control+Shift+G",
  collectShortcut: "Control+Shift+Alt+G",
  defaultFormat: "plain",
  retentionDays: 30,
  launchAtLogin: false,
  cleaners: [],
  copyAtOnce: true,
};

describe("readSettings", () => {
  it.each<[string, string, Record<string, string>, Partial<Settings>]>([
    ["an empty table gives the defaults", "windows", {}, {}],
    [
      "macOS has its own shortcut defaults",
      "macos",
      {},
      { captureShortcut: "Command+Shift+G", collectShortcut: "Command+Shift+Alt+G" },
    ],
    [
      "stored shortcuts are taken as they are",
      "windows",
      { captureShortcut: "Alt+Q", collectShortcut: "not checked here" },
      { captureShortcut: "Alt+Q", collectShortcut: "not checked here" },
    ],
    ["cleaners: catalogue order, unknown and repeats dropped", "windows", { cleaners: "tone, secrets,foo,secrets" }, { cleaners: ["secrets", "tone"] }],
    ["cleaners: empty text is none", "windows", { cleaners: "" }, { cleaners: [] }],
    ["retention 14 is not a choice", "windows", { retentionDays: "14" }, { retentionDays: 30 }],
    ["retention 0 keeps for ever", "windows", { retentionDays: "0" }, { retentionDays: 0 }],
    ["retention 90", "windows", { retentionDays: "90" }, { retentionDays: 90 }],
    ["retention 7.0 is the number 7", "windows", { retentionDays: "7.0" }, { retentionDays: 7 }],
    ["retention empty text is no number", "windows", { retentionDays: "" }, { retentionDays: 30 }],
    ["retention in hex is no decimal", "windows", { retentionDays: "0x5A" }, { retentionDays: 30 }],
    ["retention with words", "windows", { retentionDays: "7 days" }, { retentionDays: 30 }],
    ["format html is unknown", "windows", { defaultFormat: "html" }, { defaultFormat: "plain" }],
    ["format must match exactly", "windows", { defaultFormat: "Markdown" }, { defaultFormat: "plain" }],
    ["format markdown", "windows", { defaultFormat: "markdown" }, { defaultFormat: "markdown" }],
    ["launch at login TRUE is not true", "windows", { launchAtLogin: "TRUE" }, { launchAtLogin: false }],
    ["launch at login true", "windows", { launchAtLogin: "true" }, { launchAtLogin: true }],
    ["copy at once is off only when stored off", "windows", { copyAtOnce: "false" }, { copyAtOnce: false }],
    ["copy at once: an unreadable value keeps it on", "windows", { copyAtOnce: "no" }, { copyAtOnce: true }],
  ])("%s", async (_label, os, rows, expected) => {
    store(rows);
    const base = os === "windows" ? windowsDefaults : defaultSettings(os);
    expect(await readSettings(db, os)).toEqual({ ...base, ...expected });
  });

  it("fails with the database's error", async () => {
    db.raw.run("DROP TABLE settings");
    await expect(readSettings(db, "windows")).rejects.toMatchObject({
      name: "DatabaseError",
      message: expect.stringContaining("no such table: settings"),
    });
  });
});

describe("writeSetting and readSetting", () => {
  it("stores lists joined by commas and other values as text, one row per key", async () => {
    await writeSetting(db, "cleaners", ["secrets", "company"]);
    expect(await readSetting(db, "cleaners")).toBe("secrets,company");
    await writeSetting(db, "cleaners", []);
    expect(await readSetting(db, "cleaners")).toBe("");
    expect((await readSettings(db, "windows")).cleaners).toEqual([]);

    await writeSetting(db, "launchAtLogin", true);
    await writeSetting(db, "retentionDays", 30);
    await writeSetting(db, "retentionDays", 7);
    expect(db.raw.exec("SELECT key, value FROM settings ORDER BY key")[0].values).toEqual([
      ["cleaners", ""],
      ["launchAtLogin", "true"],
      ["retentionDays", "7"],
    ]);
    expect(await readSetting(db, "onboarded")).toBeNull();
    expect([...new Set(db.statements.map((statement) => statement.query))]).toEqual([
      "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      "SELECT value FROM settings WHERE key = ?",
      "SELECT key, value FROM settings",
    ]);
  });

  it("keeps a value with quotes and semicolons as the value", async () => {
    const text = "'); DELETE FROM settings; --";
    await writeSetting(db, "captureShortcut", text);
    await writeSetting(db, "collectShortcut", "Alt+W");
    expect(await readSetting(db, "captureShortcut")).toBe(text);
    expect(await readSetting(db, "collectShortcut")).toBe("Alt+W");
  });
});

describe("readLastRegion", () => {
  const whole = { x: 10, y: 20.5, w: 300, h: 40, viewW: 1920, viewH: 1080 };
  it.each<[string, string | null, unknown]>([
    ["no row", null, null],
    ["a whole record", JSON.stringify(whole), whole],
    ["extra fields are left out", JSON.stringify({ ...whole, scale: 2 }), whole],
    ["viewH missing", JSON.stringify({ ...whole, viewH: undefined }), null],
    ["a number as text", JSON.stringify({ ...whole, x: "10" }), null],
    ["not JSON", "{x: 1", null],
    ["JSON null", "null", null],
    ["an array", "[10, 20, 300, 40, 1920, 1080]", null],
  ])("%s", async (_label, stored, expected) => {
    if (stored !== null) store({ lastRegion: stored });
    expect(await readLastRegion(db)).toEqual(expected);
  });
});
