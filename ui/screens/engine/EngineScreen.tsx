import { useEffect } from "react";
import { hostEngineDeps, startEngine, type EngineDeps } from "./engineStart";
import type { LayoutCheckDeps } from "./layoutCheck";
import { hostLayoutCheckDeps, takeLayoutChecks } from "./layoutCheckDeps";

/**
 * The hidden background page: it keeps shortcuts and retention in force, runs the model's
 * checks of copied layout drafts, and shows nothing.
 */
export function EngineScreen({ deps = hostEngineDeps, checks = hostLayoutCheckDeps }: { deps?: EngineDeps; checks?: LayoutCheckDeps }) {
  useEffect(() => startEngine(deps).stop, [deps]);
  useEffect(() => takeLayoutChecks(checks), [checks]);
  return null;
}
