import { describe, expect, it, vi } from "vitest";
import { rememberOpening, type Database } from "./database";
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
