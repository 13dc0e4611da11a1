import { CollectWindow } from "../screens/collect/CollectWindow";
import { EngineScreen } from "../screens/engine/EngineScreen";
import { MainShell } from "../screens/main/MainShell";
import { DocumentsScreen } from "../screens/documents/DocumentsScreen";
import { ResultPanel } from "../screens/panel/ResultPanel";
import { ReaderScreen } from "../screens/reader/ReaderScreen";
import { OverlayScreen } from "../screens/overlay/OverlayScreen";
import type { PageRoute } from "../shared/pageRoute";

/** Picks the screen for the window's page. */
export function PageScreen({ route }: { route: PageRoute }) {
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
