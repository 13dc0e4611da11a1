// Real SQLite for the store's tests, in memory through sql.js, with the host's very
// migration files applied in version order. It answers through the same interface as
// the host's bridge and notes every statement it is given.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import initSqlJs, { type Database as SqlJsDatabase, type SqlJsStatic, type SqlValue as SqlJsValue } from "sql.js";
import { DatabaseError, type Database, type ExecuteResult, type SqlRow, type SqlValue } from "./database";

// A path rather than `new URL(..., import.meta.url)`: in page-like test environments
// Vite turns that expression into an address of its development server.
const MIGRATIONS = join(dirname(fileURLToPath(import.meta.url)), "../../src/lib/migrations");

export interface MigrationFile {
  version: number;
  name: string;
  sql: string;
}

/** The migration files, in version order. */
export function migrationFiles(): MigrationFile[] {
  return readdirSync(MIGRATIONS)
    .filter((name) => /^\d+_.+\.sql$/.test(name))
    .map((name) => ({
      version: Number.parseInt(name, 10),
      name,
      sql: readFileSync(join(MIGRATIONS, name), "utf8"),
    }))
    .sort((a, b) => a.version - b.version);
}

export interface Statement {
  query: string;
  values: SqlValue[];
}

export interface TestDatabase extends Database {
  /** Every statement given through the interface, in order. */
  readonly statements: Statement[];
  /** Direct access for arranging rows and looking at them as they are stored. */
  readonly raw: SqlJsDatabase;
}

let engine: Promise<SqlJsStatic> | null = null;

function bindable(values: readonly SqlValue[]): SqlJsValue[] {
  return values.map((value) => (typeof value === "boolean" ? (value ? 1 : 0) : value));
}

function rowsOf(raw: SqlJsDatabase, query: string, values: readonly SqlValue[]): SqlRow[] {
  const statement = raw.prepare(query);
  try {
    statement.bind(bindable(values));
    const rows: SqlRow[] = [];
    while (statement.step()) {
      const row = statement.getAsObject();
      for (const value of Object.values(row)) {
        if (value instanceof Uint8Array) throw new Error("binary data cannot be returned");
      }
      rows.push(row as SqlRow);
    }
    return rows;
  } finally {
    statement.free();
  }
}

function scalar(raw: SqlJsDatabase, query: string): number {
  return Number(rowsOf(raw, query, [])[0]?.v ?? 0);
}

function asDatabaseError(reason: unknown): DatabaseError {
  return new DatabaseError("Database error: " + (reason instanceof Error ? reason.message : String(reason)));
}

/** A fresh in-memory database with the first `upTo` migrations (all by default) applied. */
export async function openTestDatabase(upTo = Number.POSITIVE_INFINITY): Promise<TestDatabase> {
  engine ??= initSqlJs();
  const raw = new (await engine).Database();
  for (const file of migrationFiles().filter((migration) => migration.version <= upTo)) {
    raw.run("BEGIN");
    raw.exec(file.sql);
    raw.run("COMMIT");
  }
  const statements: Statement[] = [];
  return {
    statements,
    raw,
    async select<Row extends object = SqlRow>(query: string, values: readonly SqlValue[] = []): Promise<Row[]> {
      statements.push({ query, values: [...values] });
      try {
        return rowsOf(raw, query, values) as Row[];
      } catch (reason) {
        throw asDatabaseError(reason);
      }
    },
    async execute(query: string, values: readonly SqlValue[] = []): Promise<ExecuteResult> {
      statements.push({ query, values: [...values] });
      const changesBefore = scalar(raw, "SELECT total_changes() AS v");
      try {
        rowsOf(raw, query, values);
      } catch (reason) {
        throw asDatabaseError(reason);
      }
      // Like the host: counts and ids of this statement only, never of an earlier one.
      if (scalar(raw, "SELECT total_changes() AS v") === changesBefore) {
        return { rowsAffected: 0, lastInsertId: null };
      }
      const inserted = /^\s*(INSERT|REPLACE)\b/i.test(query);
      return {
        rowsAffected: raw.getRowsModified(),
        lastInsertId: inserted ? scalar(raw, "SELECT last_insert_rowid() AS v") : null,
      };
    },
  };
}
