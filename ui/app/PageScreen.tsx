import type { PageRoute } from "./pageRoute";
import { EngineScreen } from "../screens/engine/EngineScreen";
import { MainShell } from "../screens/main/MainShell";
import { InterimCard } from "../screens/interim/InterimCard";

const FLOATING_TITLES: Record<string, string> = {
  panel: "Result",
  collect: "Collect",
  documents: "Documents",
};

/** Picks the screen for the window's page. */
export function PageScreen({ route }: { route: PageRoute }) {
  switch (route.page) {
    case "engine":
      return <EngineScreen />;
    case "main":
      return <MainShell initialRoute={route.route} />;
    case "overlay":
      return <InterimCard title="Capture" closeLabel="overlay" />;
    default:
      return <InterimCard title={FLOATING_TITLES[route.page] ?? "Vellumkite"} closeLabel={route.page} />;
  }
}
