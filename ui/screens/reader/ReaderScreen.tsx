// The hidden reader window's page: starts the one reading and shows nothing.
import { useEffect } from "react";
import { reportError } from "../../bridge/errorReporting";
import { runReader } from "./readerRun";

export function ReaderScreen() {
  useEffect(() => {
    runReader().catch(reportError);
  }, []);
  return null;
}
