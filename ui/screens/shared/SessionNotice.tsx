// What a Wayland session changes about the shortcuts, said beside them in the settings: a
// desktop with a shortcuts portal binds them itself, asking in its own dialog; elsewhere it
// keeps other programs' key presses from Vellumkite, so the capture commands are bound in
// the desktop's own keyboard settings instead, each with a copy button.
import { Icon } from "../../components/Icon";
import type { AppInfo } from "../../shared/hostTypes";

export const WAYLAND_SHORTCUTS_NOTE =
  "This is a Wayland session: the desktop passes key presses to Vellumkite only while one of its windows is in front, " +
  "so the shortcuts above don't work from other apps. Bind these commands to keys in your desktop's keyboard settings " +
  "instead (GNOME: Settings, Keyboard, View and Customize Shortcuts, Custom Shortcuts; KDE Plasma: System Settings, " +
  "Shortcuts, Add New, Command or Script):";

export const DESKTOP_SHORTCUTS_NOTE =
  "Your desktop binds these shortcuts itself: when you set one, it may ask you to confirm the keys in a window of its own, " +
  "and the keys it settles on are listed in its keyboard settings under Vellumkite.";

/** A Wayland session whose desktop cannot bind the shortcuts for Vellumkite: the commands are bound instead. */
export function isLimitedSession(info: Pick<AppInfo, "session" | "shortcutsByDesktop"> | null | undefined): boolean {
  return info?.session === "wayland" && info.shortcutsByDesktop !== true;
}

/** A Wayland session whose desktop binds the shortcuts through its portal. */
export function desktopBindsShortcuts(info: Pick<AppInfo, "session" | "shortcutsByDesktop"> | null | undefined): boolean {
  return info?.session === "wayland" && info.shortcutsByDesktop === true;
}

/** The command for each capture mode, built on the host's base command ("vellumkite capture"). */
export function captureCommands(base: string): { label: string; command: string }[] {
  return [
    { label: "Capture text", command: base },
    { label: "Collect session", command: `${base} --collect` },
    { label: "Capture the same area again", command: `${base} --repeat` },
  ];
}

interface Props {
  /** The host's command that starts a capture; "vellumkite capture" when it did not say. */
  base: string | undefined;
  copy: (text: string) => void;
}

/** The settings page's note for a Wayland session, with the commands to bind. */
export function CaptureCommandsNote({ base, copy }: Props) {
  return (
    <div className="settings-session-note" role="note">
      <p className="hint">{WAYLAND_SHORTCUTS_NOTE}</p>
      <ul className="capture-commands">
        {captureCommands(base ?? "vellumkite capture").map(({ label, command }) => (
          <li key={command}>
            <span className="capture-command-label">{label}</span>
            <code>{command}</code>
            <button type="button" className="btn" aria-label={`Copy the command for ${label}`} onClick={() => copy(command)}>
              <Icon name="copy" />
              Copy
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
