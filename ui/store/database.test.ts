import { afterEach, describe, expect, it, vi } from "vitest";
import { rememberOpening, type Database } from "./database";
import { DATABASE_NAME, openHostDatabase } from "./hostDatabase";
import { openTestDatabase } from "./testDatabase";

describe("rememberOpening", () => {
  it("opens once per window and hands every caller the same connection", async () => {
    const db = await openTestDatabase();
    const open = vi.fn(async () => db);
    const openDatabase = rememberOpening(open);
    const [first, second] = await Promise.all([openDatabase(), openDatabase()]);
    expect(first).toBe(db);
    expect(second).toBe(db);
    expect(await openDatabase()).toBe(db);
    expect(open).toHaveBeenCalledTimes(1);
  });

  it("remembers a failed opening too", async () => {
    const open = vi.fn(async (): Promise<Database> => {
      throw new Error("Database migration 3 (documents and cleaners) failed: disk full");
    });
    const openDatabase = rememberOpening(open);
    await expect(openDatabase()).rejects.toThrow("disk full");
    await expect(openDatabase()).rejects.toThrow("disk full");
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe("openHostDatabase", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("loads the one database, then sends statements with their values and turns refusals into errors", async () => {
    const sqlite = await openTestDatabase();
    const calls: { cmd: string; args: Record<string, unknown> }[] = [];
    // Stands in for the host's message channel; the statements run on real SQLite.
    const postMessage = async (message: { cmd: string; args: Record<string, unknown> }) => {
      calls.push(message);
      const { cmd, args } = message;
      if (args.db !== DATABASE_NAME) throw `The database "${String(args.db)}" cannot be opened`;
      if (cmd === "sql:load") return DATABASE_NAME;
      const values = args.values as (string | number | null)[];
      if (cmd === "sql:select") return sqlite.select(args.query as string, values);
      if (cmd === "sql:execute") {
        try {
          return await sqlite.execute(args.query as string, values);
        } catch (error) {
          throw (error as Error).message;
        }
      }
      throw `unknown command "${cmd}"`;
    };
    vi.stubGlobal("window", { webkit: { messageHandlers: { vellumkite: { postMessage } } } });

    const db = await openHostDatabase();
    expect(await db.execute("INSERT INTO settings (key, value) VALUES (?, ?)", ["onboarded", "true"])).toEqual({
      rowsAffected: 1,
      lastInsertId: 1,
    });
    expect(await db.select("SELECT key, value FROM settings")).toEqual([{ key: "onboarded", value: "true" }]);
    await expect(db.execute("INSERT INTO settings (key) VALUES (?)", ["x"])).rejects.toMatchObject({
      name: "DatabaseError",
      message: expect.stringContaining("NOT NULL constraint failed"),
    });
    expect(calls.map(({ cmd, args }) => [cmd, args])).toEqual([
      ["sql:load", { db: DATABASE_NAME }],
      ["sql:execute", { db: DATABASE_NAME, query: "INSERT INTO settings (key, value) VALUES (?, ?)", values: ["onboarded", "true"] }],
      ["sql:select", { db: DATABASE_NAME, query: "SELECT key, value FROM settings", values: [] }],
      ["sql:execute", { db: DATABASE_NAME, query: "INSERT INTO settings (key) VALUES (?)", values: ["x"] }],
    ]);
  });

  it("fails with the host's message when the page is outside the application", async () => {
    await expect(openHostDatabase()).rejects.toMatchObject({
      name: "DatabaseError",
      message: "The Vellumkite host is not reachable from this page",
    });
  });
});
