// The connection a window's store operations run on: single statements with positional
// `?` values, answered with rows keyed by column name or alias, or with what a statement
// changed. The product's connection goes through the host's SQL bridge (the bridge
// module makes it); tests use SQLite compiled for Node through the same interface.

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
  /**
   * Set when the database can be read but nothing may be written to it; every `execute`
   * then fails with a DatabaseError that carries this problem.
   */
  readonly readOnly?: DatabaseProblem;
}

/** Why the database as a whole cannot be used as usual, as the host names it. */
export type DatabaseProblemCode = "cannot_open" | "unreadable" | "migration_failed" | "newer_version";

export interface DatabaseProblem {
  code: DatabaseProblemCode;
  /** The host's sentence, shown as it is. */
  message: string;
  /** The database file. */
  path: string;
}

/** Why a single statement failed, where callers act on it: the disk is full. */
export type StatementFailure = "disk_full";

/**
 * A failure of the database itself: opening, a migration or a statement. `problem` is set
 * when the whole database is out of use (it cannot be opened, or only read), not for a
 * single statement's error; `statement` names a statement's failure that callers act on.
 */
export class DatabaseError extends Error {
  override readonly name = "DatabaseError";
  readonly problem: DatabaseProblem | null;
  readonly statement: StatementFailure | null;

  constructor(message: string, problem: DatabaseProblem | null = null, statement: StatementFailure | null = null) {
    super(message);
    this.problem = problem;
    this.statement = statement;
  }

  get code(): DatabaseProblemCode | null {
    return this.problem?.code ?? null;
  }
}

/** Whether `failure` is a statement that failed because the disk is full. */
export function isDiskFull(failure: unknown): boolean {
  return failure instanceof DatabaseError && failure.statement === "disk_full";
}

/** The problem that keeps the whole database out of use, when `failure` is one. */
export function databaseProblemOf(failure: unknown): DatabaseProblem | null {
  return failure instanceof DatabaseError ? failure.problem : null;
}

/**
 * Whether the window's database is out of use, and why: a failed opening, or an opening
 * that may only read. Other failures (the host out of reach) count as no such problem.
 */
export async function databaseProblem(open: () => Promise<Database>): Promise<DatabaseProblem | null> {
  try {
    return (await open()).readOnly ?? null;
  } catch (failure) {
    return databaseProblemOf(failure);
  }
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
