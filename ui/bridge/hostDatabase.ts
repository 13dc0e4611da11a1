// The window's database through the host's SQL bridge: one connection per window, which
// the host opens (and brings up to date with the migrations) on its first command.
import {
  DatabaseError,
  rememberOpening,
  type Database,
  type DatabaseProblem,
  type DatabaseProblemCode,
  type ExecuteResult,
  type SqlValue,
} from "../store/database";
import { HostFailure, invokeJson } from "./transport";

/** The one database of the product, in the per-user configuration folder. */
export const DATABASE_NAME = "sqlite:vellumkite.db";

async function call<T>(name: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invokeJson<T>(name, args);
  } catch (reason) {
    if (reason instanceof HostFailure) {
      throw new DatabaseError(reason.message, null, reason.code === "disk_full" ? "disk_full" : null);
    }
    throw new DatabaseError(typeof reason === "string" ? reason : String(reason));
  }
}

/** How the window's connection stands, as `sql:status` answers. */
export interface DatabaseStatus {
  path: string;
  state: "ready" | "read_only" | "failed";
  problem: { code: DatabaseProblemCode; message: string } | null;
}

export const sqlBridge = {
  load: (db: string) => call<string>("sql:load", { db }),
  /** Opens the window's connection when needed and says whether it can be used. */
  status: (db: string) => call<DatabaseStatus>("sql:status", { db }),
  select: <Row>(db: string, query: string, values: readonly SqlValue[]) =>
    call<Row[]>("sql:select", { db, query, values }),
  execute: (db: string, query: string, values: readonly SqlValue[]) =>
    call<ExecuteResult>("sql:execute", { db, query, values }),
  close: (db: string) => call<null>("sql:close", { db }),
};

/**
 * Opens this window's connection. A database that cannot be used fails the opening with a
 * DatabaseError naming the problem and the file; one that may only be read opens with
 * `readOnly` set, and its writes are refused here with the same kind of error (the host
 * refuses them too).
 */
export async function openHostDatabase(): Promise<Database> {
  const db = DATABASE_NAME;
  const status = await sqlBridge.status(db);
  const problem: DatabaseProblem | null = status.problem && { ...status.problem, path: status.path };
  if (status.state === "failed") {
    throw new DatabaseError(problem?.message ?? "The database could not be opened", problem);
  }
  const select = <Row extends object>(query: string, values: readonly SqlValue[] = []) =>
    sqlBridge.select<Row>(db, query, values);
  if (status.state === "read_only" && problem) {
    return {
      select,
      execute: () => Promise.reject(new DatabaseError(problem.message, problem)),
      readOnly: problem,
    };
  }
  return {
    select,
    execute: (query: string, values: readonly SqlValue[] = []) => sqlBridge.execute(db, query, values),
  };
}

/** This window's connection, opened by the first store operation that needs it. */
export const openDatabase: () => Promise<Database> = rememberOpening(openHostDatabase);
