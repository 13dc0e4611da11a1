// The connection a window's store operations run on: single statements with positional
// `?` values, answered with rows keyed by column name or alias, or with what a statement
// changed. The default connection goes through the host's SQL bridge; tests use SQLite
// compiled for Node through the same interface.

/** A value bound to a `?`: never spliced into the statement's text. */
export type SqlValue = string | number | boolean | null;

/** One result row: column name or alias to its value (INTEGER and REAL as numbers). */
export type SqlRow = Record<string, string | number | null>;

export interface ExecuteResult {
  rowsAffected: number;
  /** The id of the row the statement inserted; null when it inserted none. */
  lastInsertId: number | null;
}

export interface Database {
  select<Row extends object = SqlRow>(query: string, values?: readonly SqlValue[]): Promise<Row[]>;
  execute(query: string, values?: readonly SqlValue[]): Promise<ExecuteResult>;
}

/** A failure of the database itself: opening, a migration or a statement. */
export class DatabaseError extends Error {
  override readonly name = "DatabaseError";
}

/** What the store operations themselves refuse, or what they cannot read back. */
export class StoreError extends Error {
  override readonly name = "StoreError";
}

/**
 * Makes a window's `openDatabase`: the first call starts the opening and every later call
 * waits for that same opening, whether it succeeded or failed. A failed opening therefore
 * fails every store operation of the window with the same error until the window reloads.
 */
export function rememberOpening(open: () => Promise<Database>): () => Promise<Database> {
  let opening: Promise<Database> | null = null;
  return () => {
    opening ??= open();
    return opening;
  };
}
