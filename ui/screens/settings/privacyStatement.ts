// The privacy statement that ships inside the application, for builds without a web
// address of their own: what Vellumkite keeps, where, what never leaves the device, and
// how to delete it. The folders are named as the user's system names them.

export interface PrivacySection {
  heading: string;
  paragraphs: readonly string[];
}

interface Folders {
  /** Holds the database with the captures and the settings. */
  config: string;
  /** Holds the reading model and saved feedback. */
  data: string;
  /** Holds short-lived files while text is read. */
  cache: string;
}

const FOLDERS: Record<string, Folders> = {
  linux: {
    config: "~/.config/com.vellumkite.app (or com.vellumkite.app in $XDG_CONFIG_HOME)",
    data: "~/.local/share/com.vellumkite.app (or com.vellumkite.app in $XDG_DATA_HOME)",
    cache: "~/.cache/com.vellumkite.app (or com.vellumkite.app in $XDG_CACHE_HOME)",
  },
  windows: {
    config: "%APPDATA%\\com.vellumkite.app",
    data: "%APPDATA%\\com.vellumkite.app",
    cache: "%LOCALAPPDATA%\\com.vellumkite.app",
  },
  macos: {
    config: "~/Library/Application Support/com.vellumkite.app",
    data: "~/Library/Application Support/com.vellumkite.app",
    cache: "~/Library/Caches/com.vellumkite.app",
  },
};

export const PRIVACY_LEDE = "Vellumkite reads your screen on this computer. What you capture never leaves this device.";

export function privacyStatement(os: string): PrivacySection[] {
  const folders = FOLDERS[os] ?? FOLDERS.linux;
  return [
    {
      heading: "What Vellumkite keeps",
      paragraphs: [
        "Each capture's recognised text and its structure (headings, lists, tables), its cleaned version when you clean it, when it was made and whether you pinned it. Pictures of your screen are never kept: the area you select is read and then deleted.",
        "Your settings: the shortcuts, the copy format, the cleaners, how long captures are kept, and the position of the last area you captured.",
      ],
    },
    {
      heading: "Where it is kept",
      paragraphs: [
        `Captures and settings: the database vellumkite.db in ${folders.config}.`,
        `The reading model, and feedback you save: the models and feedback folders in ${folders.data}.`,
        `While text is read, the picture of the area and the requests to the reading model are short-lived files in ${folders.cache}, each deleted as soon as it has been used.`,
      ],
    },
    {
      heading: "What never leaves this device",
      paragraphs: [
        "Your screen, the text read from it, your captures, the documents you open and everything the cleaners do. Recognition and the reading model run on this computer; there is no account, no tracking and no upload. Error reports go to Vellumkite's own log on this computer.",
        "The only thing fetched from the internet is the reading model, once, when you ask for it. The file is checked against a fingerprint before it is used.",
      ],
    },
    {
      heading: "How to delete it",
      paragraphs: [
        "Captures older than the period under Keep captures for are deleted by themselves. Delete captures removes all of them at once except pinned ones; unpin a capture in Captures to let it go too.",
        "To remove everything, quit Vellumkite and delete the folders named above. Deleting only the models folder removes the reading model.",
      ],
    },
  ];
}
