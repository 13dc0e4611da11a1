import { useEffect } from "react";
import { hostEngineDeps, startEngine, type EngineDeps } from "./engineStart";

/** The hidden background page: it keeps shortcuts and retention in force and shows nothing. */
export function EngineScreen({ deps = hostEngineDeps }: { deps?: EngineDeps }) {
  useEffect(() => startEngine(deps).stop, [deps]);
  return null;
}
