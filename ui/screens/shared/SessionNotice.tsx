// What a Wayland session takes away, said once in the main window and again beside the
// shortcuts in the settings.
import { Icon } from "../../components/Icon";
import type { AppInfo } from "../../shared/hostTypes";

export const WAYLAND_NOTICE_TITLE = "Screen capture needs an X11 session";
export const WAYLAND_NOTICE_TEXT =
  "This is a Wayland session. Vellumkite runs, and reading documents, the timeline and the settings work as usual, " +
  "but Wayland keeps other apps' windows and key presses from it: captures show only Vellumkite's own windows and " +
  "the global shortcuts don't respond. Log in with an X11 session (often called \u201cXorg\u201d on the login screen) " +
  "to capture anything on the screen.";
export const WAYLAND_SHORTCUTS_NOTE =
  "This is a Wayland session: the shortcuts above work only in an X11 session, where Vellumkite can also read other apps' windows.";

export function isLimitedSession(info: Pick<AppInfo, "session"> | null | undefined): boolean {
  return info?.session === "wayland";
}

/** The main window's notice for a Wayland session. */
export function WaylandNotice() {
  return (
    <div className="session-notice">
      <div className="notice" role="note">
        <Icon name="alert" className="notice-icon session-notice-icon" />
        <div>
          <strong>{WAYLAND_NOTICE_TITLE}</strong>
          <p>{WAYLAND_NOTICE_TEXT}</p>
        </div>
      </div>
    </div>
  );
}
