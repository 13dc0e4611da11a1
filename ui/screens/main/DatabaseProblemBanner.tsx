// The notice at the top of the main window when the database is out of use: what is
// wrong in the host's words, that captures are off until it is put right, what the user
// can do, and where the file is. The file itself is never touched by the application.
import { Banner } from "../../components/Banner";
import type { DatabaseProblem, DatabaseProblemCode } from "../../store/database";

const HEADLINES: Record<DatabaseProblemCode, string> = {
  cannot_open: "Vellumkite can't open its database.",
  unreadable: "Vellumkite can't read its database.",
  migration_failed: "Vellumkite couldn't update its database.",
  newer_version: "Your database is from a newer Vellumkite.",
};

const ADVICE: Record<DatabaseProblemCode, string> = {
  cannot_open: "Check that its folder exists and can be written to, then restart Vellumkite.",
  unreadable:
    "The file is damaged or isn't a Vellumkite database. Move it elsewhere to start afresh, or put back a copy, then restart Vellumkite.",
  migration_failed: "Restart Vellumkite to try again.",
  newer_version: "Update Vellumkite to save captures again.",
};

/** The banner's sentences, in order, before the file's path. */
export function databaseProblemSentences(problem: DatabaseProblem): string[] {
  return [
    HEADLINES[problem.code],
    `${problem.message.replace(/\.$/, "")}.`,
    "Until this is put right, captures and documents are off. The file has been left as it is.",
    ADVICE[problem.code],
  ];
}

export function DatabaseProblemBanner({ problem }: { problem: DatabaseProblem }) {
  const [headline, ...rest] = databaseProblemSentences(problem);
  return (
    <Banner>
      <strong>{headline}</strong> {rest.join(" ")} File: <code className="path">{problem.path}</code>
    </Banner>
  );
}
