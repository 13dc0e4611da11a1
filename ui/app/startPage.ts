// What every window's page does before its screen shows: hand its failures to error
// reporting, let marked areas move the window, read which screen it shows from its
// address, and mark the document for floating cards and for the system's look.
import { host } from "../bridge/commands";
import { installErrorReporting } from "../bridge/errorReporting";
import "../bridge/events";
import { installWindowDragging } from "../bridge/windowDragging";
import { isFloatingPage, pageRouteOf, type PageRoute } from "../shared/pageRoute";

export function startPage(target: Window): PageRoute {
  installErrorReporting(target);
  installWindowDragging(target);
  const route = pageRouteOf(target.location.hash);
  const root = target.document.documentElement;
  if (isFloatingPage(route)) root.classList.add("is-floating");
  host
    .appInfo()
    .then((info) => root.setAttribute("data-os", info.os))
    .catch(() => undefined);
  return route;
}
