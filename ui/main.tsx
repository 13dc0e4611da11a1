import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { host } from "./bridge/commands";
import "./bridge/events";
import { installErrorReporting } from "./bridge/errorReporting";
import { installWindowDragging } from "./bridge/windowDragging";
import { isFloatingPage, pageRouteOf } from "./app/pageRoute";
import { PageScreen } from "./app/PageScreen";
import "./styles.css";

installErrorReporting(window);
installWindowDragging(window);

const route = pageRouteOf(window.location.hash);
if (isFloatingPage(route)) document.documentElement.classList.add("is-floating");
host
  .appInfo()
  .then((info) => document.documentElement.setAttribute("data-os", info.os))
  .catch(() => undefined);

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <PageScreen route={route} />
    </StrictMode>,
  );
}
