import { CollectWindow } from "../screens/collect/CollectWindow";
import { EngineScreen } from "../screens/engine/EngineScreen";
import { MainShell } from "../screens/main/MainShell";
import { DocumentsScreen } from "../screens/documents/DocumentsScreen";
import { ResultPanel } from "../screens/panel/ResultPanel";
import { ReaderScreen } from "../screens/reader/ReaderScreen";
import { OverlayScreen } from "../screens/overlay/OverlayScreen";
import type { PageRoute } from "../shared/pageRoute";
import { RestartNotice } from "./RestartNotice";

/** Picks the screen for the window's page; says so when the page was loaded again after it ended. */
export function PageScreen({ route, restarted = false }: { route: PageRoute; restarted?: boolean }) {
  return (
    <>
      <RouteScreen route={route} />
      {restarted && <RestartNotice />}
    </>
  );
}

function RouteScreen({ route }: { route: PageRoute }) {
  switch (route.page) {
    case "engine":
      return <EngineScreen />;
    case "main":
      return <MainShell initialRoute={route.route} />;
    case "panel":
      return <ResultPanel captureId={route.captureId} />;
    case "overlay":
      return <OverlayScreen mode={route.mode} />;
    case "collect":
      return <CollectWindow />;
    case "documents":
      return <DocumentsScreen />;
    case "reader":
      return <ReaderScreen />;
  }
}
