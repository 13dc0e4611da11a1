import { afterEach, describe, expect, it, vi } from "vitest";
import { DatabaseError, databaseProblem } from "../store/database";
import { openTestDatabase } from "../store/testDatabase";
import { installFakeHost, removeFakeHost } from "./fakeHost";
import { DATABASE_NAME, openHostDatabase, type DatabaseStatus } from "./hostDatabase";

describe("openHostDatabase", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    removeFakeHost();
  });

  it("opens the one database, then sends statements with their values and turns refusals into errors", async () => {
    const sqlite = await openTestDatabase();
    const calls: { cmd: string; args: Record<string, unknown> }[] = [];
    // Stands in for the host's message channel; the statements run on real SQLite.
    const postMessage = async (message: { cmd: string; args: Record<string, unknown> }) => {
      calls.push(message);
      const { cmd, args } = message;
      if (args.db !== DATABASE_NAME) throw `The database "${String(args.db)}" cannot be opened`;
      if (cmd === "sql:status") return { path: "/config/vellumkite.db", state: "ready", problem: null };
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
    installFakeHost(postMessage);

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
      ["sql:status", { db: DATABASE_NAME }],
      ["sql:execute", { db: DATABASE_NAME, query: "INSERT INTO settings (key, value) VALUES (?, ?)", values: ["onboarded", "true"] }],
      ["sql:select", { db: DATABASE_NAME, query: "SELECT key, value FROM settings", values: [] }],
      ["sql:execute", { db: DATABASE_NAME, query: "INSERT INTO settings (key) VALUES (?)", values: ["x"] }],
    ]);
  });

  const PATH = "/home/user/.config/com.vellumkite.app/vellumkite.db";

  /** A host whose bridge reports `status` for the connection and answers statements. */
  function fakeBridge(status: DatabaseStatus) {
    const postMessage = vi.fn(async ({ cmd }: { cmd: string; args: Record<string, unknown> }) => {
      if (cmd === "sql:status") return status;
      if (cmd === "sql:select") return [{ value: "markdown" }];
      throw `unknown command: ${cmd}`;
    });
    installFakeHost(postMessage);
    return postMessage;
  }

  it.each([
    ["unreadable", "Could not open the database: file is not a database"],
    ["cannot_open", "Could not open the database: Permission denied"],
  ] as const)("fails with the host's %s problem, named by its code, and the file's path", async (code, message) => {
    fakeBridge({ path: PATH, state: "failed", problem: { code, message } });

    const failure: unknown = await openHostDatabase().catch((reason: unknown) => reason);

    expect(failure).toBeInstanceOf(DatabaseError);
    expect(failure).toMatchObject({ message, code, problem: { code, message, path: PATH } });
    expect(await databaseProblem(openHostDatabase)).toEqual({ code, message, path: PATH });
  });

  it("reads a database a newer version made, and refuses its writes without asking the host", async () => {
    const message = "This database was made by a newer version of Vellumkite";
    const postMessage = fakeBridge({ path: PATH, state: "read_only", problem: { code: "newer_version", message } });

    const db = await openHostDatabase();

    expect(db.readOnly).toEqual({ code: "newer_version", message, path: PATH });
    expect(await databaseProblem(async () => db)).toBe(db.readOnly);
    expect(await db.select("SELECT value FROM settings")).toEqual([{ value: "markdown" }]);
    const refused: unknown = await db.execute("DELETE FROM settings").catch((reason: unknown) => reason);
    expect(refused).toBeInstanceOf(DatabaseError);
    expect(refused).toMatchObject({ message, code: "newer_version" });
    expect(postMessage.mock.calls.map(([call]) => call.cmd)).toEqual(["sql:status", "sql:select"]);
  });

  it("fails with the host's message when the page is outside the application", async () => {
    await expect(openHostDatabase()).rejects.toMatchObject({
      name: "DatabaseError",
      message: "The Vellumkite host is not reachable from this page",
      code: null,
    });
    expect(await databaseProblem(openHostDatabase)).toBeNull();
  });
});
