// The bundle's entry: starts the window's page and shows the screen its address names.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PageScreen } from "./app/PageScreen";
import { takeRestartMark } from "./app/RestartNotice";
import { startPage } from "./app/startPage";
import "./styles.css";

const route = startPage(window);
const restarted = takeRestartMark(window);

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <PageScreen route={route} restarted={restarted} />
    </StrictMode>,
  );
}
