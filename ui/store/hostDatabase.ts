// The window's database through the host's SQL bridge: one connection per window, which
// the host opens (and brings up to date with the migrations) on `sql:load`.
import { invokeJson } from "../bridge/transport";
import { DatabaseError, rememberOpening, type Database, type ExecuteResult, type SqlValue } from "./database";

/** The one database of the product, in the per-user configuration folder. */
export const DATABASE_NAME = "sqlite:vellumkite.db";

async function call<T>(name: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invokeJson<T>(name, args);
  } catch (reason) {
    throw new DatabaseError(typeof reason === "string" ? reason : String(reason));
  }
}

export const sqlBridge = {
  load: (db: string) => call<string>("sql:load", { db }),
  select: <Row>(db: string, query: string, values: readonly SqlValue[]) =>
    call<Row[]>("sql:select", { db, query, values }),
  execute: (db: string, query: string, values: readonly SqlValue[]) =>
    call<ExecuteResult>("sql:execute", { db, query, values }),
  close: (db: string) => call<null>("sql:close", { db }),
};

/** Opens this window's connection; a migration's failure arrives as the error. */
export async function openHostDatabase(): Promise<Database> {
  const db = await sqlBridge.load(DATABASE_NAME);
  return {
    select: <Row extends object>(query: string, values: readonly SqlValue[] = []) =>
      sqlBridge.select<Row>(db, query, values),
    execute: (query: string, values: readonly SqlValue[] = []) => sqlBridge.execute(db, query, values),
  };
}

/** This window's connection, opened by the first store operation that needs it. */
export const openDatabase: () => Promise<Database> = rememberOpening(openHostDatabase);
